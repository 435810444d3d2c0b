// A signal ends the program through its main window's close, after whatever modal loop is
// running has ended; a close that cannot be reached ends the process anyway.
#include "platform/afx/signal_close.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/afx/presenter.h"
#include "platform/afx/winapp.h"
#include "platform/afx/wnd.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

std::vector<std::string> g_log;
// The test's stand-in for the program's main loop, which the main window's end quits.
QEventLoop* g_pMainLoop = nullptr;

class CMainProbe : public CWnd {
public:
    void OnClose()
    {
        g_log.push_back("close");
        CWnd::OnClose();
        if (g_pMainLoop)
            g_pMainLoop->quit();
    }

private:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainProbe, CWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

// The boxes are the platform's own, in their own loops: nobody answers them but the close.
TEST(SignalClose, EndsTheModalLoopsThenClosesTheMainWindowFromTheMainLoop)
{
    EnsureAfxTestApp();
    AfxSetPresenter(nullptr);
    g_log.clear();
    CWinApp app{u"Test", nullptr};
    CMainProbe wnd;
    ASSERT_TRUE(wnd.Create(nullptr, u"Main", WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    app.m_pMainWnd = &wnd;
    AfxSignalClose signalClose;

    QEventLoop mainLoop;
    g_pMainLoop = &mainLoop;
    QTimer::singleShot(0, [&]() {
        ::raise(SIGTERM);
        // A question refused, then the failure that code reports after it, as a delete or
        // copy that is told no goes on to say so.
        const int nAsked = AfxMessageBox(u"Replace it?", MB_YESNO | MB_ICONQUESTION);
        g_log.push_back(nAsked == IDNO ? "asked: no" : "asked: " + std::to_string(nAsked));
        const int nTold = AfxMessageBox(u"Cannot copy it.", MB_OKCANCEL | MB_ICONHAND);
        g_log.push_back(nTold == IDCANCEL ? "told: cancel" : "told: " + std::to_string(nTold));
    });
    QTimer::singleShot(10000, &mainLoop, &QEventLoop::quit);
    mainLoop.exec();
    g_pMainLoop = nullptr;

    EXPECT_EQ(g_log, (std::vector<std::string>{"asked: no", "told: cancel", "close"}));
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    app.m_pMainWnd = nullptr;
    PumpAfxEvents();
}

TEST(SignalCloseDeathTest, AnUnreachedCloseEndsTheProcessAtTheSecondSignalOrAfterTheGrace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EnsureAfxTestApp();
            AfxSignalClose signalClose;
            ::raise(SIGTERM);
            ::raise(SIGINT);
            ::_exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
    // No loop ever runs to take the close: the grace alarm ends it, by the signal that asked.
    EXPECT_EXIT(
        {
            EnsureAfxTestApp();
            AfxSignalClose signalClose;
            ::raise(SIGHUP);
            for (;;)
                ::pause();
        },
        ::testing::KilledBySignal(SIGHUP), "");
}

}  // namespace
