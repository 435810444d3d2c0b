/*
 * Runs one folder search at a time over the Win32 find calls. FindFirst ends any earlier search,
 * joins folder and pattern with the inherited BuildPath and keeps the handle that FindNext
 * continues on, until Close or the destructor ends it. A null record pointer is filled in here and
 * reused by later calls.
 */
#include "fileops/FileFinder.h"

#include <new>

CFileFinder::CFileFinder() : m_hFind(nullptr) {}

CFileFinder::~CFileFinder()
{
    // During destruction the virtual CloseSearch resolves to this class's version, even for a
    // derived object.
    Close();
}

BOOL CFileFinder::EnsureRecord(WIN32_FIND_DATAW** ppFindData)
{
    if (*ppFindData == nullptr) {
        *ppFindData = new (std::nothrow) WIN32_FIND_DATAW{};
        if (*ppFindData == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CFileFinder::FindFirst(WIN32_FIND_DATAW** ppFindData, LPCWSTR pszFolder, LPCWSTR pszPattern, BOOL bFoldersOnly)
{
    Close();
    if (ppFindData == nullptr || !EnsureRecord(ppFindData))
        return FALSE;

    WCHAR szSearch[MAX_PATH];
    m_hFind = BuildPath(szSearch, pszFolder, pszPattern != nullptr ? pszPattern : u"*.*") != nullptr
                  ? FindFirstFileExW(szSearch, FindExInfoStandard, *ppFindData,
                                     bFoldersOnly ? FindExSearchLimitToDirectories : FindExSearchNameMatch, nullptr, 0)
                  : INVALID_HANDLE_VALUE;
    if (IsSearchOpen())
        return TRUE;

    // The caller asks for the search's error, not the clean-up's.
    const DWORD dwError = GetLastError();
    Close();
    SetLastError(dwError);
    return FALSE;
}

BOOL CFileFinder::FindNext(WIN32_FIND_DATAW** ppFindData)
{
    if (!IsSearchOpen() || ppFindData == nullptr || !EnsureRecord(ppFindData))
        return FALSE;
    return FindNextFileW(m_hFind, *ppFindData);
}

void CFileFinder::Close()
{
    if (IsSearchOpen()) {
        CloseSearch();
        // Forgetting the handle makes a second Close, such as the destructor's, do nothing.
        m_hFind = nullptr;
    }
}

BOOL CFileFinder::CloseSearch()
{
    return FindClose(m_hFind);
}
