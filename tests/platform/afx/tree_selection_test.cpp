// The tree control's caret and the focus rule.
#include "tests/platform/afx/tree_ctrl_fixture.h"

namespace treectrl_test {
namespace {

TEST_F(TreeCtrlTest, CaretChangeSendsExactlyOneSelChanged)
{
    HTREEITEM hRoot = Add(u"root", TVI_ROOT, TVI_SORT, 10);
    HTREEITEM hA = Add(u"A", hRoot, TVI_SORT, 11);
    HTREEITEM hB = Add(u"B", hRoot, TVI_SORT, 12);

    ASSERT_TRUE(Tree().SelectItem(hA));
    auto seen = m_view.Take(TVN_SELCHANGED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hOld, nullptr);
    EXPECT_EQ(seen[0].hNew, hA);
    EXPECT_EQ(seen[0].lParamNew, 11);
    EXPECT_EQ(Tree().GetSelectedItem(), hA);
    EXPECT_EQ(Tree().GetItemState(hA, TVIS_SELECTED), TVIS_SELECTED);
    // Selecting A made its collapsed parent open.
    EXPECT_EQ(Tree().GetItemState(hRoot, TVIS_EXPANDED), TVIS_EXPANDED);

    m_view.m_seen.clear();
    Tree().SelectItem(hA);
    EXPECT_TRUE(m_view.Take(TVN_SELCHANGED).empty());

    // The drop highlight moves nothing.
    ASSERT_TRUE(Tree().SelectDropTarget(hB));
    EXPECT_EQ(Tree().GetDropHilightItem(), hB);
    EXPECT_EQ(Tree().GetSelectedItem(), hA);
    EXPECT_EQ(Tree().GetItemState(hB, TVIS_DROPHILITED | TVIS_SELECTED), TVIS_DROPHILITED);
    EXPECT_TRUE(m_view.Take(TVN_SELCHANGED).empty());
    Tree().SelectDropTarget(nullptr);

    // The keyboard moves the caret as a call does.
    m_widget->setFocus();
    SendKey(m_widget, Qt::Key_Down);
    seen = m_view.Take(TVN_SELCHANGED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hOld, hA);
    EXPECT_EQ(seen[0].hNew, hB);

    // Deleting the caret moves it to a sibling, and says so.
    m_view.m_seen.clear();
    Tree().DeleteItem(hB);
    seen = m_view.Take(TVN_SELCHANGED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hNew, hA);
    EXPECT_EQ(Tree().GetSelectedItem(), hA);

    m_view.m_seen.clear();
    Tree().SelectItem(nullptr);
    seen = m_view.Take(TVN_SELCHANGED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hNew, nullptr);
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
}

TEST_F(TreeCtrlTest, TakingTheFocusSelectsNothing)
{
    Add(u"root");
    m_widget->setFocus(Qt::TabFocusReason);
    PumpAfxEvents();
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    EXPECT_TRUE(m_view.Take(TVN_SELCHANGED).empty());
}

}  // namespace
}  // namespace treectrl_test
