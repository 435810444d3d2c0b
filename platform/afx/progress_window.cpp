// The progress window: nothing for work that ends within a second; after that, a modal
// window that names the current entry, counts what is done and offers Cancel. The work
// runs on the UI thread, so the window lives on the events it takes between entries.
#include "platform/afx/progress_window.h"

#include <time.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"
#include "platform/win32/progress.h"

namespace {

long long MonotonicMs()
{
    // The coarse clock is read without a system call: cheap enough for every entry.
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

ProgressClockFn g_pfnClock = &MonotonicMs;

// Closing the window or pressing Escape asks to stop, as Cancel does; the window itself
// stays until the work has stopped.
class ProgressDialog : public QDialog {
public:
    ProgressDialog(QWidget* parent, bool* pbCancelled) : QDialog(parent), m_pbCancelled(pbCancelled)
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
        m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("progressCancel"));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_cancel);
        layout->addWidget(m_entry);
        layout->addWidget(m_bar);
        layout->addWidget(m_counts);
        layout->addLayout(buttons);
        connect(m_cancel, &QPushButton::clicked, this, [this]() { reject(); });
    }

    void reject() override
    {
        *m_pbCancelled = true;
        m_cancel->setEnabled(false);
    }

    void ShowProgress(LPCWSTR pszPath, DWORD nDone, DWORD nTotal, ULONGLONG cbDone, ULONGLONG cbTotal)
    {
        // Long paths keep their beginning and their name.
        const QString path = QString::fromStdU16String(pszPath);
        const int cxText = m_entry->contentsRect().width() > 0 ? m_entry->contentsRect().width() : 400;
        m_entry->setText(m_entry->fontMetrics().elidedText(path, Qt::ElideMiddle, cxText));
        const QLocale locale;
        QString counts;
        if (nTotal > 0) {
            m_bar->setRange(0, static_cast<int>(nTotal > 0x7FFFFFFF ? 0x7FFFFFFF : nTotal));
            m_bar->setValue(static_cast<int>(nDone < nTotal ? nDone : nTotal));
            counts = QStringLiteral("%1 of %2 items").arg(locale.toString(nDone), locale.toString(nTotal));
            if (cbTotal > 0)
                counts += QStringLiteral(", %1 of %2")
                              .arg(locale.formattedDataSize(static_cast<qint64>(cbDone)),
                                   locale.formattedDataSize(static_cast<qint64>(cbTotal)));
        } else {
            m_bar->setRange(0, 0);  // busy: the whole is not known
            counts = QStringLiteral("%1 items").arg(locale.toString(nDone));
            if (cbDone > 0)
                counts += QStringLiteral(", %1").arg(locale.formattedDataSize(static_cast<qint64>(cbDone)));
        }
        m_counts->setText(counts);
    }

private:
    bool* m_pbCancelled;
    QLabel* m_entry;
    QProgressBar* m_bar;
    QLabel* m_counts;
    QPushButton* m_cancel;
};

class ProgressWindow : public ProgressSink {
public:
    void Begin(LPCWSTR pszTitle) override
    {
        m_title = QString::fromStdU16String(pszTitle);
        m_msStart = g_pfnClock();
        m_msNextLook = m_msStart + kProgressShowAfterMs;
        m_nTotal = 0;
        m_cbTotal = 0;
        m_nSeen = 0;
        m_cbSeen = 0;
        m_bCancelled = false;
    }

    void Totals(DWORD nEntries, ULONGLONG cbTotal) override
    {
        m_nTotal = nEntries;
        m_cbTotal = cbTotal;
    }

    BOOL Entry(LPCWSTR pszPath, ULONGLONG cbEntry) override
    {
        ++m_nSeen;
        m_cbSeen += cbEntry;
        const long long msNow = g_pfnClock();
        if (msNow < m_msNextLook)
            return m_bCancelled ? FALSE : TRUE;
        m_msNextLook = msNow + kProgressPumpEveryMs;
        if (!m_dialog && !Open())
            return TRUE;
        // What is done: every entry before this one.
        m_dialog->ShowProgress(pszPath, m_nSeen - 1, m_nTotal, m_cbSeen - cbEntry, m_cbTotal);
        QCoreApplication::processEvents();
        return m_bCancelled ? FALSE : TRUE;
    }

    void End() override
    {
        delete m_dialog.data();
        m_title.clear();
    }

private:
    bool Open()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        const CWinApp* pApp = AfxGetApp();
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner)
            owner = pApp ? WindowBridge::Widget(pApp->m_pMainWnd) : nullptr;
        m_dialog = new ProgressDialog(owner, &m_bCancelled);
        m_dialog->setWindowTitle(m_title);
        m_dialog->show();
        return true;
    }

    QString m_title;
    // Owned here, though a child of its owner for placement and modality: the pointer
    // clears itself should the owner take it down first.
    QPointer<ProgressDialog> m_dialog;
    long long m_msStart = 0;
    long long m_msNextLook = 0;
    DWORD m_nTotal = 0;
    ULONGLONG m_cbTotal = 0;
    DWORD m_nSeen = 0;
    ULONGLONG m_cbSeen = 0;
    bool m_bCancelled = false;
};

ProgressWindow g_window;

}  // namespace

void AfxInstallProgressWindow()
{
    SetProgressSink(&g_window);
}

ProgressClockFn AfxSetProgressClock(ProgressClockFn pfnClock)
{
    ProgressClockFn pfnPrevious = g_pfnClock;
    g_pfnClock = pfnClock ? pfnClock : &MonotonicMs;
    return pfnPrevious;
}
