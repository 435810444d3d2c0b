// The main frame's side of a drag: from the start in a pane to the release it holds the
// mouse capture, moves the drag image with the pointer, has the pane under the pointer
// show its drop target, and hands the drop to the pane under the pointer at the release.
#include "app/MainFrame.h"
#include "fileops/FileList.h"
#include "list/FolderView.h"
#include "transfer/DragFrame.h"
#include "tree/BrowserView.h"

namespace {

HWND LockWindow(const CWnd* pView)
{
    return pView ? pView->GetSafeHwnd() : nullptr;
}

}  // namespace

void StartFrameDrag(const CFrameLinks& frame, CWnd* pPane, CImageList* pDragImage, POINT pt)
{
    ImageList_DragShowNolock(TRUE);
    ImageList_BeginDrag(pDragImage->GetSafeHandle(), 0, 16, 16);
    ImageList_DragEnter(pPane->GetSafeHwnd(), pt.x, pt.y);
    *frame.ppDragView = pPane;
    *frame.ppDragImage = pDragImage;
    frame.pDragFrame->SetCapture();
}

void CMainFrame::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pDragImage) {
        CPoint pt = point;
        ClientToScreen(&pt);
        // A pane's own child window, such as the list's header, is no pane.
        CWnd* pWnd = CWnd::WindowFromPoint(pt);
        CWnd* pPane = nullptr;
        if (pWnd && (pWnd == m_pBrowserView || pWnd == m_pFolderView)) {
            pPane = pWnd;
            pPane->ScreenToClient(&pt);
            // The image stays out of the control's way while it repaints its highlight.
            ImageList_DragLeave(LockWindow(m_pDragView));
            if (pPane == m_pBrowserView)
                m_pBrowserView->TrackDropTarget(pt);
            else
                m_pFolderView->TrackDropTarget(pt);
            ImageList_DragEnter(LockWindow(m_pDragView), pt.x, pt.y);
        }

        if (pPane == m_pDragView) {
            ImageList_DragMove(pt.x, pt.y);
        } else {
            ImageList_DragLeave(LockWindow(m_pDragView));
            if (m_pDragView == m_pBrowserView)
                m_pBrowserView->RemoveDropHighlight();
            else if (m_pDragView == m_pFolderView)
                m_pFolderView->RemoveDropHighlight();
            ImageList_DragEnter(LockWindow(pPane), pt.x, pt.y);
            m_pDragView = pPane;
        }
    }
    CFrameWnd::OnMouseMove(nFlags, point);
}

void CMainFrame::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_pDragImage) {
        ImageList_DragLeave(LockWindow(m_pDragView));
        ImageList_EndDrag();

        // The panes drop on the targets they remember; nothing is hit-tested here.
        CPoint pt = point;
        ClientToScreen(&pt);
        CWnd* pWnd = CWnd::WindowFromPoint(pt);
        if (pWnd && pWnd == m_pFolderView)
            m_pFolderView->DropFiles(nFlags);
        else if (pWnd && pWnd == m_pBrowserView)
            m_pBrowserView->DropFiles(nFlags);

        // Held until the transfer and its messages are over.
        ReleaseCapture();
        delete m_pDragImage;
        m_pDragImage = nullptr;
        m_pDragView = nullptr;
        // Left over when nothing was dropped.
        delete m_pDragList;
        m_pDragList = nullptr;
    }
    CFrameWnd::OnLButtonUp(nFlags, point);
}
