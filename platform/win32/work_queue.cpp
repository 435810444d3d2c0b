#include "platform/win32/work_queue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <list>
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

    // The program's end: idle threads are joined, busy ones left to the process's end. The
    // pool itself is never freed, so that a routine that returns late finds it still there.
    void Stop()
    {
        std::vector<std::thread> idle;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopping = true;
            for (Worker& worker : m_threads) {
                if (!worker.thread.joinable())
                    continue;
                if (worker.bBusy)
                    worker.thread.detach();
                else
                    idle.push_back(std::move(worker.thread));
            }
        }
        m_wake.notify_all();
        for (std::thread& thread : idle)
            thread.join();
    }

    bool Queue(LPTHREAD_START_ROUTINE pfn, LPVOID pv, bool bLong)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopping)
            return false;
        // Threads start as the work needs them, so that a program that never queues has none.
        // A thread that cannot start leaves the work to those there are; with none, the work
        // is refused, never queued: the caller still owns its context. A long routine may
        // have a thread beyond the pool's own, so that routines blocked on a dead mount
        // never starve the rest.
        const unsigned nLong = m_nLong + (bLong ? 1 : 0);
        const unsigned nAllowed = m_nThreads + std::min(nLong, kMostLongThreads);
        if (m_threads.size() < nAllowed && m_work.size() + 1 > m_nIdle) {
            try {
                m_threads.emplace_back();
                Worker* pWorker = &m_threads.back();
                pWorker->thread = std::thread([this, pWorker] { Run(*pWorker); });
            } catch (const std::exception&) {
                if (!m_threads.empty() && !m_threads.back().thread.joinable())
                    m_threads.pop_back();
                if (m_threads.empty())
                    throw;
            }
        }
        m_work.push_back({pfn, pv, bLong});
        ++m_nPending;
        if (bLong)
            ++m_nLong;
        m_wake.notify_one();
        return true;
    }

    DWORD Threads() const { return m_nThreads; }

    bool Held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bHeld;
    }

    DWORD Pending()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nPending;
    }

    void Hold(bool bHold)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bHeld = bHold;
            m_nLetThrough = 0;
        }
        m_wake.notify_all();
    }

    void LetThrough(unsigned nRoutines)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nLetThrough += nRoutines;
        }
        m_wake.notify_all();
    }

private:
    static constexpr unsigned kMostLongThreads = 64;

    struct Work {
        LPTHREAD_START_ROUTINE pfn;
        LPVOID pv;
        bool bLong;
    };
    struct Worker {
        std::thread thread;
        bool bBusy = false;
    };

    void Run(Worker& worker)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_nIdle;
            m_wake.wait(lock, [this] { return m_bStopping || (!m_work.empty() && (!m_bHeld || m_nLetThrough > 0)); });
            --m_nIdle;
            if (m_bStopping || m_work.empty() || (m_bHeld && m_nLetThrough == 0))
                return;
            if (m_bHeld)
                --m_nLetThrough;
            const Work work = m_work.front();
            m_work.pop_front();
            worker.bBusy = true;
            lock.unlock();
            work.pfn(work.pv);
            lock.lock();
            worker.bBusy = false;
            --m_nPending;
            if (work.bLong)
                --m_nLong;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Work> m_work;
    // A list, so that a worker's record stays where it is while others are added.
    std::list<Worker> m_threads;
    unsigned m_nThreads = 1;
    unsigned m_nIdle = 0;
    unsigned m_nLong = 0;
    DWORD m_nPending = 0;
    bool m_bStopping = false;
    bool m_bHeld = false;
    unsigned m_nLetThrough = 0;  // routines that start in spite of the hold
};

WorkerPool& Pool()
{
    static WorkerPool* s_pPool = new WorkerPool;
    // Ends the pool's threads at the program's end as far as they can be ended.
    static struct Stopper {
        ~Stopper() { s_pPool->Stop(); }
    } s_stopper;
    return *s_pPool;
}

}  // namespace

BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE pfn, LPVOID pvContext, DWORD dwFlags)
{
    if (!pfn) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A thread or the queue's memory that cannot be had fails as no memory.
    return Guarded(FALSE, [&] {
        if (Pool().Queue(pfn, pvContext, (dwFlags & WT_EXECUTELONGFUNCTION) != 0))
            return TRUE;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    });
}

DWORD GetPendingWorkItemCount()
{
    return Pool().Pending();
}

DWORD GetWorkerThreadCount()
{
    return Pool().Threads();
}

void HoldWorkItems(BOOL bHold)
{
    Pool().Hold(bHold != FALSE);
}

void LetWorkItemsThrough(DWORD nRoutines)
{
    Pool().LetThrough(nRoutines);
}

BOOL AreWorkItemsHeld()
{
    return Pool().Held() ? TRUE : FALSE;
}
