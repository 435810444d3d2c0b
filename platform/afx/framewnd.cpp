// CFrameWnd over a QMainWindow. The command bar is one fixed tool bar at the top, with the
// menu bar as its first item; the client is the first window made during CreatePanes.
// Keys are translated by FilterMessage against the resource's accelerator table, never
// by Qt shortcuts, so that a frame can switch them off while a label is being edited.
#include "platform/afx/framewnd.h"

#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <string>

#include "platform/afx/frame_parts.h"
#include "platform/afx/frame_placement.h"
#include "platform/afx/resources.h"
#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"
#include "platform/afx/xpm.h"

namespace {

class FrameWidget : public QMainWindow {
public:
    explicit FrameWidget(QWidget* pParent) : QMainWindow(pParent, Qt::Window) {}

protected:
    // The command bar is not a dockable tool bar: no menu to hide it.
    QMenu* createPopupMenu() override { return nullptr; }
};

// The window title: the first field of the frame's string.
std::u16string TitleOf(UINT nIDResource)
{
    LPCWSTR psz = AfxFindString(nIDResource);
    if (psz == nullptr)
        return std::u16string();
    std::u16string text(psz);
    const std::size_t newline = text.find(u'\n');
    if (newline != std::u16string::npos)
        text.resize(newline);
    return text;
}

QIcon IconOf(UINT nIDResource)
{
    QIcon icon;
    if (const IconResource* pIcon = AfxFindIcon(nIDResource)) {
        for (const char* const* ppXpm : {pIcon->ppXpm32, pIcon->ppXpm16}) {
            const QPixmap pixmap = AfxPixmapFromXpm(ppXpm);
            if (!pixmap.isNull())
                icon.addPixmap(pixmap);
        }
    }
    return icon;
}

}  // namespace

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : m_bAutoMenuEnable(TRUE), m_pActiveView(nullptr), m_nIDResource(0), m_pCreateContext(nullptr) {}

CFrameWnd::~CFrameWnd()
{
    AfxReleaseCommandBar(m_commandBar);
    AfxReleaseMenu(m_menu);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (m_hWnd != nullptr || m_pWidget != nullptr)
        return FALSE;
    m_nIDResource = nIDResource;
    m_pCreateContext = pContext;
    const std::u16string title = TitleOf(nIDResource);
    // An empty rectangle: the frame takes its own default size.
    const CRect rect(0, 0, 0, 0);
    return Create(nullptr, title.c_str(), dwDefaultStyle, rect, pParentWnd, 0, pContext);
}

void* CFrameWnd::CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd)
{
    auto* pFrame = new FrameWidget(WindowBridge::Widget(pParentWnd));
    if (cs.lpszName != nullptr)
        pFrame->setWindowTitle(QString::fromUtf16(cs.lpszName));
    const QIcon icon = IconOf(m_nIDResource);
    if (!icon.isNull())
        pFrame->setWindowIcon(icon);
    // Without a size of the creation record's, the place it had last time.
    if (cs.cx > 0 && cs.cy > 0)
        pFrame->resize(cs.cx, cs.cy);
    else
        AfxPlaceFrame(pFrame);

    auto* pBar = new QToolBar(pFrame);
    pBar->setObjectName(QStringLiteral("CommandBar"));
    pBar->setAccessibleName(QStringLiteral("Command bar"));
    pBar->setMovable(false);
    pBar->setFloatable(false);
    pBar->setIconSize(QSize(16, 16));
    pBar->toggleViewAction()->setVisible(false);
    pFrame->addToolBar(Qt::TopToolBarArea, pBar);

    auto* pMenuBar = new QMenuBar(pBar);
    pMenuBar->setNativeMenuBar(false);
    pMenuBar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    const auto sink = [this](UINT nID) { RouteCommand(nID, CN_COMMAND, nullptr, nullptr); };
    AfxBuildMenu(m_menu, pMenuBar, m_nIDResource, sink);
    pBar->addWidget(pMenuBar);
    AfxAttachCommandBar(m_commandBar, pBar, m_nIDResource, sink);
    return pFrame;
}

void CFrameWnd::OnWidgetDestroyed()
{
    AfxReleaseCommandBar(m_commandBar);
    AfxReleaseMenu(m_menu);
    m_pActiveView = nullptr;
    CWnd::OnWidgetDestroyed();
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    auto* pFrame = static_cast<QMainWindow*>(WindowBridge::Widget(this));
    if (pFrame == nullptr)
        return -1;
    const QObjectList before = pFrame->children();
    if (!CreatePanes(lpCreateStruct, m_pCreateContext))
        return -1;
    // The client area is the first window that pane creation made in the frame.
    for (QObject* pChild : pFrame->children()) {
        auto* pWidget = qobject_cast<QWidget*>(pChild);
        if (pWidget == nullptr || before.contains(pChild))
            continue;
        if (CWnd* pWnd = WindowBridge::Window(pWidget); pWnd != nullptr && WindowBridge::Widget(pWnd) == pWidget) {
            pFrame->setCentralWidget(pWidget);
            break;
        }
    }
    return 0;
}

BOOL CFrameWnd::CreatePanes(LPCREATESTRUCT /*lpcs*/, CCreateContext* /*pContext*/)
{
    return TRUE;
}

void CFrameWnd::OnClose()
{
    AfxSaveFramePlacement(WindowBridge::Widget(this));
    DestroyWindow();
}

BOOL CFrameWnd::AdjustStyle(CREATESTRUCTW& cs)
{
    return CWnd::AdjustStyle(cs);
}

BOOL CFrameWnd::FilterMessage(MSG* pMsg)
{
    if (pMsg == nullptr)
        return FALSE;
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) {
        if (const AcceleratorResource* pTable = AfxFindAccelerators(m_nIDResource)) {
            BYTE modifiers = 0;
            if (GetKeyState(VK_CONTROL) < 0)
                modifiers |= FCONTROL;
            if (GetKeyState(VK_SHIFT) < 0)
                modifiers |= FSHIFT;
            if (GetKeyState(VK_MENU) < 0)
                modifiers |= FALT;
            for (int i = 0; i < pTable->nEntries; ++i) {
                const ACCEL& accel = pTable->pEntries[i];
                // Only virtual-key entries: the system's table has no character ones.
                if ((accel.fVirt & FVIRTKEY) == 0 || accel.key != pMsg->wParam)
                    continue;
                if ((accel.fVirt & (FCONTROL | FSHIFT | FALT)) != modifiers)
                    continue;
                // Translated whether or not anyone handles it, and whatever state the
                // command's menu item is in: the menu is not the window's own.
                RouteCommand(accel.cmd, CN_COMMAND, nullptr, nullptr);
                return TRUE;
            }
        }
    }
    return CWnd::FilterMessage(pMsg);
}

BOOL CFrameWnd::RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::RouteCommand(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->RouteCommand(nID, nCode, pExtra, pHandlerInfo);
}

CMenu* CFrameWnd::GetMenu()
{
    return &m_menu;
}

CCommandBar* CFrameWnd::GetCommandBar()
{
    return &m_commandBar;
}

void CFrameWnd::SetActiveView(CView* pViewNew)
{
    m_pActiveView = pViewNew;
}

void CFrameWnd::OnHelp()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->OnHelp();
}
