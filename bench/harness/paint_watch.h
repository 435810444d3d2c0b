// For the benchmarks that time the started window: notes each paint of the row views of a
// pane, so that a measurement ends when what a person waits for is on screen. Header only,
// and apart from the harness, which stands on POSIX alone.
#pragma once

#include <QAbstractItemView>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

#include "platform/afx/wnd.h"

namespace bench {

class PaintWatch : public QObject {
public:
    // Watches every row view of the window's widget, and the widget itself if it is one.
    // With `shows`, only a paint while it holds counts: the paint that puts a change on
    // screen, not one before the change has reached the pane.
    explicit PaintWatch(const CWnd* pWnd, std::function<bool()> shows = {}) : m_shows(std::move(shows))
    {
        auto* pWidget = static_cast<QWidget*>(pWnd->GetWidget());
        for (QAbstractItemView* pView : pWidget->findChildren<QAbstractItemView*>())
            pView->viewport()->installEventFilter(this);
        if (auto* pSelf = qobject_cast<QAbstractItemView*>(pWidget))
            pSelf->viewport()->installEventFilter(this);
    }

    bool m_bPainted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && (!m_shows || m_shows()))
            m_bPainted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_shows;
};

}  // namespace bench
