/*
 * Opens label edits on row 1, ends them with Enter or Escape, and checks the notifications and the
 * label left behind. The handler's begin answer decides whether an edit opens, and its end answer
 * whether typed text stays. The cases share one row and run in order, so the label kept by the
 * first is what the later ones must leave in place.
 */
#include <QLineEdit>

#include <string>

#include "tests/platform/afx/listctrl_fixture.h"

namespace list_test {

TEST_F(ListCtrlTest, LabelEditEndsAsTheHandlerSays)
{
    AddRows({u"Letter", u"Memo"});
    m_view.m_beginAnswer = 1;
    EXPECT_FALSE(List().EditLabel(1));
    EXPECT_FALSE(List().IsEditingLabel());
    m_view.m_beginAnswer = 0;

    struct Case {
        const char* name;
        Qt::Key key;
        LRESULT answer;
        QString typed;
        bool bText;
        std::u16string label;
    };
    const Case cases[] = {
        {"enter kept", Qt::Key_Return, TRUE, QStringLiteral("Note"), true, u"Note"},
        {"enter refused", Qt::Key_Enter, FALSE, QStringLiteral("Junk"), true, u"Note"},
        {"escape", Qt::Key_Escape, TRUE, QStringLiteral("Junk"), false, u"Note"},
    };
    for (const Case& c : cases) {
        m_view.m_seen.clear();
        m_view.m_endAnswer = c.answer;
        ASSERT_TRUE(List().EditLabel(1)) << c.name;
        auto begins = m_view.Take(LVN_BEGINLABELEDITW);
        ASSERT_EQ(begins.size(), 1u);
        EXPECT_EQ(begins[0].iItem, 1);
        QLineEdit* edit = m_widget->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->hasFocus());
        TypeText(edit, c.typed);
        SendKey(edit, c.key);
        EXPECT_FALSE(List().IsEditingLabel());
        auto ends = m_view.Take(LVN_ENDLABELEDITW);
        ASSERT_EQ(ends.size(), 1u) << c.name;
        EXPECT_EQ(ends[0].iItem, 1);
        // Escape reports a null text, so the label stays "Note" even though the handler answers
        // TRUE.
        EXPECT_EQ(ends[0].bHasText, c.bText) << c.name;
        if (c.bText) {
            EXPECT_EQ(ends[0].text, c.typed.toStdU16String()) << c.name;
        }
        EXPECT_EQ(Text(1), c.label) << c.name;
        PumpAfxEvents();
    }
}

}  // namespace list_test
