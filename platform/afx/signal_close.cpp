// Signals become a close on the UI thread: the handler only writes a byte to a pipe (and arms
// the grace alarm), a socket notifier on the UI thread reads it, and from there the close
// goes as a person's would, once every modal loop above the main loop has ended.
#include "platform/afx/signal_close.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "platform/afx/posted_message.h"
#include "platform/afx/winapp.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
// While a close waits for modal loops to unwind, the UI thread looks again this often.
constexpr int kLookAgainMs = 20;

// Made once and kept for the process: a handler that runs while the watch is taken down
// still has somewhere to write.
int g_fdRead = -1;
int g_fdWrite = -1;
// The signal that asked for the close; 0 while none has.
std::atomic<int> g_nAsked{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

struct sigaction g_previous[kSignalCount];
bool g_bCaught[kSignalCount];
struct sigaction g_previousAlarm;
bool g_bLiving = false;

// Inside a handler: async-signal-safe calls only. Dies of nSignal as if it had never been
// caught, so that whoever waits sees what ended the program.
[[noreturn]] void EndBy(int nSignal)
{
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(nSignal, &dfl, nullptr);
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, nSignal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(nSignal);
    ::_exit(128 + nSignal);
}

void OnSignal(int nSignal)
{
    // A second one: whoever sent it will not wait for the close.
    int nNone = 0;
    if (!g_nAsked.compare_exchange_strong(nNone, nSignal))
        EndBy(nSignal);
    const int savedErrno = errno;
    ::alarm(kSignalCloseGraceSeconds);
    const char byte = 1;
    // A full pipe already holds a byte that wakes the UI thread.
    if (::write(g_fdWrite, &byte, 1) < 0) {
    }
    errno = savedErrno;
}

void OnAlarm(int nSignal)
{
    const int nAsked = g_nAsked.load();
    // Not our alarm: it ends the process as it would have without us.
    EndBy(nAsked != 0 ? nAsked : nSignal);
}

void Drain()
{
    char buffer[64];
    while (::read(g_fdRead, buffer, sizeof buffer) > 0) {
    }
}

// Ends the innermost popup or modal window, as Escape would; the loop that runs it returns
// once this event is done. True when nothing stands between the main loop and the close:
// no modal window or scope is left, and the main loop itself is the one running, so that
// nothing that waits on a window still to come back finds it gone.
bool ReadyToClose()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return false;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // A progress window's reject asks its operation to stop, and stays until it has.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return false;
    }
    return !AfxIsModalActive() && QThread::currentThread()->loopLevel() == 1;
}

}  // namespace

struct AfxSignalClose::State {
    QSocketNotifier notifier{g_fdRead, QSocketNotifier::Read};
    QTimer lookAgain;
    bool bClosing = false;

    State()
    {
        lookAgain.setInterval(kLookAgainMs);
        QObject::connect(&notifier, &QSocketNotifier::activated, [this]() {
            Drain();
            if (!bClosing && !lookAgain.isActive())
                Look();
        });
        QObject::connect(&lookAgain, &QTimer::timeout, [this]() { Look(); });
    }

    void Look()
    {
        if (!ReadyToClose()) {
            if (!lookAgain.isActive())
                lookAgain.start();
            return;
        }
        lookAgain.stop();
        bClosing = true;
        // The one close there is, through WM_CLOSE; a window that refuses it meets the
        // grace alarm instead.
        if (CWinApp* pApp = AfxGetApp())
            pApp->OnAppExit();
    }
};

AfxSignalClose::AfxSignalClose()
{
    if (g_bLiving || !QCoreApplication::instance())
        return;
    if (g_fdRead < 0) {
        int fds[2];
        // Without the pipe the signals keep their default: they end the program as before.
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
            return;
        g_fdRead = fds[0];
        g_fdWrite = fds[1];
    }
    Drain();  // what a signal during an earlier watch's end left behind
    g_nAsked = 0;
    m_pState = std::make_unique<State>();
    g_bLiving = true;

    struct sigaction action = {};
    action.sa_handler = &OnSignal;
    // One handler at a time: of two signals together, the first asks and the second ends.
    ::sigemptyset(&action.sa_mask);
    for (const int nSignal : kSignals)
        ::sigaddset(&action.sa_mask, nSignal);
    action.sa_flags = SA_RESTART;
    sigset_t unblock;
    ::sigemptyset(&unblock);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        g_bCaught[i] = false;
        if (::sigaction(kSignals[i], nullptr, &g_previous[i]) != 0)
            continue;
        // Ignored at start (SIGHUP under nohup, SIGINT for a background job): the one who
        // started us wants it so.
        if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN)
            continue;
        if (::sigaction(kSignals[i], &action, nullptr) == 0) {
            g_bCaught[i] = true;
            ::sigaddset(&unblock, kSignals[i]);
        }
    }
    struct sigaction alarmAction = {};
    alarmAction.sa_handler = &OnAlarm;
    ::sigemptyset(&alarmAction.sa_mask);
    ::sigaction(SIGALRM, &alarmAction, &g_previousAlarm);
    ::sigaddset(&unblock, SIGALRM);
    // A launcher may hand them over blocked, which would hold them back for ever; one that
    // came while they were blocked arrives now, and is handled once the main loop runs.
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

AfxSignalClose::~AfxSignalClose()
{
    if (!m_pState)
        return;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (g_bCaught[i])
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    // The close has been reached, or will never be asked for now.
    ::alarm(0);
    ::sigaction(SIGALRM, &g_previousAlarm, nullptr);
    m_pState.reset();
    g_bLiving = false;
}
