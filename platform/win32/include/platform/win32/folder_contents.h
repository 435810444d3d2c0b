// Copying and deleting everything inside a folder, for the recursive file operations.
// The device walks the folders from open descriptors, so an entry costs the calls that act
// on it and none that find it again by its path; the rules are those of the single-entry
// calls, entry by entry:
// - each folder's entries come in the order of a search, a subfolder whole before the
//   next entry of its parent;
// - a link is one entry, copied and deleted as itself, never entered; a folder that has
//   become a link since it was listed is copied as one, and left in place by a delete;
// - an entry whose device path would not fit MAX_PATH is never acted on through a
//   shortened name: a copy reports it, a delete leaves it (and so its folder) in place;
// - every entry is named to the operation first (when there is one), and a stop ends the
//   walk before it; a stop inside a file removes what was written of it.
#pragma once

#include <memory>

#include "platform/win32/file_operation.h"
#include "platform/win32/types.h"

// What a copy of a folder's contents could not do.
enum class FolderCopyFailure {
    // The entry pszName could not be copied to pszTarget: its full target path, or the
    // folder it was to be copied into when that path cannot be held. A folder whose
    // listing failed is reported so too, after whatever of it could be copied.
    Copy,
    // The folder pszTarget could not be made (one that exists is never merged into); its
    // contents are not copied.
    CreateFolder,
};

// Called once for each failure, with the error that says why, in the order of the walk;
// the walk then goes on.
using FolderCopyFailedFn = void (*)(void* pContext, FolderCopyFailure failure, LPCWSTR pszName, LPCWSTR pszTarget,
                                    DWORD dwError);

// Copies the entries of the folder pszSource into the existing folder pszTarget, as
// CopyFileW with fail-if-exists copies a file or link, and as CreateDirectoryW makes each
// subfolder before its contents. Devices, pipes and sockets are reported, not copied.
// Returns FALSE when the operation was stopped, TRUE otherwise (also after failures).
BOOL CopyFolderContents(LPCWSTR pszSource, LPCWSTR pszTarget, FolderCopyFailedFn pfnFailed, void* pContext,
                        CFileOperation* pOperation = nullptr);

// Copies the folder pszSource to the new folder pszTarget, made as CreateDirectoryW makes
// it (one that exists is never merged into: reported as CreateFolder), then filled as
// CopyFolderContents fills it. The source is opened first, never through a link: one that
// is a link by then is copied as CopyFileW copies a link, and nothing is made for one that
// is gone or is something else (reported as Copy). Returns as CopyFolderContents.
BOOL CopyFolder(LPCWSTR pszSource, LPCWSTR pszTarget, FolderCopyFailedFn pfnFailed, void* pContext,
                CFileOperation* pOperation = nullptr);

// Deletes the entries of the folder pszFolder as DeleteFileW and RemoveDirectoryW would,
// each folder after its contents. Silent: what cannot go (a read-only file, an entry that
// cannot be named) stays, and keeps the folders above it. The folder itself stays.
// Returns FALSE when the operation was stopped, TRUE otherwise; the last error is then
// the first failure inside, ERROR_SUCCESS for none, so that the folder's own failure can
// say why it is not empty.
BOOL DeleteFolderContents(LPCWSTR pszFolder, CFileOperation* pOperation = nullptr);

// Counts what a copy or delete of the folder would name inside it: every entry, each
// folder entered but never a link, and adds it to *pnEntries (and the bytes of its files
// to *pcbBytes when bBytes). FALSE when the operation's count was called off first
// (CFileOperation::CountGoesOn); what cannot be read counts nothing.
BOOL CountFolderContents(LPCWSTR pszFolder, BOOL bBytes, CFileOperation* pOperation, DWORD* pnEntries,
                         ULONGLONG* pcbBytes);

// The entries of a list copied, moved or deleted one by one, each as the single-entry call
// would (CopyFileExW with fail-if-exists, MoveFileWithProgressW, DeleteFileW), with the
// same last error; but the folders that hold them and receive them are opened once, not
// found again from the root for every entry. A folder renamed meanwhile is still the one
// opened, as in a walk. On the operation's worker only.
class CListTransfer {
public:
    explicit CListTransfer(CFileOperation& operation);
    ~CListTransfer();
    CListTransfer(const CListTransfer&) = delete;
    CListTransfer& operator=(const CListTransfer&) = delete;

    // Before the first Copy: one file or link the list will copy, in the list's order, so
    // that small files can be copied ahead while their turn comes.
    void ExpectCopy(LPCWSTR pszSource, LPCWSTR pszTarget);
    // Copies the file or link, telling the operation of its bytes; FALSE with the last
    // error (ERROR_CANCELLED when the operation was stopped inside it: nothing is left).
    BOOL Copy(LPCWSTR pszSource, LPCWSTR pszTarget);
    // Moves the entry, a folder whole, never replacing; FALSE with the last error.
    BOOL Move(LPCWSTR pszSource, LPCWSTR pszTarget);
    // Deletes the file or link, refusing a read-only file; FALSE with the last error.
    BOOL Delete(LPCWSTR pszPath);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
