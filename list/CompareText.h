// Case-blind comparison of names and type texts, for the sort and the display filter.
#pragma once

#include <cwctype>

#include "platform/win32/types.h"

// Folds one code unit to lower case: ASCII at once, the rest through the C library.
// Surrogate halves stay as they are, so text outside the basic plane compares by code unit.
inline WCHAR FoldCase(WCHAR ch)
{
    if (ch < 0x80)
        return (ch >= u'A' && ch <= u'Z') ? static_cast<WCHAR>(ch + (u'a' - u'A')) : ch;
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return ch;
    const std::wint_t folded = std::towlower(static_cast<std::wint_t>(ch));
    return folded <= 0xFFFF ? static_cast<WCHAR>(folded) : ch;
}

// <0, 0 or >0, as the lower-case forms of the two texts compare.
inline int CompareNoCase(LPCWSTR psz1, LPCWSTR psz2)
{
    for (;; ++psz1, ++psz2) {
        const WCHAR c1 = FoldCase(*psz1);
        const WCHAR c2 = FoldCase(*psz2);
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
        if (c1 == 0)
            return 0;
    }
}
