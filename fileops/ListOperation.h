// Inside fileops only: how a list operation runs as an operation of its own, off the UI
// thread: its loop over the entries, its totals, its failures and its bytes.
#pragma once

#include <cstddef>

#include "fileops/EntryCursor.h"
#include "fileops/FileList.h"
#include "fileops/FileOpsReport.h"
#include "fileops/ListFields.h"
#include "platform/win32/file_operation.h"
#include "platform/win32/files.h"

namespace fileops {

// The size captured for the cursor's entry (its low 32 bits: all the list keeps).
inline ULONGLONG EntryBytes(const CEntryCursor& cursor)
{
    const FileListEntry* pEntry = cursor.Entry().GetEntry(0);
    if (pEntry == nullptr)
        return 0;
    return ReadDword(reinterpret_cast<const BYTE*>(pEntry) + offsetof(FileListEntry, nFileSizeLow));
}

// The loop of a list operation: each entry that has a path, in order, named to the
// operation before doEntry(cursor, pszPath) works on it. A path too long for the device is
// handed on all the same: the device refuses it, and the operation reports it as it
// reports any entry it cannot act on, rather than pass over it in silence. Only an entry
// of another kind is passed over. The root is passed over, unnamed, when bSkipRoot. FALSE
// when the operation was stopped, at an entry or inside one (doEntry returns FALSE).
template <typename DoEntry>
BOOL ForEachEntry(CFileOperation& operation, const CFileList& list, BOOL bCountBytes, BOOL bSkipRoot, DoEntry&& doEntry)
{
    for (CEntryCursor cursor(list); cursor.Next();) {
        WCHAR szPath[kListedPathChars];
        if (!cursor.Entry().GetPath(0, szPath, kListedPathChars))
            continue;
        if (bSkipRoot && IsRootPath(szPath))
            continue;
        const ULONGLONG cbEntry = bCountBytes && !cursor.IsRealFolder() ? EntryBytes(cursor) : 0;
        if (!operation.Entry(szPath, cbEntry) || !doEntry(cursor, static_cast<LPCWSTR>(szPath)))
            return FALSE;
    }
    return TRUE;
}

// Formats a failure and hands it to the operation with the error that says why.
template <typename... Args>
void ReportError(CFileOperation& operation, DWORD dwError, LPCWSTR pszFormat, const Args&... args)
{
    operation.Fail(CMessageText(pszFormat, args...).szText, dwError);
}

// Tells the operation of the bytes of one entry as the device copies them: the routine is
// told the running total of the entry, the operation wants what is new.
class CEntryBytes {
public:
    explicit CEntryBytes(CFileOperation& operation) : m_operation(operation) {}

    static DWORD Routine(ULONGLONG cbTotal, ULONGLONG cbTransferred, LPVOID lpData)
    {
        (void)cbTotal;
        auto* self = static_cast<CEntryBytes*>(lpData);
        const ULONGLONG cbNew = cbTransferred >= self->m_cbSeen ? cbTransferred - self->m_cbSeen : 0;
        self->m_cbSeen = cbTransferred;
        return self->m_operation.Bytes(cbNew) ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
    }

private:
    CFileOperation& m_operation;
    ULONGLONG m_cbSeen = 0;
};

// An owned copy of a list, for the worker: the caller's list may live in memory that the
// UI thread frees while the work runs (a drag's, the clipboard's). FALSE when memory is
// short.
BOOL CopyList(const CFileList& list, CFileList& copy);

// Whether a list holds a folder that the operation would enter, whose contents are not
// known without a walk.
bool HoldsRealFolder(const CFileList& list);
// The whole work of a list whose folders are entered: every entry, and everything inside
// its folders, with the bytes of the files when bCountBytes; stated to the operation
// unless it has ended first.
void CountList(CFileOperation& operation, const CFileList& list, BOOL bCountBytes);
// States the totals of a list whose entries are taken one by one and never entered.
void StateListTotals(CFileOperation& operation, const CFileList& list, BOOL bCountBytes);

// Runs loop(list) on the operation's worker over an owned copy of the list, and returns
// when it has ended. The totals are the list's own, or, when bEntersFolders and the list
// holds a folder, counted beside the work.
template <typename Loop>
void RunListOperation(CFileOperation& operation, const CFileList& list, BOOL bCountBytes, BOOL bEntersFolders,
                      Loop&& loop)
{
    CFileList copy;
    const CFileList& work = CopyList(list, copy) ? copy : list;
    if (bEntersFolders && HoldsRealFolder(work)) {
        operation.Run([&] { loop(work); }, [&] { CountList(operation, work, bCountBytes); });
    } else {
        StateListTotals(operation, work, bCountBytes);
        operation.Run([&] { loop(work); });
    }
}

}  // namespace fileops
