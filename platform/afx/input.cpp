// Keyboard state, cursors, and the key filter that hands every key press inside the main
// window to its FilterMessage before any widget sees it, so that the frame's accelerators
// (and nothing of Qt's own) decide what a key does.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "platform/afx/app_main.h"
#include "platform/afx/input_state.h"
#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"

namespace {

// Holds a value only while a ScopedInputModifiers is alive; empty means that GetKeyState asks Qt
// for the live keyboard.
std::optional<Qt::KeyboardModifiers> g_eventModifiers;

// Letters, digits and F1 to F12 are mapped by their distance from the first of their range, so
// Key_C gives 'A' + 2, which is 'C'. The rest go through the table, where both Enter keys become
// one code and Backtab becomes Tab, leaving Shift to tell them apart. 0 means no code, and the
// filter then leaves the key to Qt.
WORD VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<WORD>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<WORD>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    default:
        return 0;
    }
}

class KeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* target = static_cast<QWidget*>(watched);

        // A key that a widget ignores travels on to its parents through the application's
        // filters again; it is offered to the window once, at the widget it was aimed at.
        const bool bPropagating = event == m_pLastEvent && key->timestamp() == m_lastTimestamp && m_lastTarget &&
                                  target != m_lastTarget && target->isAncestorOf(m_lastTarget);
        // Stored only after the comparison above and before the first return below, so that at
        // each further parent the event is compared with the widget it has just left.
        m_pLastEvent = event;
        m_lastTimestamp = key->timestamp();
        m_lastTarget = target;
        if (bPropagating)
            return false;

        CWinApp* pApp = AfxGetApp();
        CWnd* pMainWnd = pApp ? pApp->m_pMainWnd : nullptr;
        const QWidget* mainWidget = WindowBridge::Widget(pMainWnd);
        // Keys for other top-level windows, such as dialogs, stay with Qt: isAncestorOf holds only
        // within one window.
        if (!mainWidget || (target != mainWidget && !mainWidget->isAncestorOf(target)))
            return false;
        const WORD vk = VirtualKeyOf(*key);
        if (vk == 0)
            return false;

        // A widget without a CWnd of its own reports the main window's handle instead.
        const CWnd* pOwner = WindowBridge::Window(target);
        // The low 16 bits carry the repeat count, bit 29 says Alt is down and bit 30 that the key
        // was held already. An auto-repeated key with Alt and a count of 1 gives 0x60000001.
        LPARAM lParam = static_cast<LPARAM>(key->count() > 0 ? key->count() & 0xFFFF : 1);
        if (key->modifiers() & Qt::AltModifier)
            lParam |= LPARAM(1) << 29;
        if (key->isAutoRepeat())
            lParam |= LPARAM(1) << 30;
        const QPoint cursor = QCursor::pos();
        MSG msg = {pOwner ? pOwner->GetSafeHwnd() : pMainWnd->GetSafeHwnd(),
                   WM_KEYDOWN,
                   vk,
                   lParam,
                   static_cast<DWORD>(key->timestamp()),
                   POINT{cursor.x(), cursor.y()}};
        // Must live across the FilterMessage call: handlers run from there ask GetKeyState, and
        // should see the modifiers of this event rather than those held by now.
        const ScopedInputModifiers modifiers(key->modifiers());
        if (!pMainWnd->FilterMessage(&msg))
            return false;
        // Returning true ends delivery here, so the widget does not act on a key that the window
        // has used.
        event->accept();
        return true;
    }

private:
    const QEvent* m_pLastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
    // Turns null when the widget is deleted, which keeps the ancestor test off a dead pointer.
    QPointer<QWidget> m_lastTarget;
};

// True while the override cursor pushed by SetCursor is in force.
bool g_bWaitCursor = false;

}  // namespace

// Scopes may nest, so the outer value is kept. The flag tells an outer scope with no modifiers
// from no outer scope at all; only in the latter case may GetKeyState return to the live keyboard.
ScopedInputModifiers::ScopedInputModifiers(Qt::KeyboardModifiers modifiers)
    : m_bHadPrevious(g_eventModifiers.has_value()),
      m_previous(g_eventModifiers.value_or(Qt::NoModifier))
{
    g_eventModifiers = modifiers;
}

ScopedInputModifiers::~ScopedInputModifiers()
{
    if (m_bHadPrevious)
        g_eventModifiers = m_previous;
    else
        g_eventModifiers.reset();
}

void AfxInstallKeyFilter()
{
    // The application owns the filter. The pointer turns null when the application goes, so a
    // later one gets a filter of its own, while a repeated call installs nothing.
    static QPointer<KeyFilter> filter;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new KeyFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

short GetKeyState(int nVirtKey)
{
    Qt::KeyboardModifier modifier;
    switch (nVirtKey) {
    case VK_CONTROL:
        modifier = Qt::ControlModifier;
        break;
    case VK_SHIFT:
        modifier = Qt::ShiftModifier;
        break;
    case VK_MENU:
        modifier = Qt::AltModifier;
        break;
    default:
        return 0;
    }
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (g_eventModifiers)
        modifiers = *g_eventModifiers;
    else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        modifiers = QGuiApplication::queryKeyboardModifiers();
    // Only the high bit is reported, which makes the result negative while the key is down; the
    // low toggle bit stays 0.
    return (modifiers & modifier) ? static_cast<short>(-0x8000) : static_cast<short>(0);
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    (void)hInstance;
    // The name pointer itself serves as the handle, so SetCursor can compare handles and nothing
    // has to be freed.
    if (lpCursorName == IDC_ARROW || lpCursorName == IDC_WAIT)
        return reinterpret_cast<HCURSOR>(const_cast<WCHAR*>(lpCursorName));
    return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR hPrevious = LoadCursorW(nullptr, g_bWaitCursor ? IDC_WAIT : IDC_ARROW);
    // Any handle other than the wait cursor, null included, counts as the arrow.
    const bool bWait = hCursor == LoadCursorW(nullptr, IDC_WAIT);
    if (bWait == g_bWaitCursor || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return hPrevious;
    // One override at most: the wait cursor is on or off, however often it is asked for.
    if (bWait)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    g_bWaitCursor = bWait;
    return hPrevious;
}
