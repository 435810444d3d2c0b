// Inside the system only: the fields of a file list's entries and of the clipboard block
// that carries lists. They are read and written byte by byte: foreign memory need not be
// aligned, and the layout is little-endian whatever the host is.
#pragma once

#include "platform/win32/types.h"

namespace fileops {

inline DWORD ReadDword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

inline void WriteDword(BYTE* p, DWORD dw)
{
    p[0] = static_cast<BYTE>(dw);
    p[1] = static_cast<BYTE>(dw >> 8);
    p[2] = static_cast<BYTE>(dw >> 16);
    p[3] = static_cast<BYTE>(dw >> 24);
}

}  // namespace fileops
