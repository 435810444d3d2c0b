// Moving, copying and making shortcuts for the entries of a file list.
#include "fileops/FileFinder.h"
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "fileops/FileOpsReport.h"
#include "platform/win32/shortcut.h"

using fileops::IsRootPath;
using fileops::ReportError;

namespace {

// Links are single entries: a link to a folder is moved, copied and deleted as itself.
bool IsRealFolder(const CFileList& list, int nIndex)
{
    const FileListEntry* pEntry = list.GetEntry(nIndex);
    return pEntry != nullptr && (pEntry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (pEntry->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Whether pszInner lies below the folder pszOuter (not at it).
bool IsInsideFolder(LPCWSTR pszOuter, LPCWSTR pszInner)
{
    if (IsRootPath(pszOuter))
        return !IsRootPath(pszInner);
    int i = 0;
    while (pszOuter[i] != 0 && pszOuter[i] == pszInner[i])
        ++i;
    return pszOuter[i] == 0 && pszInner[i] == u'\\';
}

// The target of a name in a folder for a message: the full path, or the folder alone when
// the joined path cannot be held.
void ReportCannotCopy(const CFileOps& ops, LPCWSTR pszName, LPCWSTR pszFolder)
{
    WCHAR szTarget[MAX_PATH];
    if (ops.BuildPath(szTarget, pszFolder, pszName) == nullptr)
        CopyText(szTarget, IsRootPath(pszFolder) ? u"\\" : pszFolder);
    ReportError(u"Cannot copy %s to %s", pszName, szTarget);
}

// Lists the entries of the folder pszSource, to be copied into pszTarget. An entry whose
// path cannot be held is reported on its own and left out. FALSE when the folder could
// not be listed whole.
BOOL ListFolderForCopy(const CFileOps& ops, LPCWSTR pszSource, LPCWSTR pszTarget, CFileList& rList)
{
    CFileFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;
    BOOL bWhole = TRUE;
    if (finder.FindFirst(&pFindData, pszSource)) {
        do {
            WCHAR szPath[MAX_PATH];
            if (ops.BuildPath(szPath, pszSource, pFindData->cFileName) == nullptr) {
                ReportCannotCopy(ops, pFindData->cFileName, pszTarget);
            } else if (!rList.AddEntry(szPath, pFindData)) {
                bWhole = FALSE;  // out of memory: the list is empty now
                break;
            }
        } while (finder.FindNext(&pFindData));
        if (bWhole && GetLastError() != ERROR_NO_MORE_FILES)
            bWhole = FALSE;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        bWhole = FALSE;  // an empty folder is found empty; anything else is a failure
    }
    delete pFindData;
    return bWhole;
}

}  // namespace

int CFileOps::MoveFiles(CFileList* pList, LPCWSTR pszFolder)
{
    if (pList == nullptr)
        return 0;
    for (int i = 0; i < pList->m_nCount; ++i) {
        WCHAR szSource[MAX_PATH];
        if (!pList->GetPath(i, szSource))
            continue;
        LPCWSTR pszName = GetNamePart(szSource);
        WCHAR szTarget[MAX_PATH];
        if (BuildPath(szTarget, pszFolder, pszName) == nullptr) {
            CopyText(szTarget, IsRootPath(pszFolder) ? u"\\" : pszFolder);
            ReportError(u"Cannot move %s to %s", pszName, szTarget);
            continue;
        }
        // The device's move takes a folder whole and a link as itself, never replacing.
        if (!MoveFileW(szSource, szTarget))
            ReportError(u"Cannot move %s to %s", pszName, szTarget);
    }
    return 0;
}

int CFileOps::CopyFiles(CFileList* pList, LPCWSTR pszFolder)
{
    if (pList == nullptr)
        return 0;
    for (int i = 0; i < pList->m_nCount; ++i) {
        WCHAR szSource[MAX_PATH];
        if (!pList->GetPath(i, szSource))
            continue;
        LPCWSTR pszName = GetNamePart(szSource);
        WCHAR szTarget[MAX_PATH];
        if (BuildPath(szTarget, pszFolder, pszName) == nullptr) {
            ReportCannotCopy(*this, pszName, pszFolder);
            continue;
        }

        if (!IsRealFolder(*pList, i)) {
            // Files, and links of either kind, which the device copies as links.
            if (!CopyFileW(szSource, szTarget, TRUE))
                ReportError(u"Cannot copy %s to %s", pszName, szTarget);
            continue;
        }

        if (pszFolder != nullptr && lstrcmpW(szSource, pszFolder) == 0) {
            ReportError(u"Cannot copy %s: The source and destination folders are the same", pszName);
            continue;
        }
        // Into one of its own subfolders the copy would take in its own copies, without end.
        if (IsInsideFolder(szSource, pszFolder)) {
            ReportError(u"Cannot copy %s: The destination folder is inside the source folder", pszName);
            continue;
        }
        // A folder gone since the list was made is reported, not copied as an empty one.
        const DWORD dwAttributes = GetFileAttributesW(szSource);
        if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ReportError(u"Cannot copy %s to %s", pszName, szTarget);
            continue;
        }
        if (CreateFolder(szTarget) != 0)
            continue;  // an existing folder is not merged into
        CFileList contents;
        if (!ListFolderForCopy(*this, szSource, szTarget, contents))
            ReportError(u"Cannot copy %s to %s", pszName, szTarget);
        CopyFiles(&contents, szTarget);
    }
    return 0;
}

int CFileOps::CreateShortcuts(CFileList* pList, LPCWSTR pszFolder)
{
    if (pList == nullptr)
        return 0;
    for (int i = 0; i < pList->m_nCount; ++i) {
        WCHAR szSource[MAX_PATH];
        if (!pList->GetPath(i, szSource))
            continue;
        LPCWSTR pszName = GetNamePart(szSource);
        WCHAR szShortcut[MAX_PATH];
        WCHAR szTargetText[MAX_PATH + 2];
        if (!CopyText(szShortcut, IsRootPath(pszFolder) ? u"\\" : pszFolder) ||
            BuildUniquePath(u"Shortcut%s to %s.lnk", szShortcut, pszName) == nullptr) {
            // No name fits in the folder: named as the first choice would have been.
            WCHAR szName[MAX_PATH];
            if (FormatText(szName, u"Shortcut%s to %s.lnk", u"", pszName) < 0)
                CopyText(szName, pszName);
            ReportError(u"Cannot create %s", szName);
            continue;
        }
        if (FormatText(szTargetText, u"\"%s\"", szSource) < 0 || !SHCreateShortcut(szShortcut, szTargetText))
            ReportError(u"Cannot create %s", GetNamePart(szShortcut));
    }
    return 0;
}
