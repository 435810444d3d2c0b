// Inside the platform only: how a framework window and its widget find each other, and how
// the widgets' events reach the windows' maps.
#pragma once

#include <QWidget>

#include "platform/afx/wnd.h"

class QKeyEvent;
class QMouseEvent;

class WindowBridge {
public:
    static QWidget* Widget(const CWnd* pWnd) { return pWnd ? static_cast<QWidget*>(pWnd->m_pWidget) : nullptr; }
    // The window whose widget is `widget` or its nearest ancestor; null for none.
    static CWnd* Window(const QWidget* widget);
    // A mouse event on `source` (the window's widget or one inside it, such as an item
    // view's viewport) as WM_MOUSEMOVE or WM_LBUTTONUP, in the window's client coordinates.
    static void DeliverMouse(CWnd* pWnd, QMouseEvent* event, QWidget* source);
    // WM_CONTEXTMENU to the window: at a point of the screen, or, for none, as the
    // keyboard asks for it.
    static void DeliverContextMenu(CWnd* pWnd, const QPoint* pScreen);
    // The keys that ask for a context menu: the Menu key and Shift+F10.
    static bool IsContextMenuKey(const QKeyEvent* event);
    // A notification of a control's window: first to the window's own map (reflected),
    // then to its parent's. Returns the handler's result (0 when none took it).
    static LRESULT Notify(CWnd* pControl, NMHDR* pNotify);
};
