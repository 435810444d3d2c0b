// The drag image: one image of a list, drawn by a widget of its own inside the main window
// of the window it is locked to. A top-level window of its own could not be placed on every
// desktop (Wayland places none), and the drag never leaves the main window. The widget lets
// the mouse through, so that hit tests and QApplication::widgetAt see what lies under it.
#include "platform/afx/drag_image.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/window_bridge.h"

namespace {

// See-through, so that the drop target under the image still shows.
constexpr qreal kOpacity = 0.7;

class DragOverlay : public QWidget {
public:
    DragOverlay(const QPixmap& image, QWidget* parent) : QWidget(parent), m_image(image)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        resize(image.deviceIndependentSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setOpacity(kOpacity);
        painter.drawPixmap(0, 0, m_image);
    }

private:
    QPixmap m_image;
};

struct DragState {
    bool bRunning = false;
    QPixmap image;
    QPoint hotspot;
    bool bVisible = false;   // shown by DragEnter or DragShowNolock
    QPointer<QWidget> lock;  // the lock window's widget; null: the screen, or none
    QPoint pointer;          // in the lock's client coordinates (screen ones without a lock)
    QPointer<DragOverlay> overlay;
};

DragState& TheDrag()
{
    static DragState state;
    return state;
}

// Brings the overlay in line with the drag after every call.
void Place()
{
    DragState& s = TheDrag();
    QWidget* lock = s.lock;
    if (!s.bRunning || !s.bVisible || !lock || !lock->isVisible()) {
        if (s.overlay)
            s.overlay->hide();
        return;
    }
    QWidget* top = lock->window();
    if (!s.overlay)
        s.overlay = new DragOverlay(s.image, top);
    else if (s.overlay->parentWidget() != top)
        s.overlay->setParent(top);
    s.overlay->move(lock->mapTo(top, s.pointer - s.hotspot));
    // Above the panes, and above whatever was made in the window since.
    s.overlay->raise();
    s.overlay->show();
}

}  // namespace

BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot)
{
    DragState& s = TheDrag();
    const QPixmap* pImage = himlTrack ? himlTrack->Image(iTrack) : nullptr;
    if (s.bRunning || !pImage || pImage->isNull() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    s.bRunning = true;
    s.image = *pImage;
    s.hotspot = QPoint(dxHotspot, dyHotspot);
    s.bVisible = false;
    s.lock = nullptr;
    s.pointer = QPoint();
    return TRUE;
}

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y)
{
    DragState& s = TheDrag();
    if (!s.bRunning)
        return FALSE;
    QWidget* lock = nullptr;
    if (hwndLock) {
        lock = WindowBridge::Widget(CWnd::FromHandle(hwndLock));
        if (!lock)
            return FALSE;
    }
    s.lock = lock;
    s.pointer = QPoint(x, y);
    s.bVisible = true;
    Place();
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    DragState& s = TheDrag();
    if (!s.bRunning)
        return FALSE;
    s.pointer = QPoint(x, y);
    Place();
    return TRUE;
}

BOOL ImageList_DragLeave(HWND /*hwndLock*/)
{
    DragState& s = TheDrag();
    if (!s.bRunning)
        return FALSE;
    s.bVisible = false;
    s.lock = nullptr;
    Place();
    return TRUE;
}

void ImageList_EndDrag()
{
    DragState& s = TheDrag();
    // The overlay never takes an event, so it may go at once.
    delete s.overlay.data();
    s = DragState();
}

BOOL ImageList_DragShowNolock(BOOL fShow)
{
    DragState& s = TheDrag();
    if (!s.bRunning)
        return FALSE;
    s.bVisible = fShow != FALSE;
    Place();
    return TRUE;
}

DragImageInfo AfxGetDragImageInfo()
{
    const DragState& s = TheDrag();
    DragImageInfo info{FALSE, FALSE, POINT{0, 0}};
    if (!s.bRunning)
        return info;
    info.bRunning = TRUE;
    info.bShown = s.overlay && s.overlay->isVisible();
    QPoint corner = s.pointer - s.hotspot;
    if (info.bShown)
        corner = s.overlay->mapToGlobal(QPoint(0, 0));
    else if (s.lock)
        corner = s.lock->mapToGlobal(corner);
    info.ptCorner = POINT{corner.x(), corner.y()};
    return info;
}
