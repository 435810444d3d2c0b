/*
 * Sends synthetic Qt key presses to widgets inside and outside a main window and checks what that
 * window's FilterMessage is offered. The fixture builds a frame, a child pane and a line edit in
 * the pane, and names the frame as the app's main window. A press goes through sendEvent, arrives
 * at the frame as a MSG, and reaches the widget only if the frame doesn't consume it. The
 * parameterized cases check how keys and modifiers translate; the other tests check consuming,
 * repeated offers and keys that aren't offered.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"
#include "platform/afx/wnd.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

// A main window that records what its FilterMessage is offered, with the modifier
// state GetKeyState reports meanwhile, and consumes the keys it is told to.
class CKeyFrame : public CWnd {
public:
    struct Seen {
        MSG msg;
        bool bCtrl;
        bool bShift;
        bool bAlt;
    };
    std::vector<Seen> m_seen;
    std::vector<WPARAM> m_consume;

    BOOL FilterMessage(MSG* pMsg) override
    {
        // GetKeyState sets the high bit of its SHORT while a key is down, so a negative value
        // means pressed. It is sampled here because the state under test is the one seen during
        // the call.
        m_seen.push_back({*pMsg, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0});
        for (WPARAM vk : m_consume) {
            // Recording comes before this check, so a consumed key still counts in m_seen.
            // Modifiers play no part in the match.
            if (vk == pMsg->wParam)
                return TRUE;
        }
        return FALSE;
    }
};

class KeyFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        ASSERT_TRUE(m_frame.Create(nullptr, u"Frame", WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(m_pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &m_frame, 1));
        m_app.m_pMainWnd = &m_frame;
        // The pane's widget owns the line edit. The edit is a bare Qt widget, so its keys are
        // expected under the pane's window handle.
        m_edit = new QLineEdit(WindowBridge::Widget(&m_pane));
    }
    void TearDown() override
    {
        // m_frame is declared after m_app and is destroyed before it, so the pointer is cleared
        // while the frame still exists.
        m_app.m_pMainWnd = nullptr;
        PumpAfxEvents();
    }

    static void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        // Delivery is synchronous, so the record and the edit's text can be checked as soon as
        // this returns.
        QApplication::sendEvent(target, &press);
    }

    CWinApp m_app{u"Folvane", u"Folvane.htc"};
    CKeyFrame m_frame;
    CWnd m_pane;
    QLineEdit* m_edit = nullptr;
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    WPARAM vk;
    bool bCtrl, bShift, bAlt;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in KeyCase's namespace.
void PrintTo(const KeyCase& k, std::ostream* os)
{
    *os << k.name << ": Qt key 0x" << std::hex << k.key << " modifiers 0x" << k.modifiers.toInt() << " to VK 0x" << k.vk
        << std::dec;
}

class KeyMapping : public KeyFilterTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyMapping, KeyPressInsideTheMainWindowIsOfferedAsKeyDown)
{
    const KeyCase& k = GetParam();
    Press(m_edit, k.key, k.modifiers);
    ASSERT_EQ(m_frame.m_seen.size(), 1u);
    const CKeyFrame::Seen& seen = m_frame.m_seen[0];
    EXPECT_EQ(seen.msg.hwnd, m_pane.GetSafeHwnd());  // the window that owns the focus widget
    EXPECT_EQ(seen.msg.message, WM_KEYDOWN);
    EXPECT_EQ(seen.msg.wParam, k.vk);
    // Bit 29 of lParam is the context code, set while Alt is held: 1 for AltBackspace, 0 for the
    // other cases.
    EXPECT_EQ((seen.msg.lParam >> 29) & 1, k.bAlt ? 1 : 0);
    EXPECT_EQ(seen.bCtrl, k.bCtrl);
    EXPECT_EQ(seen.bShift, k.bShift);
    EXPECT_EQ(seen.bAlt, k.bAlt);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapping,
    ::testing::Values(KeyCase{"CtrlZ", Qt::Key_Z, Qt::ControlModifier, 'Z', true, false, false},
                      KeyCase{"Delete", Qt::Key_Delete, Qt::NoModifier, VK_DELETE, false, false, false},
                      KeyCase{"ShiftDelete", Qt::Key_Delete, Qt::ShiftModifier, VK_DELETE, false, true, false},
                      KeyCase{"F2", Qt::Key_F2, Qt::NoModifier, VK_F2, false, false, false},
                      KeyCase{"F12", Qt::Key_F12, Qt::NoModifier, VK_F1 + 11, false, false, false},
                      KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN, false, false, false},
                      KeyCase{"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, false, true, false},
                      KeyCase{"AltBackspace", Qt::Key_Backspace, Qt::AltModifier, VK_BACK, false, false, true},
                      KeyCase{"CtrlInsert", Qt::Key_Insert, Qt::ControlModifier, VK_INSERT, true, false, false},
                      KeyCase{"Digit", Qt::Key_7, Qt::NoModifier, '7', false, false, false},
                      KeyCase{"PageDown", Qt::Key_PageDown, Qt::NoModifier, VK_NEXT, false, false, false}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST_F(KeyFilterTest, ConsumedKeyNeverReachesTheWidget)
{
    m_frame.m_consume = {'A'};
    Press(m_edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // The frame consumes 'A', so the edit stays empty. 'B' isn't in the list and gets through, yet
    // both are recorded.
    EXPECT_EQ(m_edit->text(), QString());
    Press(m_edit, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(m_edit->text(), QStringLiteral("b"));
    EXPECT_EQ(m_frame.m_seen.size(), 2u);
}

TEST_F(KeyFilterTest, KeyIgnoredByItsWidgetIsOfferedOnce)
{
    // A plain widget ignores keys, so Qt hands the same event on to each parent.
    auto* plain = new QWidget(WindowBridge::Widget(&m_pane));
    // The second press is a new event with the same key, so it must be offered again: two presses
    // give two records, however many parents each one passes.
    Press(plain, Qt::Key_F5);
    Press(plain, Qt::Key_F5);
    EXPECT_EQ(m_frame.m_seen.size(), 2u);
}

TEST_F(KeyFilterTest, KeysElsewhereAndUnmappedKeysAreLeftAlone)
{
    QWidget elsewhere;
    auto* edit = new QLineEdit(&elsewhere);
    Press(edit, Qt::Key_Delete);
    Press(m_edit, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(m_frame.m_seen.empty());
}

}  // namespace
