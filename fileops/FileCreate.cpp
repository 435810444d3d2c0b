// Creating folders and renaming.
#include "fileops/FileOps.h"
#include "fileops/FileOpsReport.h"
#include "fileops/LastChange.h"

using fileops::ReportNow;

// Records nothing in m_pChange itself; CreateNewFolder does that once this has succeeded.
int CFileOps::CreateFolder(LPCWSTR pszPath)
{
    if (!CreateDirectoryW(pszPath, nullptr)) {
        ReportNow(GetLastError(), u"Cannot create folder %s", GetNamePart(pszPath));
        return -1;
    }
    return 0;
}

int CFileOps::CreateNewFolder(WCHAR* pszPath)
{
    if (pszPath == nullptr)
        return -1;
    // Replaces the folder in pszPath with the free path, which the caller gets back: "\Docs"
    // becomes "\Docs\New Folder", or "\Docs\New Folder (2)" if that is taken.
    if (BuildUniquePath(u"New Folder%s%s", pszPath, nullptr) == nullptr) {
        // No free name fits under the folder: the buffer is empty, the name is still ours.
        ReportNow(GetLastError(), u"Cannot create folder %s", u"New Folder");
        return -1;
    }
    // CreateFolder has already reported the failure, so no second message here.
    if (CreateFolder(pszPath) != 0)
        return -1;
    if (m_pChange != nullptr)
        m_pChange->RecordNewFolder(pszPath);
    return 0;
}

int CFileOps::RenameFile(LPCWSTR pszOldPath, LPCWSTR pszNewPath)
{
    if (!MoveFileW(pszOldPath, pszNewPath)) {
        ReportNow(GetLastError(), u"Cannot rename %s to %s", GetNamePart(pszOldPath), GetNamePart(pszNewPath));
        return -1;
    }
    // Reached only after a successful move, so a failed rename leaves the earlier Undo record
    // untouched.
    if (m_pChange != nullptr)
        m_pChange->RecordRename(pszOldPath, pszNewPath);
    return 0;
}
