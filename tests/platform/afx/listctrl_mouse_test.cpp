/*
 * Drives the list control with synthetic mouse events and checks what it reports and draws. Events
 * go to the viewport of the report view or of its header, and the notifications they cause are
 * picked up from m_view by code. Timing matters: two clicks count as separate only once the
 * double-click interval has passed between them. The drag image is compared with the rectangles
 * the control itself gives for the same row, in three view styles.
 */
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include <memory>

#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"

#include "tests/platform/afx/listctrl_fixture.h"

namespace list_test {

TEST_F(ListCtrlTest, ClickOnTheSelectedLabelEditsAndDoubleClickNotifies)
{
    m_view.ModifyStyle(0, LVS_EDITLABELS);
    AddRows({u"Letter", u"Memo"});
    QWidget* vp = m_widget->ReportView()->viewport();
    Click(vp, LabelPoint(0));
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 0);
    // Waits out the double-click interval, so that the next click is a new one, and shows that the
    // click which selected the row did not also start an edit.
    WaitMs(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(List().IsEditingLabel());
    Click(vp, LabelPoint(0));
    WaitMs(QApplication::doubleClickInterval() + 100);
    ASSERT_TRUE(List().IsEditingLabel());
    // Ends the edit, so that the editor is gone before the mouse events that follow.
    SendKey(m_widget->findChild<QLineEdit*>(), Qt::Key_Escape);
    PumpAfxEvents();

    // Drops what the clicks above reported, so the counts below cover the new events alone.
    m_view.m_seen.clear();
    const QPoint memo = LabelPoint(1);
    // The order in which Qt delivers a double click: the second press arrives as
    // MouseButtonDblClick, not as another press.
    SendMouse(vp, QEvent::MouseButtonPress, memo);
    SendMouse(vp, QEvent::MouseButtonRelease, memo, Qt::LeftButton, Qt::NoButton);
    SendMouse(vp, QEvent::MouseButtonDblClick, memo);
    SendMouse(vp, QEvent::MouseButtonRelease, memo, Qt::LeftButton, Qt::NoButton);
    auto dbl = m_view.Take(NM_DBLCLK);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0].iItem, 1);

    SendMouse(vp, QEvent::MouseButtonPress, memo);
    // Four pixels beyond the distance at which Qt counts a move as a drag. A move has no button of
    // its own, hence NoButton.
    SendMouse(vp, QEvent::MouseMove, memo + QPoint(0, QApplication::startDragDistance() + 4), Qt::NoButton);
    auto drags = m_view.Take(LVN_BEGINDRAG);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].iItem, 1);
    SendMouse(vp, QEvent::MouseButtonRelease, memo, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ListCtrlTest, DragImageIsTheRowsIconAndLabelAtTheirPlace)
{
    QPixmap small(16, 16);
    small.fill(Qt::red);
    QPixmap large(32, 32);
    large.fill(Qt::red);
    // The test owns both image lists, so they are taken off the control at the end, before these
    // pointers delete them.
    std::unique_ptr<CImageList> smallIcons(ImageListData::NewList(small));
    std::unique_ptr<CImageList> largeIcons(ImageListData::NewList(large));
    List().SetImageList(smallIcons.get(), LVSIL_SMALL);
    List().SetImageList(largeIcons.get(), LVSIL_NORMAL);
    AddRows({u"first", u"bb", u"third"});
    List().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    for (DWORD type : {LVS_REPORT, LVS_LIST, LVS_ICON}) {
        m_view.ModifyStyle(LVS_TYPEMASK, type);
        PumpAfxEvents();
        const int iconSize = type == LVS_ICON ? 32 : 16;
        POINT corner{-1, -1};
        // The caller owns the returned list. The corner starts at -1, -1 and is filled in by the
        // call.
        std::unique_ptr<CImageList> drag(List().CreateDragImage(1, &corner));
        ASSERT_NE(drag, nullptr) << type;
        EXPECT_EQ(drag->GetImageCount(), 1);
        const ImageListData* pDrag = drag->GetSafeHandle();
        // On the row, and no wider than what the row shows of the item.
        RECT bounds;
        RECT icon;
        ASSERT_TRUE(List().GetItemRect(1, &bounds, LVIR_BOUNDS));
        ASSERT_TRUE(List().GetItemRect(1, &icon, LVIR_ICON));
        EXPECT_TRUE(CRect(bounds).PtInRect(corner)) << type;
        EXPECT_LE(corner.x + pDrag->cx, bounds.right) << type;
        EXPECT_LE(corner.y + pDrag->cy, bounds.bottom) << type;
        EXPECT_GE(pDrag->cy, iconSize) << type;
        if (type == LVS_REPORT) {
            // "bb" is far shorter than half the column, so an image as wide as the cell would
            // fail.
            EXPECT_LT(pDrag->cx, List().GetColumnWidth(0) / 2) << "the name, not the column";
        }
        if (type == LVS_ICON) {
            EXPECT_GT(pDrag->cy, iconSize + m_widget->fontMetrics().height() / 2) << "the label below the icon";
        }
        // The row's icon where the row shows it, drawn plain though the row is selected.
        const QImage image = pDrag->images[0].toImage();
        // From the list's coordinates to the image's: an icon from 4 to 20 with the corner at 4
        // has its middle at 12 - 4 = 8.
        const QPoint iconMiddle((icon.left + icon.right) / 2 - corner.x, (icon.top + icon.bottom) / 2 - corner.y);
        ASSERT_TRUE(image.rect().contains(iconMiddle)) << type;
        // Exact red: a selection tint over the icon would change the value.
        EXPECT_EQ(image.pixel(iconMiddle), qRgb(255, 0, 0)) << type;
        // Beside the short label, below the icon's right edge in the large icons.
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0)
            << "no selection behind the item " << type;
    }
    // With three rows, -1 and 3 lie just outside the valid range on either side.
    EXPECT_EQ(List().CreateDragImage(-1, nullptr), nullptr);
    EXPECT_EQ(List().CreateDragImage(3, nullptr), nullptr);
    EXPECT_TRUE(List().Update(2));
    EXPECT_FALSE(List().Update(3));
    List().SetImageList(nullptr, LVSIL_SMALL);
    List().SetImageList(nullptr, LVSIL_NORMAL);
}

TEST_F(ListCtrlTest, HeaderClickReportsTheColumnAndDoesNotSort)
{
    // Out of order on purpose: a sort in either direction would change row 0.
    AddRows({u"b", u"a", u"c"});
    QHeaderView* header = m_widget->ReportView()->header();
    const QPoint at(header->sectionViewportPosition(2) + 5, header->height() / 2);
    Click(header->viewport(), at);
    auto clicks = m_view.Take(LVN_COLUMNCLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].iSubItem, 2);
    // A header click concerns no row, so the item is -1.
    EXPECT_EQ(clicks[0].iItem, -1);
    EXPECT_EQ(Text(0), u"b");
    EXPECT_EQ(Text(1), u"a");
}

}  // namespace list_test
