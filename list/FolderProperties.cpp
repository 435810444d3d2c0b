// Properties of the focused row: its texts as the row shows them, its exact size, and a
// change of its read-only, hidden and archive attributes, after which the folder is listed
// again, so that the rows show what the disk holds.
#include "dialogs/PropertiesDlg.h"
#include "fileops/FileOps.h"
#include "list/FolderView.h"
#include "platform/afx/winapp.h"
#include "platform/win32/text.h"
#include "tree/BrowserView.h"

void CFolderView::OnFileProperties()
{
    CListCtrl& list = GetListCtrl();
    const int nItem = list.GetNextItem(-1, LVNI_FOCUSED);
    if (nItem < 0 || !m_pBrowserView)
        return;
    ListItemData* pRecord = GetItemRecord(nItem);
    if (!pRecord)
        return;

    CPropertiesDlg dlg;
    dlg.m_strLocation = m_pBrowserView->m_szPath;
    WCHAR szText[MAX_PATH];
    list.GetItemText(nItem, kColumnName, szText, MAX_PATH);
    dlg.m_strFileName = szText;  // the label: without its extension when they are hidden
    // The whole byte count, also past 4 GiB.
    WCHAR szSize[80];
    list.GetItemText(nItem, kColumnSize, szText, MAX_PATH);
    FormatText(szSize, u"%s (%d bytes)", szText, static_cast<long long>(RecordSize(pRecord)));
    dlg.m_strSize = szSize;
    list.GetItemText(nItem, kColumnType, szText, MAX_PATH);
    dlg.m_strType = szText;
    list.GetItemText(nItem, kColumnModified, szText, MAX_PATH);
    dlg.m_strModified = szText;

    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = nItem;
    item.iSubItem = 0;
    list.GetItem(&item);
    dlg.m_hIcon = ImageList_GetIcon(m_LargeImageList.GetSafeHandle(), item.iImage, ILD_NORMAL);
    const DWORD dwOld = pRecord->dwAttributes;
    SetPropertiesAttributes(dlg, dwOld);

    if (dlg.DoModal() == IDOK) {
        const DWORD dwNew = PropertiesAttributes(dlg, dwOld);
        pRecord->dwAttributes = dwNew;
        if (dwNew != dwOld) {
            CFileOps ops;
            WCHAR szPath[MAX_PATH];
            if (!ops.BuildPath(szPath, m_pBrowserView->m_szPath, pRecord->szName) ||
                !SetFileAttributesW(szPath, dwNew)) {
                WCHAR szMessage[MAX_PATH + 32];
                FormatText(szMessage, u"Cannot change attributes for %s", pRecord->szName);
                AfxMessageBox(szMessage, MB_OK | MB_ICONHAND);
            }
            // Also after a failure: the row shows the attributes the file really has.
            FillList();
        }
    }
    DestroyIcon(dlg.m_hIcon);
}
