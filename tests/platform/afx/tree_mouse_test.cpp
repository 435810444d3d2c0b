// The tree control under the mouse: a click that edits, drag, double-click and moves.
#include "tests/platform/afx/tree_ctrl_fixture.h"

namespace treectrl_test {
namespace {

// The tree expects a pause between the two clicks, so both waits run 100 ms past the system's
// double-click interval. Any shorter and the second click could pair with the first as a
// double-click, or the check could run before the delayed edit has begun.
TEST_F(TreeCtrlTest, ClickOnTheCaretsLabelStartsAnEdit)
{
    HTREEITEM hRoot = Add(u"root");
    HTREEITEM hA = Add(u"Alpha", hRoot);
    Tree().Expand(hRoot, TVE_EXPAND);
    PumpAfxEvents();
    // A first click selects, and only selects.
    Click(m_widget->viewport(), LabelPoint(hA));
    EXPECT_EQ(Tree().GetSelectedItem(), hA);
    WaitMs(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(Tree().IsEditingLabel());
    // A click on the label of the selected item edits it once no double-click follows.
    Click(m_widget->viewport(), LabelPoint(hA));
    WaitMs(QApplication::doubleClickInterval() + 100);
    EXPECT_TRUE(Tree().IsEditingLabel());
    EXPECT_EQ(m_view.Take(TVN_BEGINLABELEDIT).size(), 1u);
    // Escape leaves the edit, so no open editor is left over when the fixture goes down.
    SendKey(Editor(), Qt::Key_Escape);
}

TEST_F(TreeCtrlTest, MouseDragDoubleClickAndMovesReachTheView)
{
    HTREEITEM hRoot = Add(u"root");
    HTREEITEM hA = Add(u"Alpha", hRoot);
    Tree().Expand(hRoot, TVE_EXPAND);
    PumpAfxEvents();
    QWidget* vp = m_widget->viewport();
    const QPoint start = LabelPoint(hA);

    // The count is compared with one taken just before, so that moves delivered during setup do
    // not matter.
    const int movesBefore = m_view.m_nMouseMoves;
    SendMouse(vp, QEvent::MouseMove, start + QPoint(1, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(m_view.m_nMouseMoves, movesBefore + 1) << "one WM_MOUSEMOVE per move";

    SendMouse(vp, QEvent::MouseButtonPress, start);
    // Both moves lie beyond the drag distance: with a distance of 10 they are at 15 and 25 pixels.
    // The second must not begin a second drag, hence the single notification below.
    SendMouse(vp, QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 5, 0), Qt::NoButton);
    SendMouse(vp, QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 15, 0), Qt::NoButton);
    auto drags = m_view.Take(TVN_BEGINDRAG);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].hNew, hA);
    // The notification carries the point of the press, not the point where the drag was
    // recognised, and in the control's coordinates, not the viewport's.
    const QPoint client = vp->mapTo(m_widget, start);
    EXPECT_EQ(drags[0].pt.x, client.x());
    EXPECT_EQ(drags[0].pt.y, client.y());
    SendMouse(vp, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);

    // Qt reports a double-click as press, release, double-click, release: the second press arrives
    // as the double-click event itself.
    SendMouse(vp, QEvent::MouseButtonPress, start);
    SendMouse(vp, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    SendMouse(vp, QEvent::MouseButtonDblClick, start);
    SendMouse(vp, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(m_view.Take(NM_DBLCLK).size(), 1u);
    // An edit put off by the first click would have opened by the end of this wait.
    WaitMs(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(Tree().IsEditingLabel()) << "a double-click is no click on the label";
}

}  // namespace
}  // namespace treectrl_test
