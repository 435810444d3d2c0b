// Parts of an entry's name that the list pane works with.
#pragma once

#include "platform/win32/types.h"

// The last "." of a name, where its extension begins; null when it has none.
inline LPCWSTR FindLastDot(LPCWSTR pszName)
{
    LPCWSTR pDot = nullptr;
    for (LPCWSTR p = pszName; *p; ++p) {
        if (*p == u'.')
            pDot = p;
    }
    return pDot;
}
