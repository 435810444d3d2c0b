// Properties of the selected folder: its texts as its parent folder's listing would show
// them, and a change of its read-only, hidden and archive attributes. The tree shows no
// attributes, so nothing is refreshed afterwards.
#include "dialogs/PropertiesDlg.h"
#include "fileops/FileOps.h"
#include "list/FolderView.h"
#include "platform/afx/winapp.h"
#include "platform/win32/text.h"
#include "tree/BrowserView.h"

void CBrowserView::OnFileProperties()
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetNextItem(nullptr, TVGN_CARET);
    WCHAR szPath[MAX_PATH];
    if (!hItem || !m_pFolderView || !GetItemPath(hItem, szPath))
        return;

    CPropertiesDlg dlg;
    CFileOps ops;
    WCHAR szLocation[MAX_PATH];
    CopyText(szLocation, szPath);
    ops.StripName(szLocation);
    dlg.m_strLocation = szLocation;
    dlg.m_strFileName = ops.GetNamePart(szPath);

    WIN32_FIND_DATAW findData;
    HANDLE hFind = FindFirstFileW(szPath, &findData);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    FindClose(hFind);

    // As an entry of its parent, so that icon and type are the folder's own.
    RowText row;
    m_pFolderView->GetRowText(szLocation, &findData, &row);
    dlg.m_strType = row.szType;
    dlg.m_strModified = row.szDate;
    const DWORD dwOld = findData.dwFileAttributes;
    SetPropertiesAttributes(dlg, dwOld);
    dlg.m_hIcon = ImageList_GetIcon(m_pFolderView->m_LargeImageList.GetSafeHandle(), row.nIcon, ILD_NORMAL);

    if (dlg.DoModal() == IDOK) {
        const DWORD dwNew = PropertiesAttributes(dlg, dwOld);
        if (dwNew != dwOld && !SetFileAttributesW(szPath, dwNew)) {
            WCHAR szMessage[MAX_PATH + 48];
            FormatText(szMessage, u"Cannot change attributes for directory %s", ops.GetNamePart(szPath));
            AfxMessageBox(szMessage, MB_OK | MB_ICONHAND);
        }
    }
    DestroyIcon(dlg.m_hIcon);
}
