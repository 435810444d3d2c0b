// Closing a large file that a copy gave up, beside the caller. The last close of a file
// without a name frees all its blocks before it returns, which for a few GiB takes a
// noticeable part of a second; nothing can see such a file, so nothing needs to wait for
// that.
#include "platform/win32/close_aside.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/win32/device_internal.h"
#include "platform/win32/faults.h"

namespace {

// Below this, the close is quicker than starting a thread for it.
constexpr off_t kCloseAsideBytes = 64 << 20;
// Each close aside holds a thread until its blocks are freed; past this many, the caller
// waits as it would without.
constexpr int kMostAside = 4;

std::atomic<int> g_nAside{0};

}  // namespace

void device::CloseGivenUp(Fd file)
{
    if (!file.Valid())
        return;
    struct stat st;
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0 ||
        static_cast<off_t>(st.st_blocks) * 512 < kCloseAsideBytes)
        return;  // closed here, with `file`
    if (g_nAside.fetch_add(1) >= kMostAside) {
        g_nAside.fetch_sub(1);
        return;
    }
    const int fd = file.Release();
    try {
        // Detached: a process that ends meanwhile ends the thread, and the kernel frees
        // the blocks as it closes what the process held.
        std::thread([fd] {
            ::close(fd);
            g_nAside.fetch_sub(1);
        }).detach();
    } catch (...) {
        ::close(fd);  // no thread to be had
        g_nAside.fetch_sub(1);
    }
}

namespace device {

namespace {

// Below this many, the removal is over before threads would have started.
constexpr int kWorthThreads = 16;

// Threads that close. On a local disk four free a folder of small files in about half the
// time of the remover alone; a network or FUSE mount frees nothing on our side and gets
// none (DeviceFaults::nDeleteThreads overrides).
int CloseThreads()
{
    const int forced = DeviceFaultSettings().nDeleteThreads;
    if (forced != 0)
        return forced > 0 ? forced : 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min(4u, cores));
}

}  // namespace

Closer::Closer() = default;

Closer::~Closer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnd = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    // Threads that never started leave their share here.
    for (; m_nQueued > 0; --m_nQueued, m_nFirst = (m_nFirst + 1) % kRing)
        ::close(m_ring[m_nFirst]);
}

void Closer::Close(Fd fd)
{
    if (!fd.Valid())
        return;
    if (!m_bStarted && ++m_nHanded >= kWorthThreads) {
        m_bStarted = true;
        const int nThreads = CloseThreads();
        for (int i = 0; i < nThreads; ++i) {
            try {
                m_threads.emplace_back([this] { Work(); });
            } catch (...) {
                break;  // fewer, or none: closed here
            }
        }
    }
    if (m_threads.empty())
        return;  // closed here, with fd
    std::unique_lock<std::mutex> lock(m_mutex);
    // The freeing may fall behind the removing; then the remover waits, so that what
    // is held open stays bounded.
    m_room.wait(lock, [this] { return m_nQueued < kRing; });
    m_ring[(m_nFirst + m_nQueued) % kRing] = fd.Release();
    ++m_nQueued;
    lock.unlock();
    m_work.notify_one();
}

void Closer::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_work.wait(lock, [this] { return m_bEnd || m_nQueued > 0; });
        if (m_nQueued == 0)
            return;
        const int fd = m_ring[m_nFirst];
        m_nFirst = (m_nFirst + 1) % kRing;
        --m_nQueued;
        lock.unlock();
        m_room.notify_one();
        ::close(fd);
        lock.lock();
    }
}

}  // namespace device
