// Deleting the entries of a file list, folders with everything inside them, after one
// question for the whole list. Deleting is final.
#include "fileops/EntryCursor.h"
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "fileops/FileOpsReport.h"
#include "fileops/LastChange.h"
#include "fileops/ListOperation.h"
#include "platform/win32/folder_contents.h"

using fileops::AskQuestion;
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

    // Read whole, so that a path too long for the device is still asked about by its name.
    WCHAR szPath[fileops::kListedPathChars];
    if (pList->m_nCount == 1 && pList->GetPath(0, szPath, fileops::kListedPathChars) && IsRootPath(szPath))
        return -1;  // the root is the device itself: nothing would be deleted, so nothing is asked
    if (bInteractive) {
        int nAnswer;
        if (pList->m_nCount >= 2)
            nAnswer = AskQuestion(MB_YESNO | MB_ICONEXCLAMATION, u"Are you sure you want to delete these %d items?\n",
                                  pList->m_nCount);
        else if (!pList->GetPath(0, szPath, fileops::kListedPathChars))
            nAnswer = IDYES;  // an entry of another kind: nothing to name, and it is skipped
        else if (FirstIsRealFolder(*pList))
            nAnswer = AskQuestion(MB_YESNO | MB_ICONEXCLAMATION,
                                  u"Are you sure you want to delete the folder '%s' and all its contents?\n",
                                  GetNamePart(szPath));
        else
            nAnswer = AskQuestion(MB_YESNO | MB_ICONEXCLAMATION, u"Are you sure you want to delete '%s'?\n",
                                  GetNamePart(szPath));
        if (nAnswer == IDNO)
            return -1;
    }

    // Final: nothing before it can be undone past it.
    if (m_pChange != nullptr)
        m_pChange->Clear();
    CFileOperation operation(u"Deleting");
    // Nothing is ever deleted through the root: a listing of it is the whole device.
    fileops::RunListOperation(operation, *pList, FALSE, TRUE, [&](const CFileList& list) {
        CListTransfer transfer(operation);
        fileops::ForEachEntry(operation, list, FALSE, TRUE, [&](const fileops::CEntryCursor& cursor, LPCWSTR pszPath) {
            if (cursor.IsRealFolder()) {
                // The device empties the folder level by level, silently, as this loop
                // deletes the entries of a list; an entry whose path cannot be held stays,
                // so its folder stays and the top of the list reports it.
                if (!DeleteFolderContents(pszPath, &operation))
                    return FALSE;  // stopped inside: the folder keeps what is left
                const DWORD dwInside = GetLastError();
                if (!RemoveDirectoryW(pszPath) && bInteractive) {
                    // Not empty: why, is what kept its contents.
                    const DWORD dwError = GetLastError();
                    ReportError(operation,
                                dwError == ERROR_DIR_NOT_EMPTY && dwInside != ERROR_SUCCESS ? dwInside : dwError,
                                u"Cannot remove %s", pszPath);
                }
            } else if (!transfer.Delete(pszPath) && bInteractive) {
                // A link, to a folder or a file, goes itself; what it leads to stays.
                ReportError(operation, GetLastError(), u"Cannot delete %s", pszPath);
            }
            return TRUE;
        });
    });
    return 0;
}
