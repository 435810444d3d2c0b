// For the benchmarks that time the started window: notes each paint of the row views of a
// list pane, so that a measurement ends when the rows a person waits for are on screen.
// Header only, and apart from the harness, which stands on POSIX alone.
#pragma once

#include <QAbstractItemView>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include "platform/afx/wnd.h"

namespace bench {

class PaintWatch : public QObject {
public:
    // Watches every row view of the window's widget, and the widget itself if it is one.
    explicit PaintWatch(const CWnd* pWnd)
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
        if (event->type() == QEvent::Paint)
            m_bPainted = true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace bench
