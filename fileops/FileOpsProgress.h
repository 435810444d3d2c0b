// Inside fileops only: how the list operations report their progress and learn of a stop,
// through the application's progress seam.
#pragma once

#include <cstddef>

#include "fileops/EntryCursor.h"
#include "fileops/FileList.h"
#include "fileops/FileOpsReport.h"
#include "fileops/ListFields.h"
#include "platform/win32/progress.h"

namespace fileops {

// One operation for the span of a scope, so that every return ends it. Recursive levels
// fold into the outermost one.
class CProgressScope {
public:
    explicit CProgressScope(LPCWSTR pszTitle) : m_bOutermost(ProgressBegin(pszTitle)) {}
    ~CProgressScope() { ProgressEnd(); }
    CProgressScope(const CProgressScope&) = delete;
    CProgressScope& operator=(const CProgressScope&) = delete;

    BOOL IsOutermost() const { return m_bOutermost; }

private:
    BOOL m_bOutermost;
};

// The size captured for the cursor's entry (its low 32 bits: all the list keeps).
inline ULONGLONG EntryBytes(const CEntryCursor& cursor)
{
    const FileListEntry* pEntry = cursor.Entry().GetEntry(0);
    if (pEntry == nullptr)
        return 0;
    return ReadDword(reinterpret_cast<const BYTE*>(pEntry) + offsetof(FileListEntry, nFileSizeLow));
}

// States the totals of an operation that takes the list's entries one by one, unless one
// of them is a folder it would enter: its contents are not known without a walk.
inline void StateListTotals(const CFileList& list, BOOL bEntersFolders, BOOL bCountBytes)
{
    DWORD nEntries = 0;
    ULONGLONG cbTotal = 0;
    for (CEntryCursor cursor(list); cursor.Next();) {
        if (bEntersFolders && cursor.IsRealFolder())
            return;
        ++nEntries;
        if (bCountBytes)
            cbTotal += EntryBytes(cursor);
    }
    ProgressTotals(nEntries, cbTotal);
}

// The loop of a list operation: each entry that has a path, in order, told to the progress
// before doEntry(cursor, pszPath) works on it, with its bytes when bCountBytes (a folder it
// enters counts none: its entries are told as they come). The root is passed over, untold,
// when bSkipRoot. FALSE when the operation was stopped, at an entry or inside one (doEntry
// returns FALSE).
template <typename DoEntry>
BOOL ForEachEntry(const CFileList& list, BOOL bCountBytes, BOOL bSkipRoot, DoEntry&& doEntry)
{
    for (CEntryCursor cursor(list); cursor.Next();) {
        WCHAR szPath[MAX_PATH];
        if (!cursor.Entry().GetPath(0, szPath))
            continue;
        if (bSkipRoot && IsRootPath(szPath))
            continue;
        const ULONGLONG cbEntry = bCountBytes && !cursor.IsRealFolder() ? EntryBytes(cursor) : 0;
        if (!ProgressEntry(szPath, cbEntry) || !doEntry(cursor, static_cast<LPCWSTR>(szPath)))
            return FALSE;
    }
    return TRUE;
}

}  // namespace fileops
