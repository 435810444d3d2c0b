// An operation's state, shared by its worker, its counting thread and the thread that
// started it; and the default way to wait on it, without a window.
#include "platform/win32/file_operation.h"

#include <chrono>
#include <thread>

#include "platform/win32/error_text.h"
#include "platform/win32/faults.h"
#include "platform/win32/text.h"

namespace {

OperationHost* g_pHost = nullptr;
OperationPresenter* g_pPresenter = nullptr;

// Room for a message naming two full paths, and for its reason.
constexpr int kLineChars = 4 * MAX_PATH;

int DefaultAnswer(UINT nType)
{
    return (nType & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

int AskPresenter(OperationPresenter* pPresenter, const OperationMessage& message)
{
    return pPresenter != nullptr ? pPresenter->Ask(message) : DefaultAnswer(message.nType);
}

}  // namespace

CFileOperation::CFileOperation(LPCWSTR pszTitle, OperationPresenter* pPresenter)
    : m_title(pszTitle != nullptr ? pszTitle : u""),
      m_pPresenter(pPresenter != nullptr ? pPresenter : g_pPresenter)
{
}

CFileOperation::~CFileOperation() = default;

BOOL CFileOperation::Entry(LPCWSTR pszPath, ULONGLONG cbEntry)
{
    if (m_pPresenter != nullptr)
        m_pPresenter->OnEntry(*this, pszPath != nullptr ? pszPath : u"", cbEntry);
    if (Stopped())
        return FALSE;
    DWORD nNamed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        nNamed = ++m_nNamed;
        try {
            m_progress.path.assign(pszPath != nullptr ? pszPath : u"");
        } catch (...) {
            m_progress.path.clear();  // short of memory: the window names no entry
        }
    }
    const int nStall = DeviceFaultSettings().nOperationStallsAtEntry;
    if (nStall > 0 && nNamed == static_cast<DWORD>(nStall)) {
        DeviceFaultSettings().bStalled = true;
        while (!Stopped())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return FALSE;
    }
    return TRUE;
}

BOOL CFileOperation::Bytes(ULONGLONG cbWritten)
{
    if (cbWritten != 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_progress.cbDone += cbWritten;
    }
    return Stopped() ? FALSE : TRUE;
}

void CFileOperation::Totals(DWORD nEntries, ULONGLONG cbTotal)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress.nTotal = nEntries;
    m_progress.cbTotal = cbTotal;
    m_progress.bTotalsKnown = TRUE;
}

OperationProgress CFileOperation::Read() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    OperationProgress progress = m_progress;
    // Done: every entry named before the current one, and that one too at the end.
    progress.nDone = m_bFinished ? m_nNamed : m_nNamed > 0 ? m_nNamed - 1 : 0;
    progress.bStopped = Stopped();
    return progress;
}

int CFileOperation::Failures() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nFailures;
}

int CFileOperation::Pose(const OperationMessage& message)
{
    if (m_bInline)
        return AskPresenter(m_pPresenter, message);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_pPending = &message;
    m_bAnswered = false;
    lock.unlock();
    Wake();
    lock.lock();
    m_changed.wait(lock, [this] { return m_bAnswered; });
    m_pPending = nullptr;
    return m_nAnswer;
}

int CFileOperation::Ask(LPCWSTR pszText, UINT nType)
{
    const OperationMessage message{pszText, nullptr, nullptr, nType, FALSE};
    return Pose(message);
}

void CFileOperation::Fail(LPCWSTR pszText, DWORD dwError)
{
    // Once stopped, what the stop cut short is no failure of the person's concern.
    if (Stopped())
        return;
    LPCWSTR pszReason = ErrorReason(dwError);
    int nFailure;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        nFailure = ++m_nFailures;
        if (m_bSilent) {
            // Kept for the box at the end, as one line: the sentence, then why. Short of
            // memory, the box still counts what it cannot list.
            ++m_nUnshown;
            try {
                if (!m_unshown.empty())
                    m_unshown += u'\n';
                m_unshown += pszText;
                if (pszReason != nullptr) {
                    m_unshown += u' ';
                    m_unshown += pszReason;
                }
            } catch (...) {
            }
            return;
        }
    }
    const OperationMessage message{pszText, pszReason, nullptr, MB_OK | MB_ICONHAND, nFailure >= 2 ? TRUE : FALSE};
    const int nAnswer = Pose(message);
    if (nAnswer == IDABORT)
        Stop();
    else if (nAnswer == IDIGNORE)
        m_bSilent = true;
}

BOOL CFileOperation::ServePending()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_pPending == nullptr || m_bAnswered)
        return FALSE;
    const OperationMessage message = *m_pPending;
    lock.unlock();
    // The worker waits, so the message it points to stays.
    const int nAnswer = AskPresenter(m_pPresenter, message);
    lock.lock();
    m_nAnswer = nAnswer;
    m_bAnswered = true;
    lock.unlock();
    m_changed.notify_all();
    return TRUE;
}

BOOL CFileOperation::Finished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bFinished ? TRUE : FALSE;
}

void CFileOperation::SetWake(std::function<void()> wake)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake = std::move(wake);
}

void CFileOperation::Wake()
{
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wake = m_wake;
    }
    m_changed.notify_all();
    if (wake)
        wake();
}

void CFileOperation::Run(const std::function<void()>& work, const std::function<void()>& count)
{
    std::thread worker;
    try {
        worker = std::thread([&] {
            work();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bFinished = true;
            }
            Wake();
        });
    } catch (...) {
        // No thread to be had: the work runs here, and asks its questions here too.
        m_bInline = true;
        work();
        m_bFinished = true;
        ShowSummary();
        return;
    }
    std::thread counter;
    if (count) {
        try {
            counter = std::thread([&] { count(); });
        } catch (...) {
            // Without a count the bar stays busy; the work is the same.
        }
    }

    if (g_pHost != nullptr) {
        g_pHost->Run(*this);
    } else {
        // Without a window: this thread only answers, as each question comes.
        while (true) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_bFinished || (m_pPending != nullptr && !m_bAnswered); });
            if (m_bFinished)
                break;
            lock.unlock();
            ServePending();
        }
    }
    worker.join();
    m_bCountEnds = true;
    if (counter.joinable())
        counter.join();
    ShowSummary();
}

void CFileOperation::ShowSummary()
{
    if (m_nUnshown == 0)
        return;
    WCHAR szText[kLineChars];
    if (FormatText(szText, m_nUnshown == 1 ? u"%d more failure was not shown:" : u"%d more failures were not shown:",
                   m_nUnshown) < 0)
        szText[0] = 0;
    const OperationMessage message{szText, nullptr, m_unshown.c_str(), MB_OK | MB_ICONHAND, FALSE};
    AskPresenter(m_pPresenter, message);
}

OperationHost* SetOperationHost(OperationHost* pHost)
{
    OperationHost* pPrevious = g_pHost;
    g_pHost = pHost;
    return pPrevious;
}

OperationPresenter* SetOperationPresenter(OperationPresenter* pPresenter)
{
    OperationPresenter* pPrevious = g_pPresenter;
    g_pPresenter = pPresenter;
    return pPrevious;
}

OperationPresenter* GetOperationPresenter()
{
    return g_pPresenter;
}

void ReportFailure(LPCWSTR pszText, DWORD dwError)
{
    const OperationMessage message{pszText, ErrorReason(dwError), nullptr, MB_OK | MB_ICONHAND, FALSE};
    AskPresenter(g_pPresenter, message);
}

int AskNow(LPCWSTR pszText, UINT nType)
{
    const OperationMessage message{pszText, nullptr, nullptr, nType, FALSE};
    return AskPresenter(g_pPresenter, message);
}
