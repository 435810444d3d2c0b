// For the benchmarks that time a command in the started window: the longest time the UI
// thread took no events while it ran, which is how long a person sees a window that does
// not answer. A precise timer ticks every few milliseconds; the figure is the longest span
// between two ticks, the start and the first tick, or the last tick and the stop. A nested
// loop (a modal window's, or a progress window taking its events) runs timers too, so the
// time spent in it counts as answering. Header only, and apart from the harness, which
// stands on POSIX alone.
#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>

#include "bench/harness/harness.h"

namespace bench {

class AnswerWatch : public QObject {
public:
    explicit AnswerWatch(int nIntervalMs = 5)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(nIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    }

    void Start()
    {
        m_longestMs = 0;
        m_lastMs = Now();
        m_timer.start();
    }

    // The longest span without a tick since Start, in ms.
    double Stop()
    {
        Tick();
        m_timer.stop();
        return m_longestMs;
    }

private:
    void Tick()
    {
        const double nowMs = Now();
        m_longestMs = std::max(m_longestMs, nowMs - m_lastMs);
        m_lastMs = nowMs;
    }

    QTimer m_timer;
    double m_lastMs = 0;
    double m_longestMs = 0;
};

}  // namespace bench
