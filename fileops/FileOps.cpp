/*
 * Composes and takes apart path strings around m_chSeparator, looking at the file system only to
 * see whether a name is taken. BuildPath is the base: BuildUniquePath formats one name after
 * another, joins each through it and stops at the first that is free. A result that does not fit
 * leaves an empty buffer, never a shortened path.
 */
#include "fileops/FileOps.h"

IMPLEMENT_DYNAMIC(CFileOps, CObject)

CFileOps::CFileOps() : m_chSeparator(u'\\') {}

CFileOps::~CFileOps() = default;

WCHAR* CFileOps::BuildPath(WCHAR* pszDest, LPCWSTR pszFolder, LPCWSTR pszName) const
{
    if (pszDest == nullptr)
        return nullptr;

    // Joined apart from pszDest, which may be the folder or hold the name.
    const WCHAR szSeparator[] = {m_chSeparator, 0};
    WCHAR szJoined[MAX_PATH];
    BOOL bFits = CopyText(szJoined, (pszFolder != nullptr && pszFolder[0] != 0) ? pszFolder : szSeparator);
    // A folder of one character is taken as the separator itself: "\" and "a" give "\a", while
    // "\b" and "a" give "\b\a".
    if (bFits && lstrlenW(szJoined) > 1)
        bFits = AppendText(szJoined, szSeparator);
    if (bFits)
        bFits = AppendText(szJoined, pszName != nullptr ? pszName : u"");
    if (!bFits || !CopyText(pszDest, MAX_PATH, szJoined)) {
        // An empty path is invalid on the device: a caller that ignores the result
        // cannot act on a cut-short one.
        pszDest[0] = 0;
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    return pszDest;
}

namespace {

BOOL PathExists(LPCWSTR pszPath)
{
    // Folders match as well as files, so either makes a name taken.
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW(pszPath, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(hFind);
    return TRUE;
}

}  // namespace

WCHAR* CFileOps::BuildUniquePath(LPCWSTR pszPattern, WCHAR* pszPath, LPCWSTR pszText) const
{
    if (pszPath == nullptr)
        return nullptr;
    if (pszPattern == nullptr) {
        pszPath[0] = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (pszText == nullptr)
        pszText = u"";

    WCHAR szName[MAX_PATH];
    WCHAR szCandidate[MAX_PATH];
    WCHAR szSuffix[16] = {0};
    // The first round runs with an empty suffix, hence the start at 2. pszPath must stay the plain
    // folder until the loop ends, since each round joins to it anew.
    for (int nCounter = 2;; ++nCounter) {
        if (FormatText(szName, pszPattern, szSuffix, pszText) < 0) {
            // A pattern that does not take two strings keeps its own error.
            if (GetLastError() == ERROR_INSUFFICIENT_BUFFER)
                SetLastError(ERROR_FILENAME_EXCED_RANGE);
            pszPath[0] = 0;
            return nullptr;
        }
        if (BuildPath(szCandidate, pszPath, szName) == nullptr) {
            pszPath[0] = 0;
            return nullptr;
        }
        if (!PathExists(szCandidate))
            break;
        FormatText(szSuffix, u" (%d)", nCounter);
    }
    CopyText(pszPath, MAX_PATH, szCandidate);
    return pszPath;
}

WCHAR* CFileOps::StripName(WCHAR* pszPath) const
{
    if (pszPath == nullptr)
        return nullptr;
    WCHAR* pchLast = nullptr;
    for (WCHAR* pch = pszPath; *pch != 0; ++pch) {
        if (*pch == m_chSeparator)
            pchLast = pch;
    }
    // Text without a separator stays whole, and "\a\" loses only its final separator.
    if (pchLast != nullptr)
        *pchLast = 0;
    return pszPath;
}

LPCWSTR CFileOps::GetNamePart(LPCWSTR pszPath) const
{
    if (pszPath == nullptr)
        return nullptr;
    // Without a separator the whole text is the name; after a trailing one the name is empty.
    LPCWSTR pszName = pszPath;
    for (LPCWSTR pch = pszPath; *pch != 0; ++pch) {
        if (*pch == m_chSeparator)
            pszName = pch + 1;
    }
    return pszName;
}
