#include "platform/afx/frame_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>

#include "platform/afx/winapp.h"

namespace {

constexpr const WCHAR* kSection = u"Window";
// Room for the tree and the four columns of the list at the handheld's widths.
constexpr int kMinWidth = 760;
constexpr int kMinHeight = 480;
// How much of a saved window must lie on a screen for it to be put back there: enough
// of its top to take hold of.
constexpr int kGripWidth = 64;
constexpr int kGripHeight = 32;
constexpr int kMissing = INT_MIN;

int Read(LPCWSTR pszEntry)
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->GetProfileInt(kSection, pszEntry, kMissing) : kMissing;
}

// The screen that holds enough of the window's top, or null.
QScreen* ScreenHolding(const QRect& frame)
{
    const QRect top(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), kGripHeight)));
    for (QScreen* pScreen : QGuiApplication::screens()) {
        const QRect on = top & pScreen->availableGeometry();
        if (on.width() >= std::min(kGripWidth, frame.width()) && on.height() >= std::min(kGripHeight, frame.height()))
            return pScreen;
    }
    return nullptr;
}

}  // namespace

void AfxPlaceFrame(QWidget* pFrame)
{
    if (pFrame == nullptr)
        return;
    const int x = Read(u"Left");
    const int y = Read(u"Top");
    const int cx = Read(u"Width");
    const int cy = Read(u"Height");
    if (x != kMissing && y != kMissing && cx > 0 && cy > 0) {
        const QRect saved(x, y, cx, cy);
        if (QScreen* pScreen = ScreenHolding(saved)) {
            const QSize room = pScreen->availableGeometry().size();
            pFrame->resize(std::min(cx, room.width()), std::min(cy, room.height()));
            pFrame->move(x, y);
            if (Read(u"Maximized") == 1)
                pFrame->setWindowState(pFrame->windowState() | Qt::WindowMaximized);
            return;
        }
    }
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr) {
        pFrame->resize(kMinWidth, kMinHeight);
        return;
    }
    const QRect room = pScreen->availableGeometry();
    const int cxFirst = std::clamp(room.width() * 2 / 3, std::min(kMinWidth, room.width()), room.width());
    const int cyFirst = std::clamp(room.height() * 2 / 3, std::min(kMinHeight, room.height()), room.height());
    pFrame->resize(cxFirst, cyFirst);
    pFrame->move(room.left() + (room.width() - cxFirst) / 2, room.top() + (room.height() - cyFirst) / 2);
}

void AfxSaveFramePlacement(const QWidget* pFrame)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || pFrame == nullptr)
        return;
    const bool bMaximized = pFrame->isMaximized();
    // A maximized window keeps the place it goes back to.
    const QRect normal = bMaximized ? pFrame->normalGeometry() : QRect(pFrame->pos(), pFrame->size());
    if (normal.isValid()) {
        pApp->WriteProfileInt(kSection, u"Left", normal.x());
        pApp->WriteProfileInt(kSection, u"Top", normal.y());
        pApp->WriteProfileInt(kSection, u"Width", normal.width());
        pApp->WriteProfileInt(kSection, u"Height", normal.height());
    }
    pApp->WriteProfileInt(kSection, u"Maximized", bMaximized ? 1 : 0);
}
