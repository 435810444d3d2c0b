// CFileFinder: one search of a folder's entries. The find-data record is allocated on
// first use into the caller's pointer and belongs to the caller, who deletes it.
#pragma once

#include "fileops/FileOps.h"

class CFileFinder : public CFileOps {
public:
    CFileFinder();
    ~CFileFinder() override;

    // Searches pszFolder for pszPattern (null: "*.*"). On failure the last error is the
    // failed search's, and no search stays open. With bFoldersOnly the search yields the
    // folders alone, without spending a status call on each file (the tree's walk).
    BOOL FindFirst(WIN32_FIND_DATAW** ppFindData, LPCWSTR pszFolder, LPCWSTR pszPattern = nullptr,
                   BOOL bFoldersOnly = FALSE);
    BOOL FindNext(WIN32_FIND_DATAW** ppFindData);
    void Close();
    virtual BOOL CloseSearch();

    HANDLE m_hFind;

private:
    BOOL IsSearchOpen() const { return m_hFind != nullptr && m_hFind != INVALID_HANDLE_VALUE; }
    static BOOL EnsureRecord(WIN32_FIND_DATAW** ppFindData);
};
