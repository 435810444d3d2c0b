/*
 * Drives the window class through its creation, closing, destruction, notifications, mouse
 * messages, styles and text, with each window standing on a Qt widget. A probe window writes the
 * handlers it runs into one shared log, and the tests compare that log as a whole, so a missing,
 * extra or misplaced call fails them. The bridge functions lead from a window to its widget and
 * back, and feed in the notifications and some of the mouse events. The log is emptied before each
 * test, and pending events are run after it so that deferred widget deletions finish.
 */
#include "platform/afx/wnd.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

// Three codes for three routes: the first has a reflect entry in the probe's map, the second an
// entry for a child's notification, and the third no entry at all.
constexpr UINT CODE_REFLECTED = 0xFFFFFD00u;
constexpr UINT CODE_FOR_PARENT = 0xFFFFFD01u;
constexpr UINT CODE_NOBODY = 0xFFFFFD02u;
constexpr UINT ID_CONTROL = 42;

// Shared by all probes, so that it also shows the order between windows. A test that does not care
// about creation empties it again after setting up.
std::vector<std::string> g_log;

// Plays top window, child and control alike: it logs its calls under its name, and its public
// fields let a test choose the answers before Create or close.
class CProbeWnd : public CWnd {
public:
    explicit CProbeWnd(std::string name) : m_name(std::move(name)) {}
    // What OnCreate returns: 0 lets the creation go on, -1 refuses it.
    int m_nCreateAnswer = 0;
    BOOL m_bAdjustAnswer = TRUE;
    bool m_bRefuseClose = false;
    std::vector<std::pair<DWORD, DWORD>> m_styleChanges;
    struct Mouse {
        UINT message;
        UINT nFlags;
        CPoint point;
        // Read inside the handler, because the key state of interest is the one in force while the
        // message is handled, not the one when the test looks at the record.
        bool bCtrlKeyState;
    };
    std::vector<Mouse> m_mouse;

    BOOL AdjustStyle(CREATESTRUCTW& cs) override
    {
        // Adds a border no caller asks for. OnCreate looks for it, which proves that the changed
        // structure, not the original request, is what reaches WM_CREATE.
        cs.style |= static_cast<LONG>(WS_BORDER);
        return m_bAdjustAnswer;
    }
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        g_log.push_back(m_name + ":create" + ((lpcs->style & static_cast<LONG>(WS_BORDER)) ? "+adjusted" : ""));
        return m_nCreateAnswer;
    }
    void OnClose()
    {
        g_log.push_back(m_name + ":close");
        // The base handler is what destroys the window, so leaving it out is how a window refuses
        // to close.
        if (!m_bRefuseClose)
            CWnd::OnClose();
    }
    void OnDestroy() { g_log.push_back(m_name + ":destroy"); }
    void OnMouseMove(UINT nFlags, CPoint point)
    {
        // GetKeyState sets the high bit of a signed value while the key is down, so a negative
        // result means pressed.
        m_mouse.push_back({WM_MOUSEMOVE, nFlags, point, GetKeyState(VK_CONTROL) < 0});
    }
    void OnLButtonUp(UINT nFlags, CPoint point)
    {
        m_mouse.push_back({WM_LBUTTONUP, nFlags, point, GetKeyState(VK_CONTROL) < 0});
    }
    // Answers 5 where OnControlNotify answers 9, so the result alone tells which handler took the
    // notification; 0 is left to mean that none did.
    void OnReflected(NMHDR*, LRESULT* pResult)
    {
        g_log.push_back(m_name + ":reflected");
        *pResult = 5;
    }
    void OnControlNotify(NMHDR* pNotify, LRESULT* pResult)
    {
        g_log.push_back(m_name + ":notify from " + std::to_string(pNotify->idFrom));
        *pResult = 9;
    }

protected:
    void OnWidgetDestroyed() override { g_log.push_back(m_name + ":widget-gone"); }
    void OnStyleChanged(DWORD dwOld, DWORD dwNew) override { m_styleChanges.emplace_back(dwOld, dwNew); }

private:
    std::string m_name;
    DECLARE_MESSAGE_MAP()
};

// One map holds both the reflect entry and the parent's entry. Since every probe has both, a test
// can tell whether the reflect entry of a parent is wrongly used for a child's notification.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_NOTIFY_REFLECT(CODE_REFLECTED, OnReflected)
    ON_NOTIFY(CODE_FOR_PARENT, ID_CONTROL, OnControlNotify)
END_MESSAGE_MAP()

class WndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        g_log.clear();
    }
    // Widgets of closed windows may still be waiting for deletion; running the events here keeps
    // them from reaching into the next test.
    void TearDown() override { PumpAfxEvents(); }

    static BOOL CreateTop(CWnd& wnd, DWORD dwStyle = WS_VISIBLE)
    {
        return wnd.Create(nullptr, u"Probe", dwStyle, RECT{0, 0, 300, 200}, nullptr, 0);
    }
    // The rectangle gives edges, not a size: 10, 20, 110, 70 is a child at (10, 20) that is 100
    // wide and 50 high.
    static BOOL CreateChild(CWnd& wnd, CWnd& parent, UINT nID, RECT rect = RECT{10, 20, 110, 70})
    {
        return wnd.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, &parent, nID);
    }
};

TEST_F(WndTest, CreateRunsAdjustStyleThenCreateAndLinksWidgetAndWindow)
{
    CProbeWnd top("top");
    ASSERT_TRUE(CreateTop(top));
    CProbeWnd child("child");
    ASSERT_TRUE(CreateChild(child, top, ID_CONTROL));

    EXPECT_EQ(g_log, (std::vector<std::string>{"top:create+adjusted", "child:create+adjusted"}));
    EXPECT_TRUE(top.GetStyle() & WS_BORDER);
    EXPECT_EQ(CWnd::FromHandle(top.GetSafeHwnd()), &top);
    QWidget* childWidget = WindowBridge::Widget(&child);
    ASSERT_NE(childWidget, nullptr);
    EXPECT_EQ(childWidget->parentWidget(), WindowBridge::Widget(&top));
    EXPECT_EQ(childWidget->geometry(), QRect(10, 20, 100, 50));
    // A widget inside a window's widget belongs to that window.
    auto* inner = new QWidget(childWidget);
    EXPECT_EQ(WindowBridge::Window(inner), &child);
    EXPECT_EQ(WindowBridge::Window(WindowBridge::Widget(&top)), &top);
    EXPECT_EQ(top.GetDlgItem(ID_CONTROL), &child);
    EXPECT_EQ(top.GetDlgItem(ID_CONTROL + 1), nullptr);
    EXPECT_EQ(child.GetParent(), &top);
    EXPECT_TRUE(top.IsWindowVisible());
}

// Creation can be refused in two places, and both must leave neither a handle nor a widget behind.
// Only the later refusal has a window to take down again, so only it logs a destroy.
TEST_F(WndTest, RefusedCreationLeavesNoWindow)
{
    CProbeWnd refusedByCreate("c");
    refusedByCreate.m_nCreateAnswer = -1;
    EXPECT_FALSE(CreateTop(refusedByCreate));
    EXPECT_EQ(refusedByCreate.GetSafeHwnd(), nullptr);
    EXPECT_EQ(refusedByCreate.GetWidget(), nullptr);

    CProbeWnd refusedByStyle("s");
    refusedByStyle.m_bAdjustAnswer = FALSE;
    EXPECT_FALSE(CreateTop(refusedByStyle));
    EXPECT_EQ(refusedByStyle.GetWidget(), nullptr);

    // -1 from WM_CREATE destroys the half-made window; AdjustStyle stops before it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c:create+adjusted", "c:destroy", "c:widget-gone"}));
}

TEST_F(WndTest, CloseEventReachesTheMapAndTheWindowDecides)
{
    CProbeWnd wnd("w");
    ASSERT_TRUE(CreateTop(wnd));
    // A QPointer turns null when its widget is deleted, which makes the deletion visible without
    // touching a dead object.
    QPointer<QWidget> widget = WindowBridge::Widget(&wnd);

    wnd.m_bRefuseClose = true;
    // A refused close is reported back to Qt as well: close() returns false and the widget stays
    // on the screen.
    EXPECT_FALSE(widget->close());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_NE(wnd.GetSafeHwnd(), nullptr);

    wnd.m_bRefuseClose = false;
    widget->close();
    // The handle is gone as soon as close() returns. The widget is looked at only after the events
    // have run, as its deletion may be put off until then.
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    PumpAfxEvents();
    EXPECT_TRUE(widget.isNull());
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"w:create+adjusted", "w:close", "w:close", "w:destroy", "w:widget-gone"}));
}

TEST_F(WndTest, DestroyWindowTakesChildWindowsDownFirst)
{
    CProbeWnd top("top");
    ASSERT_TRUE(CreateTop(top));
    CProbeWnd child("child");
    ASSERT_TRUE(CreateChild(child, top, 1));
    CProbeWnd grandchild("grandchild");
    ASSERT_TRUE(CreateChild(grandchild, child, 2));
    QPointer<QWidget> grandchildWidget = WindowBridge::Widget(&grandchild);
    g_log.clear();

    EXPECT_TRUE(top.DestroyWindow());
    // The destroy messages run from the top window down to the grandchild, while the widget-gone
    // calls run the other way. A parent thus hears of its destruction before its children do, but
    // is the last to lose its widget.
    EXPECT_EQ(g_log, (std::vector<std::string>{"top:destroy", "child:destroy", "grandchild:destroy",
                                               "grandchild:widget-gone", "child:widget-gone", "top:widget-gone"}));
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    // The handle is made from the object's address, because a destroyed window no longer gives one
    // out. The lookup must not find the object although it still exists.
    EXPECT_EQ(CWnd::FromHandle(reinterpret_cast<HWND>(&grandchild)), nullptr);
    // With no window left, a second call reports failure and logs nothing more.
    EXPECT_FALSE(top.DestroyWindow());
    PumpAfxEvents();
    EXPECT_TRUE(grandchildWidget.isNull());
}

TEST_F(WndTest, WidgetDeletedByQtLeavesTheWindowConsistent)
{
    CProbeWnd wnd("w");
    auto* host = new QWidget;
    // A parent that is not a window's: Qt deletes the child widget with it.
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr, 0));
    // Puts the widget under a plain one, so that the delete below removes it without any call to
    // the window. The window must still log destroy and widget-gone and drop its handle.
    WindowBridge::Widget(&wnd)->setParent(host);
    delete host;
    EXPECT_EQ(wnd.GetWidget(), nullptr);
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"w:create+adjusted", "w:destroy", "w:widget-gone"}));
}

TEST_F(WndTest, NotificationGoesToTheControlFirstThenItsParent)
{
    CProbeWnd parent("parent");
    ASSERT_TRUE(CreateTop(parent));
    CProbeWnd control("control");
    ASSERT_TRUE(CreateChild(control, parent, ID_CONTROL));
    g_log.clear();

    // The sender's fields start out empty. Notify fills them in for the control: the handle is
    // checked below, and the id shows up as 42 in the parent's log line.
    NMHDR reflected{nullptr, 0, CODE_REFLECTED};
    EXPECT_EQ(WindowBridge::Notify(&control, &reflected), 5);
    NMHDR forParent{nullptr, 0, CODE_FOR_PARENT};
    EXPECT_EQ(WindowBridge::Notify(&control, &forParent), 9);
    EXPECT_EQ(forParent.hwndFrom, control.GetSafeHwnd());
    NMHDR nobody{nullptr, 0, CODE_NOBODY};
    EXPECT_EQ(WindowBridge::Notify(&control, &nobody), 0);
    // The same through the parent, as a system class sends it.
    NMHDR viaParent{control.GetSafeHwnd(), ID_CONTROL, CODE_REFLECTED};
    EXPECT_EQ(parent.SendNotify(&viaParent), 5);

    // The parent's own reflect entry is not for its children's notifications.
    EXPECT_EQ(g_log, (std::vector<std::string>{"control:reflected", "parent:notify from 42", "control:reflected"}));
}

TEST_F(WndTest, MouseOnTheWindowBecomesMessagesInClientCoordinates)
{
    CProbeWnd top("top");
    ASSERT_TRUE(CreateTop(top));
    QWidget* widget = WindowBridge::Widget(&top);
    const QPointF global = widget->mapToGlobal(QPointF(30, 40));
    // A move has no button of its own, so the flags come from the buttons held and the modifiers:
    // left and Control give MK_LBUTTON | MK_CONTROL. No key is really pressed, so the key state
    // seen in the handler has to come from the event too.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), global, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(31, 41), widget->mapToGlobal(QPointF(31, 41)),
                        Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(widget, &release);
    // The probe has no entry for the right button. The three records expected below are the two
    // moves and the left release, so this one must not pass for a left release.
    QMouseEvent rightRelease(QEvent::MouseButtonRelease, QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)),
                             Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &rightRelease);

    // A control forwards its inner widget's events: the point is the window's.
    auto* inner = new QWidget(widget);
    inner->setGeometry(100, 50, 40, 40);
    QMouseEvent innerMove(QEvent::MouseMove, QPointF(5, 6), inner->mapToGlobal(QPointF(5, 6)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
    // The inner widget sits at (100, 50), so its point (5, 6) becomes (105, 56) in the window.
    WindowBridge::DeliverMouse(&top, &innerMove, inner);

    ASSERT_EQ(top.m_mouse.size(), 3u);
    EXPECT_EQ(top.m_mouse[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(top.m_mouse[0].nFlags, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(top.m_mouse[0].point, CPoint(30, 40));
    EXPECT_TRUE(top.m_mouse[0].bCtrlKeyState);
    EXPECT_EQ(top.m_mouse[1].message, WM_LBUTTONUP);
    EXPECT_EQ(top.m_mouse[1].nFlags, MK_SHIFT);
    EXPECT_EQ(top.m_mouse[1].point, CPoint(31, 41));
    EXPECT_FALSE(top.m_mouse[1].bCtrlKeyState);
    EXPECT_EQ(top.m_mouse[2].point, CPoint(105, 56));
    EXPECT_EQ(top.m_mouse[2].nFlags, 0u);
}

TEST_F(WndTest, StyleCaptureAndTextFollowTheWindow)
{
    CProbeWnd wnd("w");
    ASSERT_TRUE(CreateTop(wnd));
    const DWORD dwStyle = wnd.GetStyle();
    // The border came from AdjustStyle during creation. A change that alters nothing returns FALSE
    // and does not call OnStyleChanged, which is why one record is expected below.
    EXPECT_FALSE(wnd.ModifyStyle(0, WS_BORDER));  // already there: no change
    // The first argument is removed and the second added. Taking WS_VISIBLE away also hides the
    // window, as checked further down.
    EXPECT_TRUE(wnd.ModifyStyle(WS_VISIBLE, 0x0003));
    EXPECT_EQ(wnd.GetStyle(), (dwStyle & ~WS_VISIBLE) | 0x0003);
    ASSERT_EQ(wnd.m_styleChanges.size(), 1u);
    EXPECT_EQ(wnd.m_styleChanges[0], std::make_pair(dwStyle, (dwStyle & ~WS_VISIBLE) | 0x0003));
    EXPECT_FALSE(wnd.IsWindowVisible());

    // SetCapture returns the window that held the capture before, here none.
    EXPECT_EQ(wnd.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &wnd);
    CWnd::ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    wnd.SetCapture();
    wnd.DestroyWindow();
    // Destroying the holder must give up the capture, or GetCapture would go on naming a window
    // that is gone.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    CProbeWnd titled("t");
    ASSERT_TRUE(CreateTop(titled));
    titled.SetWindowText(u"Folvane");
    // Filled beforehand so that the emptied first character can be told from an untouched buffer.
    // The title has 7 characters and needs 8 with its terminator: 4 is refused with 0, and 16
    // returns 7, the length without the terminator.
    WCHAR szSmall[4] = u"xyz";
    EXPECT_EQ(titled.GetWindowText(szSmall, 4), 0);  // refused, never cut short
    EXPECT_EQ(szSmall[0], u'\0');
    WCHAR szTitle[16];
    EXPECT_EQ(titled.GetWindowText(szTitle, 16), 7);
    EXPECT_EQ(std::u16string(szTitle), u"Folvane");
}

TEST_F(WndTest, AppExitClosesTheMainWindowAndEndsTheLoop)
{
    CWinApp app(u"Folvane", u"Folvane.htc");
    CProbeWnd frame("frame");
    ASSERT_TRUE(CreateTop(frame));
    app.m_pMainWnd = &frame;
    g_log.clear();

    // A timer of zero fires only once the event loop runs, so the command arrives from inside Run.
    // Sent before Run, it would close the window before there was a loop to end.
    QTimer::singleShot(0, [&app]() { EXPECT_TRUE(app.RouteCommand(57665, 0, nullptr, nullptr)); });
    EXPECT_EQ(app.Run(), 0);  // returns only because the main window went
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame:close", "frame:destroy", "frame:widget-gone"}));
    EXPECT_EQ(app.Run(), 0);  // no main window: nothing to wait for
}

}  // namespace
