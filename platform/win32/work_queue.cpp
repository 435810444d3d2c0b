#include "platform/win32/work_queue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/guarded.h"

namespace {

class WorkerPool {
public:
    WorkerPool()
    {
        const unsigned nCores = std::max(1u, std::thread::hardware_concurrency());
        m_nThreads = std::min(nCores, 8u);
    }

    ~WorkerPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    bool Queue(LPTHREAD_START_ROUTINE pfn, LPVOID pv)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopping)
            return false;
        // Threads start as the work needs them, so that a program that never queues has none.
        // A thread that cannot start leaves the work to those there are; with none, the work
        // is refused, never queued: the caller still owns its context.
        if (m_threads.size() < m_nThreads && m_work.size() + 1 > m_nIdle) {
            try {
                m_threads.emplace_back([this] { Run(); });
            } catch (const std::exception&) {
                if (m_threads.empty())
                    throw;
            }
        }
        m_work.push_back({pfn, pv});
        m_wake.notify_one();
        return true;
    }

    DWORD Threads() const { return m_nThreads; }

    bool Held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bHeld;
    }

    void Hold(bool bHold)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bHeld = bHold;
        }
        m_wake.notify_all();
    }

private:
    struct Work {
        LPTHREAD_START_ROUTINE pfn;
        LPVOID pv;
    };

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_nIdle;
            m_wake.wait(lock, [this] { return m_bStopping || (!m_work.empty() && !m_bHeld); });
            --m_nIdle;
            if (m_work.empty() || m_bHeld)
                return;  // stopping
            const Work work = m_work.front();
            m_work.pop_front();
            lock.unlock();
            work.pfn(work.pv);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Work> m_work;
    std::vector<std::thread> m_threads;
    unsigned m_nThreads = 1;
    unsigned m_nIdle = 0;
    bool m_bStopping = false;
    bool m_bHeld = false;
};

WorkerPool& Pool()
{
    static WorkerPool s_pool;
    return s_pool;
}

}  // namespace

BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE pfn, LPVOID pvContext, DWORD dwFlags)
{
    (void)dwFlags;
    if (!pfn) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A thread or the queue's memory that cannot be had fails as no memory.
    return Guarded(FALSE, [&] {
        if (Pool().Queue(pfn, pvContext))
            return TRUE;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    });
}

DWORD GetWorkerThreadCount()
{
    return Pool().Threads();
}

void HoldWorkItems(BOOL bHold)
{
    Pool().Hold(bHold != FALSE);
}

BOOL AreWorkItemsHeld()
{
    return Pool().Held() ? TRUE : FALSE;
}
