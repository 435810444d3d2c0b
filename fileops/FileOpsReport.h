// Inside fileops only: how the operations tell the user of a failure or ask their
// question, through the application's message box.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/text.h"

namespace fileops {

// Room for a message naming two full paths.
constexpr int kMessageChars = 3 * MAX_PATH;

// Formats the message into a bounded buffer and shows it; returns the button chosen.
template <typename... Args> int ShowMessage(UINT nType, LPCWSTR pszFormat, const Args&... args)
{
    WCHAR szText[kMessageChars];
    if (FormatText(szText, pszFormat, args...) < 0)
        CopyText(szText, pszFormat);  // cannot happen with names that fit MAX_PATH
    return AppMessageBox(szText, nType);
}

template <typename... Args> void ReportError(LPCWSTR pszFormat, const Args&... args)
{
    ShowMessage(MB_OK | MB_ICONHAND, pszFormat, args...);
}

// The root, spelled as a folder argument may spell it: null, empty or "\".
inline bool IsRootPath(LPCWSTR pszPath)
{
    return pszPath == nullptr || pszPath[0] == 0 || (pszPath[0] == u'\\' && pszPath[1] == 0);
}

}  // namespace fileops
