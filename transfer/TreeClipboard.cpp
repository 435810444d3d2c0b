// The tree pane's Cut and Copy: the selected folder goes on the clipboard as the one item,
// with its parent as the folder that held it. The list pane puts it there.
#include "fileops/FileList.h"
#include "list/FolderView.h"
#include "tree/BrowserView.h"

void CBrowserView::OnEditCopy()
{
    CutOrCopy(FALSE);
}

void CBrowserView::OnEditCut()
{
    CutOrCopy(TRUE);
}

void CBrowserView::CutOrCopy(BOOL bCut)
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetNextItem(nullptr, TVGN_CARET);
    HTREEITEM hParent = tree.GetNextItem(hItem, TVGN_PARENT);
    // The root item, the only one without a parent, stands for the root folder, which
    // cannot be moved or copied into anything: it puts nothing on the clipboard.
    if (!hItem || !hParent || !m_pFolderView)
        return;

    WCHAR szParent[MAX_PATH];
    CFileList folderList;
    if (!GetItemPath(hParent, szParent) || !folderList.AddPath(szParent))
        return;
    CFileList itemList;
    if (!itemList.AddPath(m_szPath))
        return;
    m_pFolderView->PutOnClipboard(&folderList, &itemList, bCut);
}
