// The tree's behaviour towards the user: following the selection, which makes the selected
// folder the current folder of both panes, Up, Refresh and Delete. Rename is in TreeEdit.cpp.
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "list/FolderView.h"
#include "res/resource.h"
#include "tree/BrowserView.h"
#include "tree/FolderReads.h"
#include "tree/TreeLoad.h"

BEGIN_MESSAGE_MAP(CBrowserView, CTreeView)
    ON_COMMAND(ID_GO_UP, OnGoUp)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_BEGINDRAG, OnBeginDrag)
    ON_WM_MOUSEMOVE()
    ON_COMMAND(ID_FILE_DELETE, OnFileDelete)
    ON_COMMAND(ID_VIEW_REFRESH, OnViewRefresh)
    ON_COMMAND(ID_FILE_PROPERTIES, OnFileProperties)
    ON_COMMAND(ID_FILE_RENAME, OnFileRename)
    ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndLabelEdit)
    ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, OnBeginLabelEdit)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDEDW, OnItemExpanded)
    ON_MESSAGE(WM_TREE_FOLDERSREAD, OnFoldersRead)
    ON_MESSAGE(WM_TREE_FOLDERSCHANGED, OnFoldersChanged)
    ON_MESSAGE(WM_TREE_REWATCH, OnRewatch)
    ON_WM_TIMER()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

void CBrowserView::OnGoUp()
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetNextItem(nullptr, TVGN_CARET);
    // From the root item, or with nothing selected, the parent is none: the selection goes.
    HTREEITEM hParent = tree.GetNextItem(hItem, TVGN_PARENT);
    tree.Select(hParent, TVGN_CARET);
}

void CBrowserView::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMTREEVIEWW* pNMTreeView = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    HTREEITEM hItem = pNMTreeView->itemNew.hItem;
    GetItemPath(hItem, m_szPath);
    // Selecting a linked folder is how a person walks into it: its own children load now.
    // So do those of a folder that the background load has not reached. On a remote mount
    // the folder is read again on a worker, linked or not: the UI thread asks it nothing.
    if (hItem && m_pLoad && IsRemoteItem(hItem)) {
        RequestRead(hItem, FALSE);
        IssueReads();
    } else if (hItem && !ReadUnreadItem(hItem) && IsLinkedFolder(hItem)) {
        RefreshFolder(hItem);
    }
    if (m_pFolderView)
        m_pFolderView->FillList(m_szPath);
    *pResult = 0;
}

void CBrowserView::EndFileOperation(HTREEITEM hFolder, BOOL bRefill)
{
    if (m_pFolderView)
        m_pFolderView->EndFileOperation(hFolder, bRefill);
    else
        RefreshFolder(hFolder);
}

void CBrowserView::OnViewRefresh()
{
    // The person's F5 trusts no watch: every folder is checked against the disk.
    CheckAllFolders();
    if (m_pFolderView)
        m_pFolderView->FillList(m_szPath);
}

void CBrowserView::OnFileDelete()
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetNextItem(nullptr, TVGN_CARET);
    if (!hItem)
        return;
    HTREEITEM hParent = tree.GetNextItem(hItem, TVGN_PARENT);

    // The root folder is never deleted: its item, the only one without a parent, adds
    // nothing to the list, so that nothing is asked and nothing goes.
    CFileList fileList;
    WCHAR szPath[MAX_PATH];
    if (hParent && GetItemPath(hItem, szPath))
        fileList.AddPath(szPath);

    CFileOps ops;
    ops.RecordChange(m_frame.pLastChange);
    const int nResult = ops.DeleteFiles(&fileList, TRUE);

    // Also after No; from the root item the refresh covers the whole tree. A folder that
    // could not be removed wholly stays current: the list shows what is left of it. (One
    // that went takes the selection along, and the change refills the list.)
    EndFileOperation(hParent, nResult == 0 && lstrcmpW(m_szPath, szPath) == 0);
}

void CBrowserView::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMTREEVIEWW* pNMTreeView = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    HTREEITEM hItem = pNMTreeView->itemNew.hItem;
    // Expanding is the other way into a linked folder, or into one not loaded yet.
    const BOOL bExpanded = hItem && (GetTreeCtrl().GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED);
    const BOOL bRemote = bExpanded && m_pLoad && IsRemoteItem(hItem);
    if (bExpanded && !ReadUnreadItem(hItem) && !bRemote && IsLinkedFolder(hItem))
        RefreshFolder(hItem);
    // On a remote mount the children now shown are read, to know their expand buttons.
    if (bRemote) {
        CTreeCtrl& tree = GetTreeCtrl();
        for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild; hChild = tree.GetNextSiblingItem(hChild)) {
            if (IsItemUnread(hChild))
                m_pLoad->waiting.push_back(hChild);
        }
        IssueReads();
    }
    *pResult = 0;
}
