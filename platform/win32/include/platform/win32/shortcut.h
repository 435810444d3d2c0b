// Shortcut files. A shortcut holds one line: the number of characters of the target text,
// '#', then the target text, usually a quoted full device path:
//   23#"\Windows\iexplore.exe"
// The file is UTF-8 (a name's escaped bytes kept as they are), with no line end.
#pragma once

#include "platform/win32/types.h"

// Writes the shortcut pszShortcut with the target text pszTarget. FALSE, with the last
// error set, when the file exists already (ERROR_FILE_EXISTS) or cannot be written; a
// shortcut is never written over anything and never appears half-written.
BOOL SHCreateShortcut(LPCWSTR pszShortcut, LPCWSTR pszTarget);

// Reads the target text of a shortcut into pszTarget (cchMax code units, terminator
// included). Tolerant of what other writers leave: a wrong or missing count, leading ';'
// comment lines, a line end, and a trailing "?icon" suffix, which is dropped. FALSE, with
// the last error set, for a file that cannot be read, holds no target or an empty one, or
// holds a NUL before its last byte (ERROR_BAD_FORMAT), or a target that does not fit
// (ERROR_INSUFFICIENT_BUFFER).
BOOL SHGetShortcutTarget(LPCWSTR pszShortcut, LPWSTR pszTarget, int cchMax);
