// CFileOps: joins and splits paths for the rest of the program, and changes the file
// system. A local object for the span of one command; it keeps nothing between commands.
#pragma once

#include "platform/afx/object.h"
#include "platform/win32/win32.h"

class CFileList;
class CLastChange;

class CFileOps : public CObject {
    DECLARE_DYNAMIC(CFileOps)
public:
    CFileOps();
    ~CFileOps() override;

    // Joins folder and name into pszDest, a MAX_PATH buffer; a null or empty folder is the
    // root. Returns pszDest, or null for a null pszDest. A result that does not fit is
    // refused: pszDest becomes empty, the last error ERROR_FILENAME_EXCED_RANGE, and the
    // result null.
    WCHAR* BuildPath(WCHAR* pszDest, LPCWSTR pszFolder, LPCWSTR pszName) const;
    // pszPath holds a folder on entry and the first free path in it on return: the name is
    // pszPattern with a number suffix (none, then " (2)", " (3)", ...) in the first %s and
    // pszText in the second. Null when a candidate does not fit; pszPath is then empty.
    WCHAR* BuildUniquePath(LPCWSTR pszPattern, WCHAR* pszPath, LPCWSTR pszText) const;
    // Cuts the last component off in place; "\Windows" becomes "", which joins as the root.
    WCHAR* StripName(WCHAR* pszPath) const;
    // The last component, pointing into pszPath.
    LPCWSTR GetNamePart(LPCWSTR pszPath) const;

    // Changing the file system. The single-path operations return 0, or -1 after their own
    // message; the list operations report each failing entry and go on.
    int CreateFolder(LPCWSTR pszPath);
    int CreateNewFolder(WCHAR* pszPath);
    int RenameFile(LPCWSTR pszOldPath, LPCWSTR pszNewPath);
    int MoveFiles(CFileList* pList, LPCWSTR pszFolder);
    int CopyFiles(CFileList* pList, LPCWSTR pszFolder);
    int CreateShortcuts(CFileList* pList, LPCWSTR pszFolder);
    // -1 when the list is empty or the user answers No; 0 otherwise.
    int DeleteFiles(CFileList* pList, BOOL bInteractive);

    // The record the changes made from here on go into, for Undo: a rename, a folder made,
    // what a move or copy did; a delete or shortcuts, which Undo cannot take back, clear
    // it. Null (the default): nothing is recorded.
    void RecordChange(CLastChange* pChange) { m_pChange = pChange; }

    WCHAR m_chSeparator;

protected:
    CLastChange* m_pChange = nullptr;
};
