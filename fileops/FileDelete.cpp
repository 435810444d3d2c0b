// Deleting the entries of a file list, folders with everything inside them, after one
// question for the whole list. Deleting is final.
#include "fileops/EntryCursor.h"
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "fileops/FileOpsProgress.h"
#include "fileops/FileOpsReport.h"
#include "platform/win32/folder_contents.h"

using fileops::IsRootPath;
using fileops::ReportError;

namespace {

// A link to a folder carries the folder bit too, but only the link goes: its question is
// the one for a file.
bool FirstIsRealFolder(const CFileList& list)
{
    fileops::CEntryCursor cursor(list);
    return cursor.Next() && cursor.IsRealFolder();
}

}  // namespace

int CFileOps::DeleteFiles(CFileList* pList, BOOL bInteractive)
{
    if (pList == nullptr || pList->m_nCount == 0)
        return -1;

    WCHAR szPath[MAX_PATH];
    if (pList->m_nCount == 1 && pList->GetPath(0, szPath) && IsRootPath(szPath))
        return -1;  // the root is the device itself: nothing would be deleted, so nothing is asked
    if (bInteractive) {
        int nAnswer;
        if (pList->m_nCount >= 2)
            nAnswer = fileops::ShowMessage(MB_YESNO | MB_ICONEXCLAMATION,
                                           u"Are you sure you want to delete these %d items?\n", pList->m_nCount);
        else if (!pList->GetPath(0, szPath))
            nAnswer = IDYES;  // an entry of another kind: nothing to name, and it is skipped
        else if (FirstIsRealFolder(*pList))
            nAnswer = fileops::ShowMessage(MB_YESNO | MB_ICONEXCLAMATION,
                                           u"Are you sure you want to delete the folder '%s' and all its contents?\n",
                                           GetNamePart(szPath));
        else
            nAnswer = fileops::ShowMessage(MB_YESNO | MB_ICONEXCLAMATION, u"Are you sure you want to delete '%s'?\n",
                                           GetNamePart(szPath));
        if (nAnswer == IDNO)
            return -1;
    }

    // Run inside a caller's own operation, this is a part of it and states no totals.
    fileops::CProgressScope progress(u"Deleting");
    if (progress.IsOutermost())
        fileops::StateListTotals(*pList, TRUE, FALSE);
    // Nothing is ever deleted through the root: a listing of it is the whole device.
    fileops::ForEachEntry(*pList, FALSE, TRUE, [&](const fileops::CEntryCursor& cursor, LPCWSTR pszPath) {
        if (cursor.IsRealFolder()) {
            // The device empties the folder level by level, silently, as this loop deletes
            // the entries of a list; an entry whose path cannot be held stays, so its
            // folder stays and the top of the list reports it.
            DeleteFolderContents(pszPath);
            // Stopped inside: the folder keeps what is left, and nothing more is said.
            if (ProgressStopped())
                return FALSE;
            if (!RemoveDirectoryW(pszPath) && bInteractive)
                ReportError(u"Cannot remove %s", pszPath);
        } else if (!DeleteFileW(pszPath) && bInteractive) {
            // A link, to a folder or a file, goes itself; what it leads to stays.
            ReportError(u"Cannot delete %s", pszPath);
        }
        return TRUE;
    });
    return 0;
}
