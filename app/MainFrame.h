// CMainFrame: the only top-level window. It holds the command bar and the splitter with
// the tree pane and the list pane, routes every command to the pane the user is working
// in first, and keeps what the panes share: label editing and the state of a drag.
#pragma once

#include "app/PaneSplitter.h"
#include "fileops/LastChange.h"
#include "platform/afx/framewnd.h"

class CBrowserView;
class CFolderView;
class CFileList;
class CImageList;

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

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Following a drag and dropping it (transfer/FrameDrag.cpp).
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnEditUndo();
    void OnClose();
    static void OnUndoChanged(void* pContext, BOOL bCanUndo);

    DECLARE_MESSAGE_MAP()
};
