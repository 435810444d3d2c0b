// Editing a tree item's label in place.
#include "tests/platform/afx/tree_ctrl_fixture.h"

namespace treectrl_test {
namespace {

TEST_F(TreeCtrlTest, LabelEditEndsAsTheHandlerSays)
{
    HTREEITEM hRoot = Add(u"root");
    HTREEITEM hItem = Add(u"Docs", hRoot);
    Tree().SelectItem(hItem);

    // A refusing begin handler: no edit at all.
    m_view.m_beginAnswer = 1;
    EXPECT_FALSE(Tree().EditLabel(hItem));
    EXPECT_FALSE(Tree().IsEditingLabel());
    // The handler was asked once, so it was its answer that stopped the edit.
    EXPECT_EQ(m_view.Take(TVN_BEGINLABELEDIT).size(), 1u);
    // Back to 0, or each edit below would be refused as well.
    m_view.m_beginAnswer = 0;

    // endAnswer also picks the text to type: Papers when it is TRUE, Junk when it is FALSE.
    struct Case {
        const char* name;
        Qt::Key endKey;
        LRESULT endAnswer;
        bool bExpectText;
        std::u16string expectedLabel;
    };
    // The order matters, since all cases edit the same item. The first renames Docs to Papers, and
    // the other two expect that name to survive.
    const Case cases[] = {
        {"enter kept", Qt::Key_Return, TRUE, true, u"Papers"},
        {"enter refused", Qt::Key_Return, FALSE, true, u"Papers"},  // label stays as before this case
        {"escape", Qt::Key_Escape, TRUE, false, u"Papers"},
    };
    for (const Case& c : cases) {
        // Take leaves old records in place, so without this the count of one end notification
        // would fail from the second case on.
        m_view.m_seen.clear();
        m_view.m_endAnswer = c.endAnswer;
        ASSERT_TRUE(Tree().EditLabel(hItem)) << c.name;
        ASSERT_TRUE(Tree().IsEditingLabel());
        QLineEdit* pEdit = Editor();
        ASSERT_NE(pEdit, nullptr);
        ASSERT_TRUE(pEdit->hasFocus()) << "keys go to the edit field";
        TypeText(pEdit, c.endAnswer ? QStringLiteral("Papers") : QStringLiteral("Junk"));
        SendKey(pEdit, c.endKey);
        EXPECT_FALSE(Tree().IsEditingLabel()) << c.name;
        auto ends = m_view.Take(TVN_ENDLABELEDIT);
        ASSERT_EQ(ends.size(), 1u) << c.name;
        EXPECT_EQ(ends[0].hNew, hItem);
        // Enter sends the typed text even if the handler then refuses it; Escape sends none.
        EXPECT_EQ(ends[0].bHasText, c.bExpectText) << c.name;
        if (c.bExpectText) {
            // The refused case still has to deliver Junk, which shows that the handler sees the
            // text before it decides.
            EXPECT_EQ(ends[0].text, c.endAnswer ? u"Papers" : u"Junk") << c.name;
        }
        WCHAR buf[MAX_PATH];
        Tree().GetItemText(hItem, buf, MAX_PATH);
        // Escape passes although the handler would have said TRUE: with no text there is nothing
        // to accept.
        EXPECT_EQ(std::u16string(buf), c.expectedLabel) << c.name;
        // Lets pending events of the closed editor run before the next case looks for its own.
        PumpAfxEvents();
    }
}

TEST_F(TreeCtrlTest, FocusLeavingEndsTheEditWithTheText)
{
    HTREEITEM hItem = Add(u"Docs");
    Tree().SelectItem(hItem);
    ASSERT_TRUE(Tree().EditLabel(hItem));
    TypeText(Editor(), QStringLiteral("Notes"));
    m_widget->setFocus();  // the edit field loses the focus to the tree
    // No events are pumped in between, so the end notification must come directly from the change
    // of focus.
    auto ends = m_view.Take(TVN_ENDLABELEDIT);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].text, u"Notes");
    EXPECT_FALSE(Tree().IsEditingLabel());
}

}  // namespace
}  // namespace treectrl_test
