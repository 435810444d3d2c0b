// One long file operation (a copy, move, delete or paste) as an object of its own: its
// progress, its stop, its questions and its failures. The work runs on a worker thread;
// the thread that started it (the UI thread) shows the progress and answers the questions
// while it waits, and the worker waits for each answer. Nothing of an operation lives
// anywhere else, so two operations never share a stop or a count.
//
// The calls the work makes sit on its hot paths (one per entry of a 20,000-file copy):
// they allocate nothing but the entry's name, and take an uncontended lock at most.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "platform/win32/window_types.h"

// The answers of a failure's box beyond OK, offered from an operation's second failure on.
constexpr int IDABORT = 3;   // stop the operation
constexpr int IDIGNORE = 5;  // go on without asking again

// What an operation shows the person in a modal box.
struct OperationMessage {
    LPCWSTR pszText;     // the sentence, the box's first line
    LPCWSTR pszReason;   // why, in plain words, on a line of its own; null for none
    LPCWSTR pszDetails;  // further lines, one per failure not shown as it happened; null for none
    UINT nType;          // MB_OK | MB_ICONHAND for a failure, MB_YESNO | ... for a question
    BOOL bOfferStop;     // the box also offers IDABORT and IDIGNORE
};

class CFileOperation;

// Who shows an operation's boxes: the application's message box, or a test's script.
class OperationPresenter {
public:
    virtual ~OperationPresenter() = default;
    // On the thread that started the operation. Returns the button chosen.
    virtual int Ask(const OperationMessage& message) = 0;
    // On the worker, just before it handles each entry: a test changes the disk or stops
    // the operation here, at the worst moment.
    virtual void OnEntry(CFileOperation& operation, LPCWSTR pszPath, ULONGLONG cbEntry)
    {
        (void)operation;
        (void)pszPath;
        (void)cbEntry;
    }
};

// What the starting thread sees of the work, at any moment.
struct OperationProgress {
    std::u16string path;  // the entry being handled
    DWORD nDone = 0;      // entries done (every one named before the current)
    DWORD nTotal = 0;     // 0: not known yet
    ULONGLONG cbDone = 0;
    ULONGLONG cbTotal = 0;  // 0: not known, or no bytes to count
    BOOL bTotalsKnown = FALSE;
    BOOL bStopped = FALSE;
};

class CFileOperation {
public:
    // pPresenter null: the application's (SetOperationPresenter).
    explicit CFileOperation(LPCWSTR pszTitle, OperationPresenter* pPresenter = nullptr);
    ~CFileOperation();
    CFileOperation(const CFileOperation&) = delete;
    CFileOperation& operator=(const CFileOperation&) = delete;

    // ---- For the work, on the worker thread -----------------------------------------------

    // The work is about to handle this entry (cbEntry: the bytes it will write for it, 0
    // when bytes mean nothing). FALSE once stopped: the work then leaves this entry alone.
    BOOL Entry(LPCWSTR pszPath, ULONGLONG cbEntry);
    // cbWritten more bytes are written inside the current entry. FALSE once stopped: the
    // work then gives up the entry and removes what it wrote of it.
    BOOL Bytes(ULONGLONG cbWritten);
    BOOL Stopped() const { return m_bStopped.load(std::memory_order_relaxed); }
    // The whole work, once known (also from the counting thread).
    void Totals(DWORD nEntries, ULONGLONG cbTotal);
    // A question; waits for the answer given on the starting thread.
    int Ask(LPCWSTR pszText, UINT nType);
    // One failure, with the error that says why. Shown at once with OK, from the second
    // failure on also with Stop and "go on without asking"; once the person chose the
    // latter, kept for one box at the end. Nothing is reported once the work is stopped.
    void Fail(LPCWSTR pszText, DWORD dwError);
    // For the counting thread: FALSE once the work has ended or was stopped.
    BOOL CountGoesOn() const { return !m_bCountEnds.load(std::memory_order_relaxed); }

    // ---- For anyone ------------------------------------------------------------------------

    void Stop() { m_bStopped.store(true, std::memory_order_relaxed); }
    LPCWSTR Title() const { return m_title.c_str(); }
    OperationProgress Read() const;
    // Failures reported so far, shown or not.
    int Failures() const;

    // ---- For the thread that starts it ------------------------------------------------------

    // Runs work on a worker thread, and count (if any) beside it, and returns when the work
    // has ended: meanwhile this thread answers the questions, through the application's
    // host where there is one (SetOperationHost), else by waiting on them here. Then the
    // failures that were not shown are shown in one box.
    void Run(const std::function<void()>& work, const std::function<void()>& count = {});

    // ---- For a host ---------------------------------------------------------------------------

    // Answers the pending question, if there is one: TRUE when one was answered.
    BOOL ServePending();
    BOOL Finished() const;
    // How the worker wakes the starting thread for a question or at its end; set by the
    // host before the work starts, called on the worker.
    void SetWake(std::function<void()> wake);

private:
    int Pose(const OperationMessage& message);
    void Wake();
    void ShowSummary();

    std::u16string m_title;
    OperationPresenter* m_pPresenter;
    std::atomic<bool> m_bStopped{false};
    std::atomic<bool> m_bCountEnds{false};
    std::atomic<bool> m_bSilent{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_wake;
    // Guarded by m_mutex:
    OperationProgress m_progress;
    const OperationMessage* m_pPending = nullptr;
    int m_nAnswer = 0;
    bool m_bAnswered = false;
    bool m_bFinished = false;
    bool m_bInline = false;  // the work runs on the starting thread: no worker could start
    DWORD m_nNamed = 0;
    int m_nFailures = 0;
    int m_nUnshown = 0;
    std::u16string m_unshown;  // "sentence: reason" lines
};

// Runs operations for the application: the window framework puts its progress window
// here at start-up. Run returns once op.Finished() holds, having served every question.
class OperationHost {
public:
    virtual ~OperationHost() = default;
    virtual void Run(CFileOperation& op) = 0;
};

// Return the previous one; null: operations wait on their questions without a window.
OperationHost* SetOperationHost(OperationHost* pHost);
// The presenter of operations that name none; null: every box is answered at once (OK or
// Yes), as code without a window needs.
OperationPresenter* SetOperationPresenter(OperationPresenter* pPresenter);
OperationPresenter* GetOperationPresenter();

// Outside a running operation (creating or renaming one entry, the question before a
// delete), on the calling thread, through the application's presenter: a failure, shown
// at once with its reason, and a question, which returns the button chosen.
void ReportFailure(LPCWSTR pszText, DWORD dwError);
int AskNow(LPCWSTR pszText, UINT nType);
