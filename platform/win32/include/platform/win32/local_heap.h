// The local heap: blocks handed between parts of the system and to the clipboard.
#pragma once

#include "platform/win32/types.h"

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// Returns null and sets ERROR_NOT_ENOUGH_MEMORY when the block cannot be had.
HLOCAL LocalAlloc(UINT uFlags, UINT uBytes);
// Returns null on success. Every block from LocalAlloc goes back through here, never free().
HLOCAL LocalFree(HLOCAL hMem);
// The exact number of bytes asked of LocalAlloc for the block; 0 for null.
UINT LocalSize(HLOCAL hMem);
