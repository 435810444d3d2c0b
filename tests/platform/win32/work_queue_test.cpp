// The worker pool: routines that wait long (a mount that does not answer) never starve the
// rest, and never hold up the program's end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "platform/win32/work_queue.h"

namespace {

struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool bOpen = false;
    int nInside = 0;
    int nDone = 0;
};

DWORD WaitAtGate(LPVOID pv)
{
    Gate& gate = *static_cast<Gate*>(pv);
    std::unique_lock<std::mutex> lock(gate.mutex);
    ++gate.nInside;
    gate.changed.notify_all();
    gate.changed.wait(lock, [&] { return gate.bOpen; });
    ++gate.nDone;
    gate.changed.notify_all();
    return 0;
}

DWORD PassGate(LPVOID pv)
{
    Gate& gate = *static_cast<Gate*>(pv);
    std::lock_guard<std::mutex> lock(gate.mutex);
    ++gate.nDone;
    gate.changed.notify_all();
    return 0;
}

TEST(WorkQueue, LongRoutinesThatHangStarveNoOther)
{
    Gate blocked;
    const int nLong = static_cast<int>(GetWorkerThreadCount()) + 2;
    for (int i = 0; i < nLong; ++i)
        ASSERT_TRUE(QueueUserWorkItem(&WaitAtGate, &blocked, WT_EXECUTELONGFUNCTION));
    {
        std::unique_lock<std::mutex> lock(blocked.mutex);
        ASSERT_TRUE(blocked.changed.wait_for(lock, std::chrono::seconds(10), [&] { return blocked.nInside == nLong; }))
            << "every long routine has a thread of its own";
    }
    Gate other;
    ASSERT_TRUE(QueueUserWorkItem(&PassGate, &other, WT_EXECUTEDEFAULT));
    {
        std::unique_lock<std::mutex> lock(other.mutex);
        EXPECT_TRUE(other.changed.wait_for(lock, std::chrono::seconds(10), [&] { return other.nDone == 1; }));
    }
    EXPECT_GE(GetPendingWorkItemCount(), static_cast<DWORD>(nLong));
    std::unique_lock<std::mutex> lock(blocked.mutex);
    blocked.bOpen = true;
    blocked.changed.notify_all();
    ASSERT_TRUE(blocked.changed.wait_for(lock, std::chrono::seconds(10), [&] { return blocked.nDone == nLong; }));
}

// A routine blocked for good (here: on a gate nobody opens) is left to the process's end;
// the exit neither joins it nor waits for it.
TEST(WorkQueueDeathTest, TheProgramEndsWhateverAWorkerIsBlockedIn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Never freed: a condition that goes while threads wait in it would wait for them.
            Gate& never = *new Gate;
            QueueUserWorkItem(&WaitAtGate, &never, WT_EXECUTELONGFUNCTION);
            QueueUserWorkItem(&WaitAtGate, &never, WT_EXECUTEDEFAULT);
            std::unique_lock<std::mutex> lock(never.mutex);
            never.changed.wait(lock, [&] { return never.nInside == 2; });
            lock.unlock();
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
