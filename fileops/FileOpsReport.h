// Inside fileops only: the failures and the question of an operation that runs on the UI
// thread (one entry made or renamed; the question before a delete), through the
// application's presenter.
#pragma once

#include "platform/win32/file_operation.h"
#include "platform/win32/text.h"

namespace fileops {

// Room for the longest path an entry of a list is read with: a row's folder and name,
// which together may pass what the device takes.
constexpr int kListedPathChars = 2 * MAX_PATH;
// Room for a message naming two such paths.
constexpr int kMessageChars = 2 * kListedPathChars + MAX_PATH;

// A message for a box, in a bounded buffer.
struct CMessageText {
    template <typename... Args> CMessageText(LPCWSTR pszFormat, const Args&... args)
    {
        if (FormatText(szText, pszFormat, args...) < 0)
            CopyText(szText, pszFormat);  // cannot happen with paths that fit kListedPathChars
    }
    WCHAR szText[kMessageChars];
};

// Asks the question; returns the button chosen.
template <typename... Args> int AskQuestion(UINT nType, LPCWSTR pszFormat, const Args&... args)
{
    return AskNow(CMessageText(pszFormat, args...).szText, nType);
}

// A failure, with the error that says why.
template <typename... Args> void ReportNow(DWORD dwError, LPCWSTR pszFormat, const Args&... args)
{
    ReportFailure(CMessageText(pszFormat, args...).szText, dwError);
}

// The root, spelled as a folder argument may spell it: null, empty or "\".
inline bool IsRootPath(LPCWSTR pszPath)
{
    return pszPath == nullptr || pszPath[0] == 0 || (pszPath[0] == u'\\' && pszPath[1] == 0);
}

}  // namespace fileops
