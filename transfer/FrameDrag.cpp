// The main frame's side of a drag: from the start in a pane to the release it holds the
// mouse capture, moves the drag image with the pointer, has the pane under the pointer
// show its drop target, and hands the drop to the pane under the pointer at the release.
// A drag that leaves the window becomes the desktop's, which any program may take; while
// it or another program's drag is over the window, the panes show and take its drop as
// they do their own.
#include "app/MainFrame.h"
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "list/FolderView.h"
#include "platform/afx/posted_message.h"
#include "platform/win32/text.h"
#include "transfer/ClipboardBlock.h"
#include "transfer/DragFrame.h"
#include "transfer/ForeignFiles.h"
#include "tree/BrowserView.h"

namespace {

HWND LockWindow(const CWnd* pView)
{
    return pView ? pView->GetSafeHwnd() : nullptr;
}

// Ctrl copies and anything else moves, as within the window. A program that lets its files
// be copied only has them copied; one that lets them be moved only, with Ctrl held, not at all.
DROPEFFECT ChooseEffect(DWORD dwKeyState, DROPEFFECT dwAllowed)
{
    if (dwKeyState & MK_CONTROL)
        return (dwAllowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (dwAllowed & DROPEFFECT_MOVE)
        return DROPEFFECT_MOVE;
    return dwAllowed & DROPEFFECT_COPY;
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
    if (m_pDragImage && !m_bDesktopDrag) {
        RECT rcClient{};
        GetClientRect(&rcClient);
        if (!CRect(rcClient).PtInRect(point)) {
            StartDesktopDrag();
            CFrameWnd::OnMouseMove(nFlags, point);
            return;
        }
    }
    if (m_pDragImage && !m_bDesktopDrag) {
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
            RemovePaneHighlight();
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

        EndDrag();
    }
    CFrameWnd::OnLButtonUp(nFlags, point);
}

void CMainFrame::EndDrag()
{
    // Held until the transfer and its messages are over.
    ReleaseCapture();
    delete m_pDragImage;
    m_pDragImage = nullptr;
    m_pDragView = nullptr;
    // Left over when nothing was dropped.
    delete m_pDragList;
    m_pDragList = nullptr;
}

void CMainFrame::StartDesktopDrag()
{
    // What the desktop is given is what Copy would put on the clipboard. With nothing to
    // give (every dragged entry gone), the drag stays the window's.
    WCHAR szFolder[MAX_PATH];
    if (!m_pDragList || m_pDragList->m_nCount == 0 || !m_pDragList->GetPath(0, szFolder))
        return;
    CFileOps ops;
    ops.StripName(szFolder);
    CFileList folderList;
    if (!folderList.AddPath(szFolder[0] ? szFolder : u"\\"))
        return;
    HLOCAL hBlock = MakeClipboardBlock(&folderList, m_pDragList, FALSE);
    if (!hBlock)
        return;

    // Outside the window the desktop draws the image; the panes show no target.
    ImageList_DragLeave(LockWindow(m_pDragView));
    LeaveDesktopDrag();
    // The desktop's drag holds the pointer from here to the release.
    ReleaseCapture();
    m_bDesktopDrag = TRUE;
    m_pOwnDropPane = nullptr;
    AfxDoDragDrop(this, hBlock, m_pDragImage, POINT{16, 16}, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    LocalFree(hBlock);
    m_bDesktopDrag = FALSE;
    ImageList_EndDrag();

    // Released over the window, the drop is the pane's, as it is at a release there. What
    // another program did with the files, the watches show as any outside change.
    CWnd* pPane = m_pOwnDropPane;
    m_pOwnDropPane = nullptr;
    if (pPane == m_pFolderView)
        m_pFolderView->DropFiles(m_nOwnDropFlags);
    else if (pPane == m_pBrowserView)
        m_pBrowserView->DropFiles(m_nOwnDropFlags);
    EndDrag();
}

DROPEFFECT CMainFrame::TrackDesktopDrag(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    const BOOL bOwn = pDataObject->IsFromThisProgram();
    // Another program's drag while ours runs inside the window, or one without files, has
    // nowhere to go.
    if (!bOwn && (m_pDragImage || !pDataObject->HasFiles()))
        return DROPEFFECT_NONE;
    CPoint pt = point;
    ClientToScreen(&pt);
    CWnd* pWnd = CWnd::WindowFromPoint(pt);
    CWnd* pPane = nullptr;
    if (pWnd && (pWnd == m_pBrowserView || pWnd == m_pFolderView)) {
        pPane = pWnd;
        pPane->ScreenToClient(&pt);
        if (pPane == m_pBrowserView)
            m_pBrowserView->TrackDropTarget(pt);
        else
            m_pFolderView->TrackDropTarget(pt);
    }
    if (pPane != m_pDragView) {
        RemovePaneHighlight();
        m_pDragView = pPane;
    }
    WCHAR szFolder[MAX_PATH];
    const BOOL bTarget = (pPane == m_pBrowserView && m_pBrowserView->GetDropFolder(szFolder)) ||
                         (pPane == m_pFolderView && m_pFolderView->GetDropFolder(szFolder));
    return bTarget ? ChooseEffect(dwKeyState, pDataObject->GetSourceEffects()) : DROPEFFECT_NONE;
}

void CMainFrame::LeaveDesktopDrag()
{
    RemovePaneHighlight();
    m_pDragView = nullptr;
}

void CMainFrame::RemovePaneHighlight()
{
    if (m_pDragView == m_pBrowserView)
        m_pBrowserView->RemoveDropHighlight();
    else if (m_pDragView == m_pFolderView)
        m_pFolderView->RemoveDropHighlight();
}

DROPEFFECT CMainFrame::DropFromDesktop(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    const DROPEFFECT effect = TrackDesktopDrag(pDataObject, dwKeyState, point);
    CWnd* pPane = effect != DROPEFFECT_NONE ? m_pDragView : nullptr;
    if (pDataObject->IsFromThisProgram()) {
        // Our own drag, back over the window: the pane drops it on its target once the
        // desktop's drag has ended, as at a release inside the window.
        m_pOwnDropPane = pPane;
        m_nOwnDropFlags = effect == DROPEFFECT_COPY ? MK_CONTROL : 0;
        if (!pPane)
            LeaveDesktopDrag();
        return effect;
    }

    WCHAR szFolder[MAX_PATH];
    const BOOL bTarget = (pPane == m_pBrowserView && m_pBrowserView->GetDropFolder(szFolder)) ||
                         (pPane == m_pFolderView && m_pFolderView->GetDropFolder(szFolder));
    LeaveDesktopDrag();
    // One drop at a time: the next waits until the last has been carried over.
    if (!bTarget || m_hForeignBlock || !m_foreignLeftOut.empty())
        return DROPEFFECT_NONE;
    std::vector<ForeignItem> leftOut;
    HLOCAL hBlock = pDataObject->GetFileBlock(&leftOut);
    if (!hBlock && leftOut.empty())
        return DROPEFFECT_NONE;
    m_hForeignBlock = hBlock;
    m_foreignLeftOut = std::move(leftOut);
    CopyText(m_szForeignFolder, szFolder);
    m_nForeignFlags = effect == DROPEFFECT_COPY ? MK_CONTROL : 0;
    // The other program hears of the drop at once and is not kept waiting on the work.
    if (!PostMessage(GetSafeHwnd(), WM_FRAME_FOREIGNDROP, 0, 0)) {
        LocalFree(m_hForeignBlock);
        m_hForeignBlock = nullptr;
        m_foreignLeftOut.clear();
        return DROPEFFECT_NONE;
    }
    return hBlock ? effect : DROPEFFECT_NONE;
}

LRESULT CMainFrame::OnForeignDrop(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    // Taken out first: another drop may come while this one's boxes and work are up.
    HLOCAL hBlock = m_hForeignBlock;
    m_hForeignBlock = nullptr;
    std::vector<ForeignItem> leftOut;
    leftOut.swap(m_foreignLeftOut);
    WCHAR szFolder[MAX_PATH];
    CopyText(szFolder, m_szForeignFolder);
    const UINT nFlags = m_nForeignFlags;

    ReportLeftOut(leftOut);
    if (!hBlock)
        return 0;
    const BYTE* pItems = nullptr;
    int cbItems = 0;
    BOOL bCut = FALSE;
    if (FindClipboardItems(hBlock, LocalSize(hBlock), &pItems, &cbItems, &bCut)) {
        CFileList fileList(pItems, cbItems);
        CFileOps ops;
        // Undo takes back another program's files dropped here as it does our own drop.
        ops.RecordChange(&m_lastChange);
        if (nFlags & MK_CONTROL)
            ops.CopyFiles(&fileList, szFolder);
        else
            ops.MoveFiles(&fileList, szFolder);
    }
    LocalFree(hBlock);
    if (m_pFolderView)
        m_pFolderView->EndFileOperation();
    return 0;
}

DROPEFFECT CFrameDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    (void)pWnd;
    return m_pFrame ? m_pFrame->TrackDesktopDrag(pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

void CFrameDropTarget::OnDragLeave(CWnd* pWnd)
{
    (void)pWnd;
    if (m_pFrame)
        m_pFrame->LeaveDesktopDrag();
}

DROPEFFECT CFrameDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    (void)pWnd;
    return m_pFrame ? m_pFrame->DropFromDesktop(pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}
