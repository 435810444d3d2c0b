// Inside fileops only: what the recursive operations need of file lists beyond CFileList's
// own members. A folder of many entries must cost in proportion to its entries: a list
// grown one exact block per AddEntry copies all earlier entries each time, and an entry
// found by index steps from the start each time.
#pragma once

#include <optional>

#include "fileops/FileList.h"
#include "fileops/FileOps.h"

namespace fileops {

// The entries of one folder, packed as a CFileList packs them, in a buffer that doubles
// as it fills. List() reads them as a file list while this object lives.
class CFolderContents {
public:
    CFolderContents() = default;
    ~CFolderContents();
    CFolderContents(const CFolderContents&) = delete;
    CFolderContents& operator=(const CFolderContents&) = delete;

    // Called for an entry whose full path cannot be held; the entry is left out.
    using TooLongFn = void (*)(void* pContext, LPCWSTR pszName);

    // Lists pszFolder in the search's order. FALSE when it could not be listed whole (a
    // search that failed other than on an empty folder, or memory): what was listed stays.
    BOOL Fill(const CFileOps& ops, LPCWSTR pszFolder, TooLongFn pfnTooLong = nullptr, void* pContext = nullptr);

    CFileList& List();

private:
    BOOL Add(LPCWSTR pszPath, const WIN32_FIND_DATAW* pFindData);

    BYTE* m_pBuffer = nullptr;
    int m_cbUsed = 0;  // the entries, without the terminator
    int m_cbCapacity = 0;
    std::optional<CFileList> m_list;
};

// Walks the entries of a list in order, each seen as a one-entry list, so that the lead's
// GetPath and IsFolder read it without a walk from the start.
class CEntryCursor {
public:
    explicit CEntryCursor(const CFileList& list);
    // Moves to the next entry; FALSE after the last.
    BOOL Next();
    // The current entry, as index 0 of a list of its own.
    const CFileList& Entry() const { return *m_entry; }
    // A folder that is not a link: links are single entries, never entered.
    BOOL IsRealFolder() const;

private:
    const BYTE* m_pNext;
    int m_nLeft;
    std::optional<CFileList> m_entry;
};

}  // namespace fileops
