// Renaming a folder by editing its label in place. The edited item is the caret item,
// whose path is m_szPath; the folders below it need no refresh afterwards, since their
// paths are built from the labels.
#include "fileops/FileOps.h"
#include "list/FolderView.h"
#include "platform/afx/posted_message.h"
#include "platform/afx/winapp.h"
#include "platform/win32/text.h"
#include "tree/BrowserView.h"
#include "tree/FolderReads.h"

void CBrowserView::OnFileRename()
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetNextItem(nullptr, TVGN_CARET);
    if (hItem)
        tree.EditLabel(hItem);
}

void CBrowserView::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    m_frame.SetLabelEditing(TRUE);
    // Every item may be edited; the file system refuses to rename the root itself.
    *pResult = 0;
}

void CBrowserView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMTVDISPINFOW* pDispInfo = reinterpret_cast<const NMTVDISPINFOW*>(pNMHDR);
    *pResult = 0;
    m_frame.SetLabelEditing(FALSE);

    LPCWSTR pszText = pDispInfo->item.pszText;
    if (!pszText)
        return;  // cancelled

    // The old name is the text after the last "\", empty for the root itself.
    std::size_t nLast = 0;
    for (std::size_t i = 0; m_szPath[i]; ++i) {
        if (m_szPath[i] == u'\\')
            nLast = i;
    }
    LPCWSTR pszOldName = m_szPath + nLast + 1;
    if (lstrcmpW(pszText, pszOldName) == 0)
        return;

    WCHAR szNewPath[MAX_PATH];
    BOOL bNameOK = CopyText(szNewPath, m_szPath);
    if (bNameOK)
        szNewPath[nLast + 1] = 0;
    // A "\" in the typed name would make the rename a move into another folder, and a
    // path that does not fit would be cut: both are refused as the rename refuses.
    for (LPCWSTR p = pszText; *p && bNameOK; ++p) {
        if (*p == u'\\')
            bNameOK = FALSE;
    }
    if (bNameOK)
        bNameOK = AppendText(szNewPath, pszText);
    if (!bNameOK) {
        WCHAR szMessage[2 * MAX_PATH + 32];
        FormatText(szMessage, u"Cannot rename %s to %s", pszOldName, pszText);
        AfxMessageBox(szMessage, MB_OK | MB_ICONHAND);
        return;
    }

    CFileOps ops;
    ops.RecordChange(m_frame.pLastChange);
    if (ops.RenameFile(m_szPath, szNewPath) != 0)
        return;  // it has shown its message; the old label comes back
    CopyText(m_szPath, szNewPath);
    *pResult = TRUE;
    // Once the item carries its new label.
    PostMessage(GetSafeHwnd(), WM_TREE_REWATCH, 0, reinterpret_cast<LPARAM>(pDispInfo->item.hItem));

    // The list's own record of its folder follows, as after a selection change, so that a
    // later refill of the list from it still finds the folder.
    if (m_pFolderView)
        m_pFolderView->FillList(m_szPath);
}
