// The host of the application's file operations: while the work runs on its worker, the
// UI thread runs a loop of its own here. It answers the work's questions with the
// application's message boxes, and shows the progress in a modal window, once the work
// has gone on for a moment: the entry, a bar (busy until the whole is counted), the
// counts, the speed and the time left, and Cancel, which stops the work within a chunk.
// The window reads the operation ten times a second; the work never waits for it.
#include "platform/afx/progress_window.h"

#include <time.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/afx/grab_pause.h"
#include "platform/afx/posted_message.h"
#include "platform/afx/presenter.h"
#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"
#include "platform/win32/file_operation.h"

namespace {

long long MonotonicMs()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

ProgressClockFn g_pfnClock = &MonotonicMs;
long long g_msShowAfter = kProgressShowAfterMs;

// "About 3 minutes left": rounded as a person reads a clock.
QString TimeLeft(double seconds)
{
    if (seconds < 1.5)
        return QStringLiteral("About 1 second left");
    if (seconds < 60)
        return QStringLiteral("About %1 seconds left").arg(static_cast<int>(seconds + 0.5));
    const int minutes = static_cast<int>(seconds / 60 + 0.5);
    if (minutes < 90)
        return minutes == 1 ? QStringLiteral("About 1 minute left")
                            : QStringLiteral("About %1 minutes left").arg(minutes);
    return QStringLiteral("About %1 hours left").arg(static_cast<int>(seconds / 3600 + 0.5));
}

// A speed that follows the last few seconds rather than the whole run, so that the time
// left answers to a change of pace.
class Pace {
public:
    // Takes the amount done at a moment; returns the smoothed amount per second, 0 until
    // it has seen enough.
    double Take(long long msNow, double amount)
    {
        if (m_msLast < 0) {
            m_msLast = msNow;
            m_amountLast = amount;
            return 0;
        }
        const long long msSpan = msNow - m_msLast;
        if (msSpan < 250)
            return m_perSecond;
        const double sample = (amount - m_amountLast) * 1000.0 / static_cast<double>(msSpan);
        m_perSecond = m_perSecond == 0 ? sample : 0.7 * m_perSecond + 0.3 * sample;
        m_msLast = msNow;
        m_amountLast = amount;
        return m_perSecond;
    }

private:
    long long m_msLast = -1;
    double m_amountLast = 0;
    double m_perSecond = 0;
};

// Closing the window or pressing Escape asks to stop, as Cancel does; the window itself
// stays until the work has stopped.
class ProgressDialog : public QDialog {
public:
    ProgressDialog(QWidget* parent, CFileOperation& operation) : QDialog(parent), m_operation(operation)
    {
        setWindowModality(Qt::ApplicationModal);
        setMinimumWidth(420);
        auto* layout = new QVBoxLayout(this);
        m_entry = new QLabel(this);
        m_entry->setObjectName(QStringLiteral("progressEntry"));
        m_entry->setTextFormat(Qt::PlainText);
        m_bar = new QProgressBar(this);
        m_bar->setTextVisible(false);
        m_counts = new QLabel(this);
        m_counts->setObjectName(QStringLiteral("progressCounts"));
        m_rate = new QLabel(this);
        m_rate->setObjectName(QStringLiteral("progressRate"));
        m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("progressCancel"));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_cancel);
        layout->addWidget(m_entry);
        layout->addWidget(m_bar);
        layout->addWidget(m_counts);
        layout->addWidget(m_rate);
        layout->addLayout(buttons);
        connect(m_cancel, &QPushButton::clicked, this, [this]() { reject(); });
    }

    void reject() override
    {
        m_operation.Stop();
        m_cancel->setEnabled(false);
        m_rate->setText(QStringLiteral("Stopping..."));
    }

    void ShowProgress(long long msNow)
    {
        const OperationProgress progress = m_operation.Read();
        // Long paths keep their beginning and their name.
        const QString path = QString::fromStdU16String(progress.path);
        const int cxText = m_entry->contentsRect().width() > 0 ? m_entry->contentsRect().width() : 400;
        m_entry->setText(m_entry->fontMetrics().elidedText(path, Qt::ElideMiddle, cxText));

        const QLocale locale;
        const bool bBytes = progress.cbTotal > 0;
        QString counts;
        if (progress.bTotalsKnown && progress.nTotal > 0) {
            // Bytes say more of the time a copy takes than entries do.
            constexpr int kSteps = 1000;
            const double fraction = bBytes
                                        ? static_cast<double>(progress.cbDone) / static_cast<double>(progress.cbTotal)
                                        : static_cast<double>(progress.nDone) / static_cast<double>(progress.nTotal);
            m_bar->setRange(0, kSteps);
            m_bar->setValue(static_cast<int>((fraction < 1 ? fraction : 1) * kSteps));
            counts =
                QStringLiteral("%1 of %2 items").arg(locale.toString(progress.nDone), locale.toString(progress.nTotal));
            if (bBytes)
                counts += QStringLiteral(", %1 of %2")
                              .arg(locale.formattedDataSize(static_cast<qint64>(progress.cbDone)),
                                   locale.formattedDataSize(static_cast<qint64>(progress.cbTotal)));
        } else {
            m_bar->setRange(0, 0);  // busy: the whole is not known yet
            counts = QStringLiteral("%1 items").arg(locale.toString(progress.nDone));
            if (progress.cbDone > 0)
                counts += QStringLiteral(", %1").arg(locale.formattedDataSize(static_cast<qint64>(progress.cbDone)));
        }
        m_counts->setText(counts);
        if (progress.bStopped)
            return;

        const double bytesPerSecond = m_bytes.Take(msNow, static_cast<double>(progress.cbDone));
        const double entriesPerSecond = m_entries.Take(msNow, static_cast<double>(progress.nDone));
        QString rate;
        if (bytesPerSecond > 0)
            rate = QStringLiteral("%1/s").arg(locale.formattedDataSize(static_cast<qint64>(bytesPerSecond)));
        double secondsLeft = -1;
        if (progress.bTotalsKnown && bBytes && bytesPerSecond > 0 && progress.cbDone <= progress.cbTotal)
            secondsLeft = static_cast<double>(progress.cbTotal - progress.cbDone) / bytesPerSecond;
        else if (progress.bTotalsKnown && !bBytes && entriesPerSecond > 0 && progress.nDone <= progress.nTotal)
            secondsLeft = static_cast<double>(progress.nTotal - progress.nDone) / entriesPerSecond;
        if (secondsLeft >= 0)
            rate += (rate.isEmpty() ? QString() : QStringLiteral(", ")) + TimeLeft(secondsLeft);
        m_rate->setText(rate);
    }

private:
    CFileOperation& m_operation;
    QLabel* m_entry;
    QProgressBar* m_bar;
    QLabel* m_counts;
    QLabel* m_rate;
    QPushButton* m_cancel;
    Pace m_bytes;
    Pace m_entries;
};

QWidget* OwnerWidget()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    const CWinApp* pApp = AfxGetApp();
    return pApp ? WindowBridge::Widget(pApp->m_pMainWnd) : nullptr;
}

class ProgressHost : public OperationHost {
public:
    void Run(CFileOperation& op) override
    {
        // The worker wakes this loop with an empty call: nothing of this frame is touched
        // from its thread, so nothing is left to race once the loop has returned.
        op.SetWake([] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            WaitWithoutWindow(op);
            op.SetWake({});
            return;
        }
        // Whatever would change the panes under the work waits until it has ended, and
        // the window's Cancel takes the mouse from a drop that holds it.
        AfxModalScope modal;
        AfxMouseGrabPause pause;
        const long long msStart = g_pfnClock();
        QPointer<ProgressDialog> dialog;
        bool bAsking = false;
        QTimer tick;
        tick.setInterval(kProgressPaintEveryMs);
        QObject::connect(&tick, &QTimer::timeout, [&]() {
            const long long msNow = g_pfnClock();
            // Never over a question that is up: a window opened after it would take the
            // keyboard and the mouse from it, which the work waits on.
            if (!dialog && !bAsking && msNow - msStart >= g_msShowAfter && !op.Finished()) {
                dialog = new ProgressDialog(OwnerWidget(), op);
                dialog->setWindowTitle(QString::fromStdU16String(op.Title()));
                dialog->ShowProgress(msNow);
                dialog->show();
            } else if (dialog) {
                dialog->ShowProgress(msNow);
            }
        });
        tick.start();
        while (!op.Finished()) {
            // Until the window shows, a key or a click waits for the work instead of
            // starting another command; the window is modal once it is there.
            const QEventLoop::ProcessEventsFlags flags = dialog ? QEventLoop::AllEvents
                                                                : QEventLoop::ExcludeUserInputEvents;
            QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
            bAsking = true;
            while (op.ServePending()) {
            }
            bAsking = false;
        }
        tick.stop();
        op.SetWake({});
        delete dialog.data();
    }

private:
    static void WaitWithoutWindow(CFileOperation& op)
    {
        while (!op.Finished()) {
            if (!op.ServePending())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
};

// The operations' boxes, as the application's message boxes, with the reason and the
// further lines that the presenter can show.
class AppOperationPresenter : public OperationPresenter {
public:
    int Ask(const OperationMessage& message) override
    {
        const CWinApp* pApp = AfxGetApp();
        LPCWSTR lpszCaption = pApp && pApp->m_pszAppName ? pApp->m_pszAppName : u"";
        AfxModalScope modal;
        return AfxGetPresenter().ShowOperationMessage(message, lpszCaption);
    }
};

ProgressHost g_host;
AppOperationPresenter g_presenter;

}  // namespace

void AfxInstallProgressWindow()
{
    SetOperationHost(&g_host);
    SetOperationPresenter(&g_presenter);
}

ProgressClockFn AfxSetProgressClock(ProgressClockFn pfnClock)
{
    ProgressClockFn pfnPrevious = g_pfnClock;
    g_pfnClock = pfnClock ? pfnClock : &MonotonicMs;
    return pfnPrevious;
}

long long AfxSetProgressShowAfter(long long msShowAfter)
{
    const long long msPrevious = g_msShowAfter;
    g_msShowAfter = msShowAfter < 0 ? kProgressShowAfterMs : msShowAfter;
    return msPrevious;
}
