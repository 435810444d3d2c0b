// CMainFrame: the only top-level window. It holds the command bar and the splitter with
// the tree pane and the list pane, routes every command to the pane the user is working
// in first, and keeps what the panes share: label editing and the state of a drag.
#pragma once

#include "app/PaneSplitter.h"
#include <vector>

#include "fileops/LastChange.h"
#include "platform/afx/desktop_drag.h"
#include "platform/afx/framewnd.h"

class CBrowserView;
class CFolderView;
class CFileList;
class CImageList;
class CMainFrame;

// Another program's files were dropped on the frame and wait to be carried over.
constexpr UINT WM_FRAME_FOREIGNDROP = WM_APP + 32;

// Hears of every drag over the frame, from this program or another, and hands it to the
// frame (transfer/FrameDrag.cpp).
class CFrameDropTarget : public COleDropTarget {
public:
    CMainFrame* m_pFrame = nullptr;

    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;
    DROPEFFECT OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
};

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL AdjustStyle(CREATESTRUCTW& cs) override;
    BOOL FilterMessage(MSG* pMsg) override;
    BOOL CreatePanes(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    CWnd* m_pActivePane;           // the pane that last held the focus
    CBrowserView* m_pBrowserView;  // the tree pane, left
    CFolderView* m_pFolderView;    // the list pane, right
    CCreateContext m_context;
    CPaneSplitter m_wndSplitter;
    BOOL m_bLabelEditing;      // a label is being edited in place: no accelerators
    CFileList* m_pDragList;    // owned while a drag runs
    CWnd* m_pDragView;         // the pane under the pointer during a drag
    CImageList* m_pDragImage;  // not null exactly while a drag runs
    CLastChange m_lastChange;  // what Undo takes back: the panes' last change

    // Drags beyond the window (transfer/FrameDrag.cpp).
    CFrameDropTarget m_dropTarget;
    BOOL m_bDesktopDrag;                        // our drag has left the window and is the desktop's
    CWnd* m_pOwnDropPane;                       // where our drag, back in the window, was dropped; null for none
    UINT m_nOwnDropFlags;                       // the key flags of that drop
    HLOCAL m_hForeignBlock;                     // another program's files dropped here, until they are carried over
    WCHAR m_szForeignFolder[MAX_PATH];          // the folder they go to
    UINT m_nForeignFlags;                       // the key flags of their drop
    std::vector<ForeignItem> m_foreignLeftOut;  // what of them the device cannot take

    DROPEFFECT TrackDesktopDrag(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    void LeaveDesktopDrag();
    // The drop highlight of the pane the drag is over, taken away; the pane stays its own.
    void RemovePaneHighlight();
    DROPEFFECT DropFromDesktop(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Following a drag and dropping it (transfer/FrameDrag.cpp).
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void StartDesktopDrag();
    void EndDrag();
    LRESULT OnForeignDrop(WPARAM wParam, LPARAM lParam);
    void OnEditUndo();
    void OnClose();
    static void OnUndoChanged(void* pContext, BOOL bCanUndo);

    DECLARE_MESSAGE_MAP()
};
