/*
 * Brings posted messages and timer ticks to windows through CWnd::SendMessage. A posted message
 * travels as a Qt event to one shared sink in the application's thread, while a tick comes from a
 * QTimer parented to the window's widget. Both keep the HWND and look the window up only on
 * delivery, so a handle that no longer resolves is dropped quietly. A separate counter tracks
 * nested modal scopes.
 */
#include "platform/afx/posted_message.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <mutex>
#include <new>

#include "platform/afx/wnd.h"

namespace {

const QEvent::Type kPostedType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedEvent : QEvent {
    PostedEvent(HWND h, UINT m, WPARAM w, LPARAM l) : QEvent(kPostedType), hWnd(h), uMsg(m), wParam(w), lParam(l) {}
    HWND hWnd;
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
};

// Lives on the UI thread and hands posted messages to their windows there.
class PostedSink : public QObject {
public:
    bool event(QEvent* e) override
    {
        // This check also makes the downcast below valid; other events keep QObject's handling.
        if (e->type() != kPostedType)
            return QObject::event(e);
        const auto* p = static_cast<PostedEvent*>(e);
        if (CWnd* pWnd = CWnd::FromHandle(p->hWnd))
            pWnd->SendMessage(p->uMsg, p->wParam, p->lParam);
        return true;
    }
};

QObject* Sink()
{
    // Made on first use, from whichever thread posts first, and handed to the UI thread,
    // which owns it from then on.
    static QObject* s_pSink = [] {
        auto* pSink = new PostedSink;
        // Qt lets an object be pushed only from the thread it lives in, so its creator moves it
        // before the pointer is shared.
        if (QCoreApplication* pApp = QCoreApplication::instance())
            pSink->moveToThread(pApp->thread());
        return pSink;
    }();
    return s_pSink;
}

std::mutex g_sinkLock;

// A window's timers, children of its widget so that they end with it.
class WindowTimer : public QTimer {
public:
    WindowTimer(QWidget* parent, HWND hWnd, UINT_PTR nID) : QTimer(parent), m_hWnd(hWnd), m_nID(nID)
    {
        connect(this, &QTimer::timeout, this, [this] {
            if (CWnd* pWnd = CWnd::FromHandle(m_hWnd))
                pWnd->SendMessage(WM_TIMER, m_nID, 0);
        });
    }
    HWND m_hWnd;
    UINT_PTR m_nID;
};

// WindowTimer has no Q_OBJECT, so qobject_cast could not tell it from a plain QTimer; dynamic_cast
// can.
WindowTimer* FindTimer(QWidget* widget, UINT_PTR nID)
{
    for (QObject* child : widget->children()) {
        auto* pTimer = dynamic_cast<WindowTimer*>(child);
        if (pTimer && pTimer->m_nID == nID)
            return pTimer;
    }
    return nullptr;
}

// A depth, not a flag: two nested scopes count 1, 2, 1, 0, so leaving the inner one keeps the
// state modal.
int g_nModalDepth = 0;

}  // namespace

BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (!QCoreApplication::instance())
        return FALSE;
    auto* pEvent = new (std::nothrow) PostedEvent(hWnd, uMsg, wParam, lParam);
    if (!pEvent)
        return FALSE;
    QObject* pSink = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_sinkLock);
        pSink = Sink();
    }
    // Qt owns the event from here and deletes it after delivery, so pEvent must not be used again.
    QCoreApplication::postEvent(pSink, pEvent);
    return TRUE;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    QWidget* widget = pWnd ? static_cast<QWidget*>(pWnd->GetWidget()) : nullptr;
    if (!widget)
        return 0;
    // One timer per id: id 7 set at 100 ms and then at 500 ms leaves a single timer, restarted at
    // 500.
    WindowTimer* pTimer = FindTimer(widget, nIDEvent);
    if (!pTimer)
        pTimer = new (std::nothrow) WindowTimer(widget, hWnd, nIDEvent);
    if (!pTimer)
        return 0;
    pTimer->start(static_cast<int>(uElapse));
    return nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    QWidget* widget = pWnd ? static_cast<QWidget*>(pWnd->GetWidget()) : nullptr;
    WindowTimer* pTimer = widget ? FindTimer(widget, nIDEvent) : nullptr;
    if (!pTimer)
        return FALSE;
    // Deletion also takes the timer out of the widget's children, so a second call for the id
    // returns FALSE.
    delete pTimer;
    return TRUE;
}

BOOL AfxIsModalActive()
{
    return g_nModalDepth > 0 || QApplication::activeModalWidget() != nullptr;
}

AfxModalScope::AfxModalScope()
{
    ++g_nModalDepth;
}

AfxModalScope::~AfxModalScope()
{
    --g_nModalDepth;
}
