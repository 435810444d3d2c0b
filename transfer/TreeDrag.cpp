// Drag and drop in the tree pane: a folder dragged out of the tree, and folders of the
// tree as drop targets. The main frame follows the pointer between the start and the drop.
#include <new>

#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "list/FolderView.h"
#include "transfer/DragFrame.h"
#include "tree/BrowserView.h"

void CBrowserView::OnMouseMove(UINT nFlags, CPoint point)
{
    (void)nFlags;
    // The drag image first shows where the tree last saw the pointer.
    m_ptMouse = point;
}

void CBrowserView::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMTREEVIEWW* pNMTreeView = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    *pResult = 0;
    CTreeCtrl& tree = GetTreeCtrl();
    m_hDragItem = pNMTreeView->itemNew.hItem;
    // The root folder cannot be moved or copied anywhere.
    if (!m_hDragItem || m_hDragItem == tree.GetRootItem())
        return;
    if (!m_frame.pDragFrame || !m_ppDragList || m_frame.IsDragging())
        return;

    // Without an image there is no drag: nothing would show what is being carried.
    CImageList* pDragImage = tree.CreateDragImage(m_hDragItem);
    CFileList* pDragList = pDragImage ? new (std::nothrow) CFileList : nullptr;
    if (!pDragList) {
        delete pDragImage;
        return;
    }
    WCHAR szPath[MAX_PATH];
    if (GetItemPath(m_hDragItem, szPath))
        pDragList->AddPath(szPath);
    delete *m_ppDragList;
    *m_ppDragList = pDragList;

    m_hDropItem = nullptr;
    if (m_pFolderView)
        m_pFolderView->m_nDropItem = -1;

    StartFrameDrag(m_frame, this, pDragImage, m_ptMouse);
}

void CBrowserView::TrackDropTarget(CPoint point)
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.HitTest(point);
    if (hItem) {
        if (hItem != m_hDropItem) {
            tree.SelectDropTarget(hItem);
            m_hDropItem = hItem;
        }
        return;
    }
    // Over no item the tree shows no target, and a release there drops nothing: the drop
    // goes only where the highlight shows it.
    tree.SelectDropTarget(tree.GetNextItem(nullptr, TVGN_CARET));
    m_hDropItem = nullptr;
}

void CBrowserView::RemoveDropHighlight()
{
    CTreeCtrl& tree = GetTreeCtrl();
    tree.SelectDropTarget(tree.GetNextItem(nullptr, TVGN_CARET));
    // Coming back onto the same item highlights it again.
    m_hDropItem = nullptr;
}

BOOL CBrowserView::GetDropFolder(WCHAR* pszFolder)
{
    return m_hDropItem && GetItemPath(m_hDropItem, pszFolder);
}

void CBrowserView::DropFiles(UINT nFlags)
{
    CTreeCtrl& tree = GetTreeCtrl();
    CFileList* pDragList = m_ppDragList ? *m_ppDragList : nullptr;
    WCHAR szFolder[MAX_PATH];
    if (pDragList && GetDropFolder(szFolder)) {
        CFileOps ops;
        ops.RecordChange(m_frame.pLastChange);
        if (nFlags & MK_CONTROL)
            ops.CopyFiles(pDragList, szFolder);
        else
            ops.MoveFiles(pDragList, szFolder);
        // The whole tree, and the list from the current folder.
        EndFileOperation(nullptr, TRUE);
    }
    m_hDropItem = nullptr;
    m_hDragItem = nullptr;
    tree.SelectDropTarget(nullptr);
    if (m_ppDragList) {
        delete *m_ppDragList;
        *m_ppDragList = nullptr;
    }
}
