/*
 * Runs the ImageList drag calls against real windows and checks where the drag image stands,
 * whether it shows and what a hit test finds below it. The fixture makes a top window, a pane
 * inside it and a list with one red image; positions are read from AfxGetDragImageInfo and colours
 * from a grab of the top window. The drag is state shared by the whole process, one at a time, so
 * a test begins its own and TearDown ends it. A drag has to begin before it can enter a window,
 * move or leave.
 */
#include "platform/afx/drag_image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/window_bridge.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

constexpr int kImageWidth = 12;
constexpr int kImageHeight = 10;
constexpr int kHotX = 3;
constexpr int kHotY = 2;

// Red must lead both other channels by more than 60, so an image blended half with white, about
// (255, 127, 127), still counts while any grey does not.
bool IsReddish(QRgb pixel)
{
    return qRed(pixel) > qGreen(pixel) + 60 && qRed(pixel) > qBlue(pixel) + 60;
}

// A window with a pane inside it, away from its corner, and a drag image of one red image.
class DragImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        ASSERT_TRUE(m_top.Create(nullptr, u"top", WS_VISIBLE, RECT{20, 20, 320, 220}, nullptr, 0));
        ASSERT_TRUE(m_pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{30, 20, 230, 170}, &m_top, 1));
        QPixmap red(kImageWidth, kImageHeight);
        red.fill(Qt::red);
        m_images.reset(ImageListData::NewList(red));
        ASSERT_NE(m_images, nullptr);
        PumpAfxEvents();
    }
    void TearDown() override
    {
        // Ends a drag that a test left running, before its lock window is destroyed and before the
        // next test tries to begin one.
        ImageList_EndDrag();
        m_top.DestroyWindow();
        PumpAfxEvents();
    }

    QWidget* Top() { return WindowBridge::Widget(&m_top); }
    QWidget* Pane() { return WindowBridge::Widget(&m_pane); }
    static QPoint Corner()
    {
        const DragImageInfo info = AfxGetDragImageInfo();
        return QPoint(info.ptCorner.x, info.ptCorner.y);
    }
    // What the window shows at a point of the screen.
    QRgb ShownAt(QPoint global)
    {
        PumpAfxEvents();
        // A grab holds the window and its children, so the image is seen here only if it is drawn
        // inside the top window.
        return Top()->grab().toImage().pixel(Top()->mapFromGlobal(global));
    }

    CWnd m_top;
    CWnd m_pane;
    std::unique_ptr<CImageList> m_images;
};

TEST_F(DragImageTest, FollowsTheLockWindowsCoordinatesAndLetsTheMouseThrough)
{
    ASSERT_TRUE(ImageList_BeginDrag(m_images->GetSafeHandle(), 0, kHotX, kHotY));
    EXPECT_FALSE(ImageList_BeginDrag(m_images->GetSafeHandle(), 0, 0, 0)) << "one drag at a time";
    EXPECT_TRUE(AfxGetDragImageInfo().bRunning);
    EXPECT_FALSE(AfxGetDragImageInfo().bShown) << "nothing shows before DragEnter";

    ASSERT_TRUE(ImageList_DragEnter(m_pane.GetSafeHwnd(), 50, 40));
    EXPECT_TRUE(AfxGetDragImageInfo().bShown);
    // The hot spot lies under the mouse: for the point (50, 40) and hot spot (3, 2) the corner is
    // (47, 38) in the pane, then mapped to the screen.
    EXPECT_EQ(Corner(), Pane()->mapToGlobal(QPoint(50 - kHotX, 40 - kHotY)));
    ASSERT_TRUE(ImageList_DragMove(120, 90));
    const QPoint corner = Pane()->mapToGlobal(QPoint(120 - kHotX, 90 - kHotY));
    EXPECT_EQ(Corner(), corner);
    EXPECT_TRUE(IsReddish(ShownAt(corner + QPoint(kImageWidth / 2, kImageHeight / 2))));
    EXPECT_FALSE(IsReddish(ShownAt(corner + QPoint(kImageWidth + 2, kImageHeight / 2))));
    // Hit tests see the pane under the image, never the image.
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{corner.x() + 2, corner.y() + 2}), &m_pane);

    // A window made later is still below the image once the image moves.
    CWnd later;
    ASSERT_TRUE(later.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &m_top, 2));
    // Without a filled background the new window would let the image be seen through it, and the
    // check would prove nothing.
    WindowBridge::Widget(&later)->setAutoFillBackground(true);
    ASSERT_TRUE(ImageList_DragMove(121, 90));
    // The move went from 120 to 121, hence the extra 1 on the old corner.
    EXPECT_TRUE(IsReddish(ShownAt(corner + QPoint(1 + kImageWidth / 2, kImageHeight / 2))));
    later.DestroyWindow();

    EXPECT_TRUE(ImageList_DragShowNolock(FALSE));
    EXPECT_FALSE(AfxGetDragImageInfo().bShown);
    EXPECT_TRUE(ImageList_DragShowNolock(TRUE));
    EXPECT_TRUE(AfxGetDragImageInfo().bShown) << "the lock is kept";
    EXPECT_EQ(Corner(), corner + QPoint(1, 0));

    EXPECT_TRUE(ImageList_DragLeave(m_pane.GetSafeHwnd()));
    EXPECT_FALSE(AfxGetDragImageInfo().bShown);
    EXPECT_TRUE(AfxGetDragImageInfo().bRunning);

    // Over anything but the panes the drag is locked to the screen, where nothing shows.
    ASSERT_TRUE(ImageList_DragEnter(nullptr, 400, 300));
    EXPECT_FALSE(AfxGetDragImageInfo().bShown);
    // With no lock window the coordinates are the screen's own, so the corner is (397, 298).
    EXPECT_EQ(Corner(), QPoint(400 - kHotX, 300 - kHotY));
    ASSERT_TRUE(ImageList_DragEnter(m_top.GetSafeHwnd(), 10, 10));
    EXPECT_TRUE(AfxGetDragImageInfo().bShown);

    ImageList_EndDrag();
    EXPECT_FALSE(AfxGetDragImageInfo().bRunning);
    EXPECT_FALSE(AfxGetDragImageInfo().bShown);
    // The image's last place in the top window ran from (7, 8) for 12 by 10 pixels, so (10, 10)
    // was under it and must show the window again.
    EXPECT_FALSE(IsReddish(ShownAt(Top()->mapToGlobal(QPoint(10, 10)))));
    EXPECT_FALSE(ImageList_DragMove(1, 1));
    EXPECT_FALSE(ImageList_DragEnter(m_pane.GetSafeHwnd(), 1, 1));
}

TEST_F(DragImageTest, RefusesWhatItCannotShow)
{
    EXPECT_FALSE(ImageList_BeginDrag(nullptr, 0, 0, 0));
    // The list holds one image, so 1 and -1 are the nearest indexes on either side.
    EXPECT_FALSE(ImageList_BeginDrag(m_images->GetSafeHandle(), 1, 0, 0));
    EXPECT_FALSE(ImageList_BeginDrag(m_images->GetSafeHandle(), -1, 0, 0));
    EXPECT_FALSE(AfxGetDragImageInfo().bRunning);

    ASSERT_TRUE(ImageList_BeginDrag(m_images->GetSafeHandle(), 0, 0, 0));
    EXPECT_FALSE(ImageList_DragEnter(reinterpret_cast<HWND>(&m_images), 1, 1)) << "no window of ours";
    // A lock window that goes takes the image with it.
    CWnd doomed;
    ASSERT_TRUE(doomed.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, &m_top, 3));
    ASSERT_TRUE(ImageList_DragEnter(doomed.GetSafeHwnd(), 5, 5));
    EXPECT_TRUE(AfxGetDragImageInfo().bShown);
    doomed.DestroyWindow();
    PumpAfxEvents();
    // Moves after the lock window is gone; the call's result is left open, and what counts is that
    // the image no longer shows.
    ImageList_DragMove(6, 6);
    EXPECT_FALSE(AfxGetDragImageInfo().bShown);
}

}  // namespace
