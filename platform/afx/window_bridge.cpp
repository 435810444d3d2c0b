// How widgets find their windows, and how the controls' mouse events and notifications
// reach the windows' maps.
#include "platform/afx/window_bridge.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/afx/input_state.h"
#include "platform/afx/window_registry.h"

CWnd* WindowBridge::Window(const QWidget* widget)
{
    // The search starts at the widget itself, so a control's own widget and a viewport inside it
    // both resolve to the control. A null widget skips the loop and gives null.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (CWnd* pWnd = afx_registry::WindowOf(w))
            return pWnd;
    }
    return nullptr;
}

void WindowBridge::DeliverMouse(CWnd* pWnd, QMouseEvent* event, QWidget* source)
{
    QWidget* widget = Widget(pWnd);
    if (!widget || !event)
        return;
    // Presses, double clicks and releases of other buttons leave here without a message.
    UINT message = 0;
    if (event->type() == QEvent::MouseMove)
        message = WM_MOUSEMOVE;
    else if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton)
        message = WM_LBUTTONUP;
    else
        return;

    // The state after the event, as the device reports it: a release no longer holds its
    // button.
    UINT nFlags = 0;
    if (event->buttons() & Qt::LeftButton)
        nFlags |= MK_LBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        nFlags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        nFlags |= MK_CONTROL;

    const QPoint local = event->position().toPoint();
    // A position inside the window's widget is mapped through the widget tree: with a viewport at
    // (2, 20), an event at (5, 5) becomes (7, 25). mapTo needs an ancestor, so any other source
    // goes by its screen position.
    QPoint client;
    if (source && (source == widget || widget->isAncestorOf(source)))
        client = source->mapTo(widget, local);
    else
        client = widget->mapFromGlobal(event->globalPosition().toPoint());

    const ScopedInputModifiers modifiers(event->modifiers());
    pWnd->WindowProc(message, nFlags, AfxPointToLParam(client.x(), client.y()));
}

void WindowBridge::DeliverContextMenu(CWnd* pWnd, const QPoint* pScreen)
{
    if (!pWnd || !Widget(pWnd))
        return;
    const LPARAM lParam = pScreen ? AfxPointToLParam(pScreen->x(), pScreen->y()) : AfxPointToLParam(-1, -1);
    pWnd->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), lParam);
}

bool WindowBridge::IsContextMenuKey(const QKeyEvent* event)
{
    if (!event)
        return false;
    // The keypad flag says where the key sits and must not spoil the exact comparison below, by
    // which Ctrl+Shift+F10 does not count.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

LRESULT WindowBridge::Notify(CWnd* pControl, NMHDR* pNotify)
{
    if (!pControl || !pNotify)
        return 0;
    // The notification is this control's, whatever the caller left in its header.
    pNotify->hwndFrom = pControl->GetSafeHwnd();
    // Both the call below and the parent's WindowProc take the id from the header, so it is set
    // before either runs.
    pNotify->idFrom = pControl->GetDlgCtrlID();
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
    // WindowProc builds its own call from the header behind lParam, so the parent's handlers see
    // the same structure the control's map was offered.
    if (CWnd* pParent = pControl->GetParent())
        return pParent->WindowProc(WM_NOTIFY, static_cast<WPARAM>(pNotify->idFrom), reinterpret_cast<LPARAM>(pNotify));
    return 0;
}
