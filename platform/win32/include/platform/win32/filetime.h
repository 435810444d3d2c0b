// Conversions of FILETIME, 100-nanosecond intervals since 1601-01-01 UTC.
#pragma once

#include "platform/win32/types.h"

// Applies the host's time-zone rules in force at that instant (daylight saving included).
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime);
// Fails for times at or beyond 0x8000000000000000, as the device does.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime);

// Milliseconds since some fixed moment, from a clock that never steps back: for measuring
// how long work has run, never for dates.
DWORD GetTickCount();
