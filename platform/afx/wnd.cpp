// CWnd over one QWidget. The widget's events become window messages through the window's
// map; destroying a window takes its child windows down with it.
#include "platform/afx/wnd.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "platform/afx/framewnd.h"
#include "platform/afx/posted_message.h"
#include "platform/afx/presenter.h"
#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"
#include "platform/afx/window_registry.h"
#include "platform/win32/text.h"

namespace {

// Three views of the same windows: byWidget answers events, live checks a pointer without reading
// it, and ordered keeps the creation order. Add and Remove must change them together, or a lookup
// could return a window that IsLive denies.
struct Registry {
    QHash<const QObject*, CWnd*> byWidget;
    QSet<const CWnd*> live;
    std::vector<std::pair<QWidget*, CWnd*>> ordered;
};

// Built on first use, so a call made during static initialization of another source file still
// finds a constructed registry.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

CWnd* g_pCapture = nullptr;
// Windows now inside DestroyWindow. A WM_DESTROY handler that calls DestroyWindow again finds its
// window here and gets TRUE at once, instead of recursing.
QSet<const CWnd*> g_destroying;

// Turns the events of a window's own widget into its messages: closing, and the mouse on
// the widget itself (the controls forward their viewports' mouse events themselves).
class WindowEventHook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        CWnd* pWnd = afx_registry::WindowOf(watched);
        if (!pWnd)
            return false;
        switch (event->type()) {
        case QEvent::Close:
            // The window's own handling decides whether it goes; Qt never closes it.
            event->ignore();
            // The handler may destroy the window in this call, so pWnd is not touched afterwards.
            // Returning true keeps the close event from the widget's own handling.
            pWnd->SendMessage(WM_CLOSE);
            return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            WindowBridge::DeliverMouse(pWnd, static_cast<QMouseEvent*>(event), static_cast<QWidget*>(watched));
            // The window has had its message, but the widget still needs the event for its own
            // behaviour, so it is passed on.
            return false;
        default:
            return false;
        }
    }
};

WindowEventHook* Hook()
{
    // The hook belongs to the application object and is deleted with it. The QPointer then turns
    // null, and a later application gets a new hook rather than a dangling one.
    static QPointer<WindowEventHook> hook;
    if (!hook)
        hook = new WindowEventHook(QCoreApplication::instance());
    return hook;
}

QString ToQString(LPCWSTR psz)
{
    return psz ? QString::fromUtf16(psz) : QString();
}

// The windows to take down before pWnd: those it created and those whose widget lies
// inside its widget.
std::vector<CWnd*> ChildWindows(const CWnd* pWnd)
{
    // The list is a copy, so callers may destroy windows while walking it. Destroying one entry
    // can take a later one along, which is why they ask IsLive before each step.
    std::vector<CWnd*> children;
    const QWidget* widget = WindowBridge::Widget(pWnd);
    for (CWnd* pOther : afx_registry::Windows()) {
        if (pOther == pWnd)
            continue;
        bool bChild = pOther->GetParent() == pWnd;
        if (!bChild && widget) {
            const QWidget* parent = WindowBridge::Widget(pOther)->parentWidget();
            // Plain widgets such as a viewport are skipped up to the nearest one that carries a
            // window. A window nested two levels down therefore stops at the window between and is
            // left to that one's own teardown.
            while (parent && !afx_registry::WindowOf(parent))
                parent = parent->parentWidget();
            bChild = parent == widget;
        }
        if (bChild)
            children.push_back(pOther);
    }
    return children;
}

// Whether widget, inside a window's widget, stands for a child window of its own on the
// device. Every control is a scroll area: of it, only the viewport and the scroll bars are
// the control's window; anything else in it (the column header) and anything on the
// viewport (a label's edit field) is a window of its own.
bool IsChildWindow(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent)) {
        // Qt puts each scroll bar into a small container widget, and that container is the area's
        // direct child. Hence the comparison with the bars' parents and not with the bars
        // themselves.
        return widget != area->viewport() && widget != area->verticalScrollBar()->parentWidget() &&
               widget != area->horizontalScrollBar()->parentWidget();
    }
    const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

}  // namespace

namespace afx_registry {

void Add(QWidget* widget, CWnd* pWnd)
{
    Registry& r = TheRegistry();
    r.byWidget.insert(widget, pWnd);
    r.live.insert(pWnd);
    r.ordered.emplace_back(widget, pWnd);
}

void Remove(const QWidget* widget)
{
    Registry& r = TheRegistry();
    // The widget serves purely as a key here and is not read, so the destroyed handler can pass
    // one that is already being torn down. An unknown widget, or a second removal, yields null and
    // changes nothing.
    CWnd* pWnd = r.byWidget.take(widget);
    if (!pWnd)
        return;
    r.live.remove(pWnd);
    std::erase_if(r.ordered, [&](const auto& entry) { return entry.first == widget; });
}

CWnd* WindowOf(const QObject* object)
{
    return object ? TheRegistry().byWidget.value(object, nullptr) : nullptr;
}

bool IsLive(const CWnd* pWnd)
{
    // Compares the address without reading the window, so it can be asked about a pointer whose
    // window may already be gone.
    return pWnd && TheRegistry().live.contains(pWnd);
}

std::vector<CWnd*> Windows()
{
    // A snapshot: handlers run by the caller may create or destroy windows without upsetting its
    // loop.
    std::vector<CWnd*> windows;
    for (const auto& entry : TheRegistry().ordered)
        windows.push_back(entry.second);
    return windows;
}

}  // namespace afx_registry

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(nullptr), m_pWidget(nullptr), m_pParent(nullptr), m_nID(0), m_dwStyle(0), m_dwExStyle(0) {}

CWnd::~CWnd()
{
    if (g_pCapture == this)
        g_pCapture = nullptr;
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pMainWnd == this)
        pApp->m_pMainWnd = nullptr;
    QWidget* widget = WindowBridge::Widget(this);
    if (!widget)
        return;
    // Still standing: the windows inside go properly first; this one's own handlers
    // are gone with its derived parts, so its widget just goes.
    for (CWnd* pChild : ChildWindows(this)) {
        if (afx_registry::IsLive(pChild))  // an earlier one may have taken it along
            pChild->DestroyWindow();
    }
    // Unregistering comes before the delete: the destroyed handler set up in Create then finds no
    // window for the widget and does not send WM_DESTROY to a half-destroyed object.
    afx_registry::Remove(widget);
    m_pWidget = nullptr;
    m_hWnd = nullptr;
    if (QCoreApplication::instance())
        delete widget;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    // A handle is the window's own address, as Create stores it. The registry decides whether it
    // still means anything, so a null or stale handle gives null.
    CWnd* pWnd = reinterpret_cast<CWnd*>(hWnd);
    return afx_registry::IsLive(pWnd) ? pWnd : nullptr;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    // A window that already has a widget cannot be created again, and widgets need a full
    // QApplication, not just a QCoreApplication.
    if (m_pWidget || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    CREATESTRUCTW cs{};
    cs.lpCreateParams = pContext;
    cs.hwndParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    cs.x = rect.left;
    cs.y = rect.top;
    // The rectangle's right and bottom edges are exclusive: (10, 20, 110, 70) gives a size of 100
    // by 50.
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = 0;
    // Asked before any member is set, so a refusal leaves the object as it was and Create can be
    // tried again.
    if (!AdjustStyle(cs))
        return FALSE;

    // Parent, id and styles are in place before CreateWidget and WM_CREATE, whose code may ask for
    // them. The styles come from the record, not from the argument, so that changes made by
    // AdjustStyle count.
    m_pParent = pParentWnd;
    m_nID = nID;
    m_dwStyle = static_cast<DWORD>(cs.style);
    m_dwExStyle = cs.dwExStyle;
    QWidget* widget = static_cast<QWidget*>(CreateWidget(cs, pParentWnd));
    if (!widget) {
        m_pParent = nullptr;
        m_nID = 0;
        return FALSE;
    }
    m_pWidget = widget;
    m_hWnd = reinterpret_cast<HWND>(this);
    // Registered before WM_CREATE is sent, so that its handler can already create children, look
    // them up and use this window's handle.
    afx_registry::Add(widget, this);
    widget->installEventFilter(Hook());
    // A widget that Qt deletes behind the window's back (with a parent widget that was not
    // a window's, say) still leaves the window consistent.
    QObject::connect(widget, &QObject::destroyed, Hook(), [](QObject* object) {
        // DestroyWindow and the destructor unregister first, so on those paths nothing is found
        // here. What remains is a widget deleted by Qt itself.
        CWnd* pWnd = afx_registry::WindowOf(object);
        if (!pWnd)
            return;
        afx_registry::Remove(static_cast<QWidget*>(object));
        if (g_pCapture == pWnd)
            g_pCapture = nullptr;
        // Cleared before WM_DESTROY, so that handlers asking for the widget get null instead of
        // one in the middle of its destruction. The handle stays until they have run.
        pWnd->m_pWidget = nullptr;
        pWnd->WindowProc(WM_DESTROY, 0, 0);
        pWnd->OnWidgetDestroyed();
        pWnd->m_hWnd = nullptr;
    });

    if (lpszWindowName)
        widget->setWindowTitle(ToQString(lpszWindowName));
    // An empty or inverted rectangle leaves the size and position to Qt.
    if (cs.cx > 0 && cs.cy > 0)
        widget->setGeometry(cs.x, cs.y, cs.cx, cs.cy);

    // A result of -1 refuses the creation. The window is fully registered by now, so it goes
    // through DestroyWindow, and parent and id are reset afterwards.
    if (WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        m_pParent = nullptr;
        m_nID = 0;
        return FALSE;
    }
    if (!m_pWidget)
        return FALSE;  // WM_CREATE destroyed the window itself
    // Qt shows a child together with its parent unless the child was hidden explicitly. Without
    // the hide, a child created without WS_VISIBLE would appear as soon as its parent does.
    if (m_dwStyle & WS_VISIBLE)
        widget->show();
    else if (!widget->isWindow())
        widget->hide();
    return TRUE;
}

BOOL CWnd::AdjustStyle(CREATESTRUCTW& cs)
{
    (void)cs;
    return TRUE;
}

BOOL CWnd::FilterMessage(MSG* pMsg)
{
    (void)pMsg;
    return FALSE;
}

BOOL CWnd::DestroyWindow()
{
    QWidget* widget = WindowBridge::Widget(this);
    if (!widget)
        return FALSE;
    if (g_destroying.contains(this))
        return TRUE;
    g_destroying.insert(this);
    // As the device does it: the window hears WM_DESTROY first, then its children go.
    WindowProc(WM_DESTROY, 0, 0);
    // Collected after WM_DESTROY has run, so children that the handler destroyed itself are no
    // longer in the list.
    for (CWnd* pChild : ChildWindows(this)) {
        if (afx_registry::IsLive(pChild))  // an earlier one may have taken it along
            pChild->DestroyWindow();
    }
    if (g_pCapture == this)
        ReleaseCapture();
    // Called while m_pWidget is still set, so an override can still reach the widget to let go of
    // it.
    OnWidgetDestroyed();
    // From here on the registry no longer knows the widget. Its deferred deletion later finds no
    // window in the destroyed handler, and WM_DESTROY is not sent a second time.
    afx_registry::Remove(widget);
    widget->removeEventFilter(Hook());
    m_pWidget = nullptr;
    m_hWnd = nullptr;
    g_destroying.remove(this);
    // Deferred: the window is often destroyed from inside an event of one of its own
    // widgets (the close button, a menu item), which must not vanish under Qt's feet.
    widget->hide();
    widget->deleteLater();

    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pMainWnd == this) {
        // What the main window saved on its way out reaches the file now, in one write.
        pApp->FlushProfile();
        QCoreApplication::quit();
    }
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::SendNotify(NMHDR* pNotify)
{
    if (!pNotify)
        return 0;
    // Goes by the sender named in the header, which must be filled in by the caller, unlike in
    // WindowBridge::Notify. A null or dead handle skips the reflection, and so does this window
    // itself, which would otherwise see the notification twice.
    CWnd* pControl = FromHandle(pNotify->hwndFrom);
    if (pControl && pControl != this) {
        LRESULT result = 0;
        const AfxCall call = {WM_NOTIFY,
                              pNotify->code,
                              static_cast<UINT>(pNotify->idFrom),
                              static_cast<WPARAM>(pNotify->idFrom),
                              reinterpret_cast<LPARAM>(pNotify),
                              pNotify,
                              &result};
        if (pControl->DispatchToMap(call))
            return result;
    }
    return WindowProc(WM_NOTIFY, static_cast<WPARAM>(pNotify->idFrom), reinterpret_cast<LPARAM>(pNotify));
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        // The command id is the low word, its code the high word; commands route.
        const UINT nID = static_cast<UINT>(wParam & 0xFFFF);
        // For example, wParam 0x00010064 is id 0x64 with code 1.
        const int nCode = static_cast<int>((wParam >> 16) & 0xFFFF);
        if (RouteCommand(nID, nCode, nullptr, nullptr))
            return 0;
        return DefWindowProc(message, wParam, lParam);
    }
    LRESULT result = 0;
    // A handler's answer comes back through the result pointer, and DispatchToMap's own return
    // value says whether an entry took the message. A handler that returns 0 thus still keeps the
    // default handling from running.
    AfxCall call = {message, 0, 0, wParam, lParam, nullptr, &result};
    if (message == WM_NOTIFY) {
        call.pNotify = reinterpret_cast<NMHDR*>(lParam);
        if (!call.pNotify)
            return 0;
        // Code and id are copied out of the header because a map entry for a notification is
        // chosen by them, not by the message alone.
        call.nCode = call.pNotify->code;
        call.nID = static_cast<UINT>(call.pNotify->idFrom);
    }
    if (DispatchToMap(call))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // A dialog's close button cancels it, as its Cancel command; any other window goes.
        if (auto* dialog = qobject_cast<QDialog*>(WindowBridge::Widget(this))) {
            // A dialog with its own Cancel handler decides for itself whether to close; reject
            // runs when no handler took the command.
            if (!RouteCommand(static_cast<UINT>(IDCANCEL), 0, nullptr, nullptr))
                dialog->reject();
        } else {
            OnClose();
        }
        return 0;
    case WM_SETREDRAW:
        SetRedraw(wParam != 0);
        return 0;
    case WM_CONTEXTMENU:
        // A child window without a menu of its own leaves it to its parent.
        if (m_pParent)
            return m_pParent->SendMessage(message, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

void* CWnd::CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd)
{
    (void)cs;
    QWidget* parent = WindowBridge::Widget(pParentWnd);
    // A parent without a widget fails the creation; otherwise the child would turn into a separate
    // top-level window.
    if (pParentWnd && !parent)
        return nullptr;
    return new QWidget(parent);
}

void CWnd::OnWidgetDestroyed() {}

void CWnd::OnStyleChanged(DWORD dwOldStyle, DWORD dwNewStyle)
{
    (void)dwOldStyle;
    (void)dwNewStyle;
}

int CWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    (void)lpCreateStruct;
    return 0;
}

void CWnd::OnClose()
{
    DestroyWindow();
}

void CWnd::OnDestroy() {}

void CWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    (void)nFlags;
    (void)point;
}

void CWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    (void)nFlags;
    (void)point;
}

DWORD CWnd::GetStyle() const
{
    return m_dwStyle;
}

DWORD CWnd::GetExStyle() const
{
    return m_dwExStyle;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    (void)nFlags;
    const DWORD dwOld = m_dwStyle;
    // Removal comes first, so a bit named in both arguments ends up set: style 6 with 2 removed
    // and 1 added becomes 5.
    const DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    if (dwNew == dwOld)
        return FALSE;
    m_dwStyle = dwNew;
    // The exclusive or leaves the bits that changed, so the widget is shown or hidden only when
    // WS_VISIBLE itself flipped.
    if (QWidget* widget = WindowBridge::Widget(this); widget && ((dwOld ^ dwNew) & WS_VISIBLE))
        widget->setVisible((dwNew & WS_VISIBLE) != 0);
    OnStyleChanged(dwOld, dwNew);
    return TRUE;
}

CFrameWnd* CWnd::GetParentFrame() const
{
    // The search begins at the parent, so a frame asked for its parent frame does not get itself.
    for (CWnd* pWnd = m_pParent; pWnd; pWnd = pWnd->m_pParent) {
        if (pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(pWnd);
    }
    return nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    for (CWnd* pWnd : afx_registry::Windows()) {
        // Looks at direct children, and with duplicate ids the oldest wins. The cast lets a
        // negative id such as -1 match its stored unsigned form.
        if (pWnd->m_pParent == this && pWnd->m_nID == static_cast<UINT>(nID))
            return pWnd;
    }
    return nullptr;
}

void CWnd::SetWindowText(LPCWSTR lpszString)
{
    if (QWidget* widget = WindowBridge::Widget(this))
        widget->setWindowTitle(ToQString(lpszString));
}

int CWnd::GetWindowText(LPWSTR lpszString, int nMaxCount) const
{
    if (!lpszString || nMaxCount <= 0)
        return 0;
    // Ended at once, so a window without a widget leaves an empty string and not the buffer's old
    // contents.
    lpszString[0] = 0;
    const QWidget* widget = WindowBridge::Widget(this);
    if (!widget)
        return 0;
    const QString title = widget->windowTitle();
    if (!CopyText(lpszString, static_cast<std::size_t>(nMaxCount), reinterpret_cast<LPCWSTR>(title.utf16())))
        return 0;
    return static_cast<int>(title.size());
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    QWidget* widget = WindowBridge::Widget(this);
    if (!widget)
        return FALSE;
    // Read before the change, since the caller is told the earlier state. The style bit is then
    // kept in step with the widget for GetStyle.
    const BOOL bWasVisible = widget->isVisible();
    if (nCmdShow == SW_HIDE) {
        widget->hide();
        m_dwStyle &= ~WS_VISIBLE;
    } else {
        widget->show();
        m_dwStyle |= WS_VISIBLE;
    }
    return bWasVisible;
}

void CWnd::UpdateWindow()
{
    if (QWidget* widget = WindowBridge::Widget(this); widget && widget->isVisible())
        widget->repaint();
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    QWidget* widget = WindowBridge::Widget(this);
    if (!widget)
        return;
    widget->setUpdatesEnabled(bRedraw != FALSE);
    if (bRedraw)
        widget->update();
}

CWnd* CWnd::SetFocus()
{
    CWnd* pPrevious = GetFocus();
    if (QWidget* widget = WindowBridge::Widget(this))
        widget->setFocus(Qt::OtherFocusReason);
    return pPrevious;
}

CWnd* CWnd::GetFocus()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        // No active window (offscreen, or another program in front): the focus that the
        // main window will have again.
        const QWidget* window = QApplication::activeWindow();
        if (!window && AfxGetApp())
            window = WindowBridge::Widget(AfxGetApp()->m_pMainWnd);
        // Qt remembers the focus widget of an inactive window, so the answer survives a switch to
        // another program.
        if (window)
            focus = window->focusWidget();
    }
    return WindowBridge::Window(focus);
}

BOOL CWnd::IsWindowVisible() const
{
    const QWidget* widget = WindowBridge::Widget(this);
    return widget && widget->isVisible();
}

void CWnd::GetClientRect(RECT* lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    if (const QWidget* widget = WindowBridge::Widget(this))
        *lpRect = RECT{0, 0, widget->width(), widget->height()};
}

void CWnd::GetWindowRect(RECT* lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    const QWidget* widget = WindowBridge::Widget(this);
    if (!widget)
        return;
    // A top-level window counts its title bar and borders; a child has none and is mapped to the
    // screen. Right and bottom are computed because QRect::right() is one less: left 10 and width
    // 100 must give 110, not 109.
    QRect r = widget->isWindow() ? widget->frameGeometry() : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    QWidget* widget = WindowBridge::Widget(this);
    if (!widget)
        return;
    widget->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
    if (bRepaint)
        widget->update();
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    QWidget* widget = WindowBridge::Widget(this);
    if (!widget)
        return;
    const CWnd* pOwner = pAlternateOwner ? pAlternateOwner : m_pParent;
    const QWidget* owner = WindowBridge::Widget(pOwner);
    QRect area;
    // A hidden owner gives no useful place, so the screen's free area is used. A visible one
    // stands for its whole top-level window, even when it is a child itself.
    if (owner && owner->isVisible()) {
        const QWidget* ownerWindow = owner->window();
        area = ownerWindow->frameGeometry();
    } else {
        const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    const QSize size = widget->isWindow() ? widget->frameGeometry().size() : widget->size();
    // In an area of 1000 by 800 at the origin the centre is (499, 399), so a window of 200 by 100
    // goes to (399, 349). A child's position counts from its parent, hence the conversion that
    // follows.
    QPoint topLeft = area.center() - QPoint(size.width() / 2, size.height() / 2);
    if (!widget->isWindow() && widget->parentWidget())
        topLeft = widget->parentWidget()->mapFromGlobal(topLeft);
    widget->move(topLeft);
}

void CWnd::ClientToScreen(POINT* lpPoint) const
{
    const QWidget* widget = WindowBridge::Widget(this);
    if (!lpPoint || !widget)
        return;
    const QPoint p = widget->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{p.x(), p.y()};
}

void CWnd::ScreenToClient(POINT* lpPoint) const
{
    const QWidget* widget = WindowBridge::Widget(this);
    if (!lpPoint || !widget)
        return;
    const QPoint p = widget->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{p.x(), p.y()};
}

CWnd* CWnd::SetCapture()
{
    CWnd* pPrevious = g_pCapture;
    QWidget* widget = WindowBridge::Widget(this);
    if (!widget)
        return pPrevious;
    if (pPrevious && pPrevious != this) {
        // The old holder's grab is released before the new one starts, so Qt and g_pCapture agree
        // on one holder.
        if (QWidget* previous = WindowBridge::Widget(pPrevious))
            previous->releaseMouse();
    }
    widget->grabMouse();
    g_pCapture = this;
    return pPrevious;
}

void CWnd::ReleaseCapture()
{
    if (!g_pCapture)
        return;
    if (QWidget* widget = WindowBridge::Widget(g_pCapture))
        widget->releaseMouse();
    g_pCapture = nullptr;
}

CWnd* CWnd::GetCapture()
{
    return g_pCapture;
}

CWnd* CWnd::WindowFromPoint(POINT point)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // The drag image lets the mouse through, and so widgetAt looks through it as well.
    const QPoint at(point.x, point.y);
    const QWidget* hit = QApplication::widgetAt(at);
    if (!hit) {
        // The window system may name a window of Qt's own that holds no widget, such as the
        // image of a drag out on the desktop, which follows the pointer: what lies below it.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && !top->isMinimized() && top->geometry().contains(at)) {
                hit = top->childAt(top->mapFromGlobal(at));
                if (!hit)
                    hit = top;
                if (top->isActiveWindow())
                    break;
            }
        }
    }
    CWnd* pWnd = WindowBridge::Window(hit);
    const QWidget* widget = WindowBridge::Widget(pWnd);
    for (const QWidget* w = hit; w && w != widget; w = w->parentWidget()) {
        if (IsChildWindow(w))
            return nullptr;
    }
    return pWnd;
}

int CWnd::MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType)
{
    if (!lpszCaption) {
        const CWinApp* pApp = AfxGetApp();
        lpszCaption = pApp && pApp->m_pszAppName ? pApp->m_pszAppName : u"";
    }
    // Lives until the function returns, so it spans the whole time the box is up.
    AfxModalScope modal;
    return AfxGetPresenter().ShowMessageBox(lpszText ? lpszText : u"", lpszCaption, nType);
}

HWND GetActiveWindow()
{
    CWnd* pWnd = WindowBridge::Window(QApplication::activeWindow());
    return pWnd ? pWnd->GetSafeHwnd() : nullptr;
}
