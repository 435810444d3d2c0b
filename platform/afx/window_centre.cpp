// Without an owner the window system puts a dialog wherever it likes, often in a corner of
// the screen far from the window it belongs to: the platform places it itself.
#include "platform/afx/window_centre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"

void AfxCentreOverMainWindow(QWidget* pWindow)
{
    if (!pWindow)
        return;
    const CWinApp* pApp = AfxGetApp();
    QWidget* pMain = pApp ? WindowBridge::Widget(pApp->m_pMainWnd) : nullptr;
    if (pMain == pWindow)
        return;
    QScreen* pScreen = pMain ? pMain->screen() : QGuiApplication::primaryScreen();
    if (!pScreen)
        return;
    const QRect room = pScreen->availableGeometry();
    const QRect over = pMain && pMain->isVisible() ? pMain->frameGeometry() : room;

    QSize size = pWindow->size();
    if (!pWindow->testAttribute(Qt::WA_Resized))
        size = pWindow->sizeHint().expandedTo(pWindow->minimumSize());
    const QSize fitted = size.boundedTo(room.size());
    if (fitted != size)
        pWindow->resize(fitted);
    // The frame the window system adds is not known before the window shows: it is
    // allowed for as the main window's own.
    const QSize frame = pMain && pMain->isVisible() ? pMain->frameGeometry().size() - pMain->size() : QSize(0, 0);
    const int cx = fitted.width() + frame.width();
    const int cy = fitted.height() + frame.height();
    const int x = std::clamp(over.center().x() - cx / 2, room.left(), std::max(room.left(), room.right() + 1 - cx));
    const int y = std::clamp(over.center().y() - cy / 2, room.top(), std::max(room.top(), room.bottom() + 1 - cy));
    pWindow->move(x, y);
}
