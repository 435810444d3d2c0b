// Inside fileops only: reading a file list entry by entry. An entry found by index steps
// from the start of the list each time, so a walk of a long list must not go by index.
#pragma once

#include <optional>

#include "fileops/FileList.h"

namespace fileops {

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
