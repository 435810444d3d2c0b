// Drag and drop in the list pane: the selected rows dragged out of the list, and every row
// as a drop target (a file row too: the transfer then reports each entry). The main frame
// follows the pointer between the start and the drop.
#include <new>

#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "list/FolderView.h"
#include "transfer/DragFrame.h"
#include "tree/BrowserView.h"

void CFolderView::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pNMListView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    if (!m_frame.pDragFrame || !m_ppDragList || !m_pBrowserView || m_frame.IsDragging())
        return;
    CListCtrl& list = GetListCtrl();
    m_nDragItem = pNMListView->iItem;
    m_nDropItem = -1;
    m_pBrowserView->m_hDropItem = nullptr;

    // Without an image there is no drag: nothing would show what is being carried.
    POINT ptImage = {0, 0};
    CImageList* pDragImage = list.CreateDragImage(m_nDragItem, &ptImage);
    CFileList* pDragList = pDragImage ? new (std::nothrow) CFileList : nullptr;
    if (!pDragList) {
        delete pDragImage;
        return;
    }
    AddSelectedPaths(pDragList);
    delete *m_ppDragList;
    *m_ppDragList = pDragList;

    StartFrameDrag(m_frame, this, pDragImage, ptImage);
}

void CFolderView::TrackDropTarget(CPoint point)
{
    CListCtrl& list = GetListCtrl();
    const int nItem = list.HitTest(point);
    // The same row still highlighted: nothing to do. A refill takes the highlight away with
    // the rows and may leave the same index under the pointer, which is highlighted again.
    if (nItem == m_nDropItem && (nItem < 0 || (list.GetItemState(nItem, LVIS_DROPHILITED) & LVIS_DROPHILITED)))
        return;
    if (m_nDropItem >= 0) {
        list.SetItemState(m_nDropItem, 0, LVIS_DROPHILITED);
        list.Update(m_nDropItem);
    }
    m_nDropItem = nItem;
    if (m_nDropItem >= 0) {
        list.SetItemState(m_nDropItem, LVIS_DROPHILITED, LVIS_DROPHILITED);
        list.Update(m_nDropItem);
    }
}

void CFolderView::RemoveDropHighlight()
{
    CListCtrl& list = GetListCtrl();
    if (m_nDropItem >= 0) {
        list.SetItemState(m_nDropItem, 0, LVIS_DROPHILITED);
        list.Update(m_nDropItem);
    }
    // Coming back onto the same row highlights it again.
    m_nDropItem = -1;
}

BOOL CFolderView::GetDropFolder(WCHAR* pszFolder)
{
    if (m_nDropItem < 0 || !m_pBrowserView)
        return FALSE;
    const ListItemData* pRecord = GetItemRecord(m_nDropItem);
    CFileOps ops;
    return pRecord && ops.BuildPath(pszFolder, m_pBrowserView->m_szPath, pRecord->szName) != nullptr;
}

void CFolderView::DropFiles(UINT nFlags)
{
    // Below the last row, or with no row highlighted: nothing moves and nothing is refreshed.
    if (m_nDropItem < 0 || !m_pBrowserView)
        return;
    CFileList* pDragList = m_ppDragList ? *m_ppDragList : nullptr;
    CFileOps ops;
    ops.RecordChange(m_frame.pLastChange);
    WCHAR szFolder[MAX_PATH];
    if (pDragList && GetDropFolder(szFolder)) {
        if (nFlags & MK_CONTROL)
            ops.CopyFiles(pDragList, szFolder);
        else
            ops.MoveFiles(pDragList, szFolder);
    }
    m_nDropItem = -1;
    if (m_ppDragList) {
        delete *m_ppDragList;
        *m_ppDragList = nullptr;
    }
    // The refill takes every row away, and the highlight with them.
    EndFileOperation();
}
