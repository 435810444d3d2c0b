// What an error code means, in the plain words that a person reads under a failure.
#pragma once

#include "platform/win32/types.h"

// One sentence ("No space left on the device."); null for ERROR_SUCCESS and for an error
// that says nothing a person could act on.
LPCWSTR ErrorReason(DWORD dwError);
