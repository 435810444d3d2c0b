#include "app/MainFrame.h"

#include "fileops/FileList.h"
#include "list/FolderView.h"
#include "platform/afx/imagelist.h"
#include "platform/afx/winapp.h"
#include "res/resource.h"
#include "tree/BrowserView.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(WM_FRAME_FOREIGNDROP, OnForeignDrop)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_WM_CLOSE()
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

namespace {

// The command bar's buttons after the menu; images are cells of bitmap 128.
const TBBUTTON s_tbButtons[] = {
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {0, 0}, 0, 0},
    {0, ID_GO_UP, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {0, 0}, 0, -1},
    {1, ID_EDIT_CUT, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
    {2, ID_EDIT_COPY, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
    {3, ID_EDIT_PASTE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {0, 0}, 0, -1},
    {4, ID_EDIT_UNDO, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {0, 0}, 0, -1},
    {5, ID_FILE_DELETE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
    {6, ID_FILE_PROPERTIES, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {0, 0}, 0, 0},
};
constexpr int kButtonCount = static_cast<int>(sizeof s_tbButtons / sizeof s_tbButtons[0]);
constexpr int kButtonImages = 7;
constexpr DWORD kAdornments = 0x0B;
constexpr int kDefaultTreeWidth = 125;

}  // namespace

CMainFrame::CMainFrame()
    : m_pActivePane(nullptr),
      m_pBrowserView(nullptr),
      m_pFolderView(nullptr),
      m_context(),
      m_wndSplitter(),
      m_bLabelEditing(FALSE),
      m_pDragList(nullptr),
      m_pDragView(nullptr),
      m_pDragImage(nullptr),
      m_lastChange(),
      m_dropTarget(),
      m_bDesktopDrag(FALSE),
      m_pOwnDropPane(nullptr),
      m_nOwnDropFlags(0),
      m_hForeignBlock(nullptr),
      m_szForeignFolder(),
      m_nForeignFlags(0),
      m_foreignLeftOut()
{
    m_dropTarget.m_pFrame = this;
    m_context.m_pCurrentFrame = this;
    m_bAutoMenuEnable = FALSE;
    // Whether the window came into being is for start-up to see: GetSafeHwnd stays null.
    LoadFrame(IDR_MAINFRAME, FWS_ADDTOTITLE, nullptr, &m_context);
}

CMainFrame::~CMainFrame()
{
    // Only a drag cut short by the window's end leaves these behind.
    delete m_pDragList;
    delete m_pDragImage;
    m_dropTarget.Revoke();
    LocalFree(m_hForeignBlock);
}

BOOL CMainFrame::AdjustStyle(CREATESTRUCTW& cs)
{
    // Never a popup, and visible from creation on.
    DWORD dwStyle = static_cast<DWORD>(cs.style) & 0x7FFFFFFF;
    dwStyle |= WS_VISIBLE;
    cs.style = static_cast<LONG>(dwStyle);
    return CFrameWnd::AdjustStyle(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CCommandBar* pCommandBar = GetCommandBar();
    if (!pCommandBar || !pCommandBar->InsertButtons(kButtonCount, s_tbButtons, IDR_MAINFRAME, kButtonImages))
        return -1;
    if (!pCommandBar->AddAdornments(kAdornments))
        return -1;
    return 0;
}

BOOL CMainFrame::CreatePanes(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    (void)lpcs;
    if (!pContext)
        return FALSE;
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;

    // A width that no window can have is not a setting: the first start's width instead.
    int cxTree = AfxGetApp()->GetProfileInt(u"Splitter", u"Column0", kDefaultTreeWidth);
    if (cxTree < 0)
        cxTree = kDefaultTreeWidth;

    // Each pane records itself as the last view; cleared first, so that a pane that did not
    // is never taken for the one before it.
    pContext->m_pLastView = nullptr;
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CBrowserView), CSize(cxTree, 0), pContext))
        return FALSE;
    m_pBrowserView = static_cast<CBrowserView*>(pContext->m_pLastView);

    pContext->m_pLastView = nullptr;
    // The last column takes what room is left, whatever it asks for.
    if (!m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CFolderView), CSize(1000, 0), pContext))
        return FALSE;
    m_pFolderView = static_cast<CFolderView*>(pContext->m_pLastView);
    if (!m_pBrowserView || !m_pFolderView)
        return FALSE;

    m_pActivePane = m_pBrowserView;
    m_pBrowserView->m_pFolderView = m_pFolderView;
    m_pFolderView->m_pBrowserView = m_pBrowserView;
    // What the panes take from the frame, so that neither needs to know it.
    const CFrameLinks links = {this, &m_pDragView, &m_pDragImage, &m_bLabelEditing, &m_lastChange};
    m_lastChange.SetNotify(&CMainFrame::OnUndoChanged, this);
    m_pBrowserView->m_ppDragList = &m_pDragList;
    m_pBrowserView->m_frame = links;
    m_pFolderView->m_ppDragList = &m_pDragList;
    m_pFolderView->m_frame = links;
    // Drags of other programs, and ours once it has left the window, arrive here.
    m_dropTarget.Register(this);
    // The names a screen reader gives the panes.
    m_pBrowserView->SetWindowText(u"Folders");
    m_pFolderView->SetWindowText(u"Contents");
    return TRUE;
}

BOOL CMainFrame::FilterMessage(MSG* pMsg)
{
    // While a label is edited, Enter, Delete, F2, Ctrl+C and Tab belong to the edit field.
    if (m_bLabelEditing)
        return FALSE;
    return CFrameWnd::FilterMessage(pMsg);
}

BOOL CMainFrame::RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pBrowserView && m_pFolderView) {
        // No active pane (the focus is on the command bar, say): the last one still counts.
        CWnd* pPane = m_wndSplitter.GetActivePane();
        if (pPane && pPane != m_pActivePane)
            m_pActivePane = pPane;

        if (m_pActivePane->RouteCommand(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        CWnd* pOtherPane = m_pActivePane == m_pBrowserView ? static_cast<CWnd*>(m_pFolderView)
                                                           : static_cast<CWnd*>(m_pBrowserView);
        if (pOtherPane->RouteCommand(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    return CFrameWnd::RouteCommand(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::OnClose()
{
    if (m_pFolderView)
        m_pFolderView->SaveSettings();
    if (m_pBrowserView) {
        int cxCur = 0;
        int cxMin = 0;
        m_wndSplitter.GetColumnInfo(0, cxCur, cxMin);
        AfxGetApp()->WriteProfileInt(u"Splitter", u"Column0", cxCur);
    }
    CFrameWnd::OnClose();
}

void CMainFrame::OnEditUndo()
{
    // Nothing recorded, or nothing of it still as the change left it: as ever, no undo.
    const CLastChange::UndoResult nResult = m_lastChange.Undo();
    if (nResult == CLastChange::kNothingToUndo) {
        AfxMessageBox(u"Sorry, Undo not yet available", MB_OK | MB_ICONHAND, 0);
        return;
    }
    // Both panes show the disk as it is now, as after the change itself.
    if (nResult == CLastChange::kUndone && m_pFolderView)
        m_pFolderView->EndFileOperation();
}

void CMainFrame::OnUndoChanged(void* pContext, BOOL bCanUndo)
{
    // The resource greys the item; it is usable while there is a change to take back.
    auto* pFrame = static_cast<CMainFrame*>(pContext);
    if (CMenu* pMenu = pFrame->GetMenu())
        pMenu->EnableMenuItem(ID_EDIT_UNDO, MF_BYCOMMAND | (bCanUndo ? MF_ENABLED : MF_GRAYED));
}
