// Inside the platform only: a window that holds the mouse (the frame, while a drop carries
// out its transfer) would keep every click from a modal window opened meanwhile. The grab
// pauses while one of these lives, and is taken again if the window still holds the
// capture then.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/afx/window_bridge.h"
#include "platform/afx/wnd.h"

class AfxMouseGrabPause {
public:
    AfxMouseGrabPause() : m_grabber(QWidget::mouseGrabber())
    {
        if (m_grabber)
            m_grabber->releaseMouse();
    }
    ~AfxMouseGrabPause()
    {
        if (m_grabber && CWnd::GetCapture() && WindowBridge::Widget(CWnd::GetCapture()) == m_grabber)
            m_grabber->grabMouse();
    }
    AfxMouseGrabPause(const AfxMouseGrabPause&) = delete;
    AfxMouseGrabPause& operator=(const AfxMouseGrabPause&) = delete;

private:
    QPointer<QWidget> m_grabber;
};
