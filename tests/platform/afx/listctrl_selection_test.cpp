/*
 * Sets row states through the list control, finds them again with GetNextItem, and checks that
 * they and Qt's selection model follow each other. Inserts and deletes in the first test shift the
 * expected indexes, so its steps depend on their order. The second test checks that keyboard focus
 * alone neither focuses nor selects a row.
 */
#include <QItemSelectionModel>

#include <string>

#include "tests/platform/afx/listctrl_fixture.h"

namespace list_test {

TEST_F(ListCtrlTest, ItemsStatesAndNextItem)
{
    AddRows({u"r0", u"r1", u"r2", u"r3"});
    ASSERT_TRUE(List().SetItemText(2, 1, u"12K"));
    ASSERT_TRUE(List().SetItemText(2, 3, u"3/7/98 2:05p"));  // sub-item 2 stays empty
    EXPECT_EQ(Text(2, 1), u"12K");
    EXPECT_EQ(Text(2, 2), u"");
    EXPECT_EQ(Text(2, 3), u"3/7/98 2:05p");
    WCHAR small[3];
    // The result leaves out the terminator: a buffer of 3 holds "3/" and a null, giving 2.
    EXPECT_EQ(List().GetItemText(2, 3, small, 3), 2);
    EXPECT_EQ(std::u16string(small), u"3/");

    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    List().SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    List().SetItemState(0, LVIS_DROPHILITED, LVIS_DROPHILITED);
    EXPECT_EQ(List().GetSelectedCount(), 2u);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 1);
    // The search starts after the given row, so from 1 it finds 3, and from 3 nothing is left.
    // Starting at -1 includes row 0.
    EXPECT_EQ(List().GetNextItem(1, LVNI_SELECTED), 3);
    EXPECT_EQ(List().GetNextItem(3, LVNI_SELECTED), -1);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), 3);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_DROPHILITED), 0);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_ALL), 0);
    EXPECT_EQ(List().GetNextItem(2, LVNI_ALL), 3);
    EXPECT_EQ(List().GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT), LVIS_SELECTED | LVIS_FOCUSED);

    // Rows inserted before and deleted keep the states with their rows.
    List().InsertItem(0, u"new", 0);
    // The insert at 0 moves the selected rows 1 and 3 to 2 and 4. Deleting row 2 then removes r1
    // and brings r3 back to 3.
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), 4);
    List().DeleteItem(2);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(Text(3), u"r3");

    // Qt's selection follows the rows before the user touches the list.
    PumpAfxEvents();
    QItemSelectionModel* sel = m_widget->ReportView()->selectionModel();
    EXPECT_TRUE(sel->isRowSelected(3, QModelIndex()));
    EXPECT_FALSE(sel->isRowSelected(1, QModelIndex()));
    EXPECT_EQ(sel->currentIndex().row(), 3);

    // And a click of the user's is the rows' state.
    Click(m_widget->ReportView()->viewport(), LabelPoint(1));
    EXPECT_EQ(List().GetSelectedCount(), 1u);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), 1);

    List().DeleteAllItems();
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), -1);
    EXPECT_FALSE(List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
}

TEST_F(ListCtrlTest, TakingTheFocusFocusesNoRow)
{
    AddRows({u"a", u"b"});
    m_widget->ReportView()->setFocus(Qt::OtherFocusReason);
    PumpAfxEvents();
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), -1);
    EXPECT_EQ(List().GetSelectedCount(), 0u);
    // A Qt item view may make its first item current on gaining focus; here the current index must
    // stay invalid.
    EXPECT_FALSE(m_widget->ReportView()->currentIndex().isValid());
}

}  // namespace list_test
