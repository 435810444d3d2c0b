// The list commands: Open (and double-click), New Folder, Rename with the label edits,
// Delete, Select All and Invert Selection. They act in the tree's current folder, and a
// row's path is always built from the record's whole name, never from its label, which
// may lack the extension.
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "list/FolderView.h"
#include "list/NameParts.h"
#include "platform/afx/winapp.h"
#include "platform/shell/shell.h"
#include "platform/win32/text.h"
#include "tree/BrowserView.h"

namespace {

BOOL HasSeparator(LPCWSTR pszText)
{
    for (LPCWSTR p = pszText; *p; ++p) {
        if (*p == u'\\')
            return TRUE;
    }
    return FALSE;
}

}  // namespace

void CFolderView::AddSelectedPaths(CFileList* pList)
{
    if (!m_pBrowserView)
        return;
    CFileOps ops;
    CListCtrl& list = GetListCtrl();
    WCHAR szPath[MAX_PATH];
    for (int nItem = list.GetNextItem(-1, LVNI_SELECTED); nItem >= 0; nItem = list.GetNextItem(nItem, LVNI_SELECTED)) {
        const ListItemData* pRecord = GetItemRecord(nItem);
        if (!pRecord)
            continue;
        if (ops.BuildPath(szPath, m_pBrowserView->m_szPath, pRecord->szName) && pList->AddPath(szPath))
            continue;
        // A row that the device cannot look up (its path is too long, or it has gone since)
        // goes in as the row shows it: the operation that takes the list then says why it
        // cannot act on it, where leaving it out would pass over it in silence.
        AddRowEntry(pList, pRecord);
    }
}

void CFolderView::AddRowEntry(CFileList* pList, const ListItemData* pRecord)
{
    LPCWSTR pszFolder = m_pBrowserView->m_szPath;
    const BOOL bRoot = pszFolder[0] == 0 || (pszFolder[0] == u'\\' && pszFolder[1] == 0);
    WCHAR szLong[2 * MAX_PATH];
    if ((bRoot ? FormatText(szLong, u"\\%s", pRecord->szName)
               : FormatText(szLong, u"%s\\%s", pszFolder, pRecord->szName)) < 0)
        return;
    WIN32_FIND_DATAW fd = {};
    fd.dwFileAttributes = pRecord->dwAttributes;
    fd.ftLastWriteTime = pRecord->ftTime;
    fd.nFileSizeHigh = pRecord->dwSizeHigh;
    fd.nFileSizeLow = pRecord->dwSize;
    pList->AddEntry(szLong, &fd);
}

void CFolderView::OnFileOpen()
{
    CListCtrl& list = GetListCtrl();
    const int nItem = list.GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0 || !m_pBrowserView)
        return;
    const ListItemData* pRecord = GetItemRecord(nItem);
    if (!pRecord)
        return;

    WCHAR szType[MAX_PATH];
    szType[0] = 0;
    list.GetItemText(nItem, kColumnType, szType, MAX_PATH);
    if (lstrcmpW(szType, u"Folder") == 0) {
        // The tree's selection change makes the folder current and refills this list.
        m_pBrowserView->SelectChildFolder(pRecord->szName);
        return;
    }

    CFileOps ops;
    WCHAR szFolder[MAX_PATH];
    WCHAR szPath[MAX_PATH];
    if (!m_pBrowserView->GetSelectedPath(szFolder) || !ops.BuildPath(szPath, szFolder, pRecord->szName))
        return;
    SHELLEXECUTEINFOW sei{};
    sei.cbSize = sizeof sei;
    sei.fMask = 0;
    sei.hwnd = GetSafeHwnd();
    sei.lpVerb = u"open";
    sei.lpFile = szPath;
    sei.nShow = 0;
    // A file the desktop cannot open is not reported.
    ShellExecuteEx(&sei);
}

void CFolderView::OnDblClk(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    *pResult = 0;
    OnFileOpen();
}

void CFolderView::OnFileNewFolder()
{
    if (!m_pBrowserView)
        return;
    CFileOps ops;
    ops.RecordChange(m_frame.pLastChange);
    WCHAR szPath[MAX_PATH];
    if (!CopyText(szPath, m_pBrowserView->m_szPath))
        return;
    if (ops.CreateNewFolder(szPath) != 0)
        return;

    WIN32_FIND_DATAW findData;
    HANDLE hFind = FindFirstFileW(szPath, &findData);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    FindClose(hFind);

    EndFileOperation(nullptr, FALSE);

    // At the end, out of sort order, until the next refill.
    CListCtrl& list = GetListCtrl();
    const int nItem = list.GetItemCount();
    AddItem(nItem, &findData);
    if (nItem >= list.GetItemCount())
        return;
    list.SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    for (int i = nItem - 1; i >= 0; --i)
        list.SetItemState(i, 0, LVIS_SELECTED);

    OnFileRename();
}

void CFolderView::OnFileRename()
{
    SetFocus();
    CListCtrl& list = GetListCtrl();
    const int nItem = list.GetNextItem(-1, LVNI_FOCUSED);
    if (nItem >= 0)
        list.EditLabel(nItem);
}

void CFolderView::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    *pResult = 0;
    m_frame.SetLabelEditing(TRUE);
}

void CFolderView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLVDISPINFOW* pDispInfo = reinterpret_cast<const NMLVDISPINFOW*>(pNMHDR);
    *pResult = 0;
    m_frame.SetLabelEditing(FALSE);

    LPCWSTR pszText = pDispInfo->item.pszText;
    if (!pszText)
        return;  // cancelled
    if (pszText[0] == 0) {
        AfxMessageBox(u"You must type a filename", MB_OK);
        OnFileRename();
        return;
    }

    ListItemData* pRecord = GetItemRecord(pDispInfo->item.iItem);
    if (!pRecord || !m_pBrowserView)
        return;

    CFileOps ops;
    ops.RecordChange(m_frame.pLastChange);
    WCHAR szOldPath[MAX_PATH];
    WCHAR szNewPath[MAX_PATH];
    if (!ops.BuildPath(szOldPath, m_pBrowserView->m_szPath, pRecord->szName))
        return;
    // A "\" in the typed name would make the rename a move into another folder, and a
    // name that does not fit would be cut: both are refused as the rename refuses.
    BOOL bNameOK = !HasSeparator(pszText) && ops.BuildPath(szNewPath, m_pBrowserView->m_szPath, pszText);
    LPCWSTR pDot = m_dlgOptions.m_bHideExtensions ? FindLastDot(pRecord->szName) : nullptr;
    if (bNameOK && pDot)
        bNameOK = AppendText(szNewPath, pDot);  // the extension the label did not show
    if (!bNameOK) {
        WCHAR szTyped[MAX_PATH];
        WCHAR szMessage[2 * MAX_PATH + 32];
        if (CopyText(szTyped, pszText) && pDot)
            AppendText(szTyped, pDot);
        FormatText(szMessage, u"Cannot rename %s to %s", pRecord->szName, szTyped);
        AfxMessageBox(szMessage, MB_OK | MB_ICONHAND);
        return;
    }

    // Enter on an unchanged label (or the focus leaving it) renames nothing and says nothing.
    if (lstrcmpW(szOldPath, szNewPath) == 0)
        return;
    if (ops.RenameFile(szOldPath, szNewPath) != 0)
        return;  // it has shown its message; the label goes back

    // The row keeps its place and takes the new name.
    EndFileOperation(nullptr, FALSE);
    if (!SetRecordName(pRecord, ops.GetNamePart(szNewPath))) {
        // No memory for the new name: the row must not go on naming a file that is gone,
        // so the list is read again, and shows the new name from the disk.
        FillList();
        return;
    }
    *pResult = 1;
}

void CFolderView::OnFileDelete()
{
    LPITEMIDLIST pidlRecycled = nullptr;
    if (SHGetSpecialFolderLocation(GetSafeHwnd(), CSIDL_BITBUCKET, &pidlRecycled) != NOERROR) {
        MessageBox(u"Could not locate recycle bin!", u"Folvane", MB_OK);
        return;
    }
    // Only asked for: deleting is final and nothing is moved there.
    SHFree(pidlRecycled);

    if (!m_pBrowserView)
        return;
    CFileOps ops;
    ops.RecordChange(m_frame.pLastChange);
    CFileList fileList;
    AddSelectedPaths(&fileList);

    ops.DeleteFiles(&fileList, TRUE);

    // Whatever the answer and whatever went: the panes show the disk as it is now.
    EndFileOperation();
}

void CFolderView::EndFileOperation(HTREEITEM hFolder, BOOL bRefill)
{
    if (m_pBrowserView)
        m_pBrowserView->RefreshFolder(hFolder);
    if (bRefill)
        FillList();
}

void CFolderView::OnEditSelectAll()
{
    SetFocus();
    CListCtrl& list = GetListCtrl();
    for (int i = list.GetItemCount() - 1; i >= 0; --i)
        list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

void CFolderView::OnEditInvertSelection()
{
    SetFocus();
    CListCtrl& list = GetListCtrl();
    for (int i = list.GetItemCount() - 1; i >= 0; --i) {
        const UINT nState = list.GetItemState(i, LVIS_SELECTED);
        list.SetItemState(i, (nState & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    }
}
