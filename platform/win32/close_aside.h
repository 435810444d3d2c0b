// Closing the descriptors of entries just removed, beside the thread that removes them.
// The host frees a removed file's blocks and its inode only at its last close, outside the
// folder's lock: a delete that holds each entry open across its removal and lets other
// threads close them removes one entry after another in its own order, exactly as it
// would alone, while the freeing runs beside it. Internal to platform/win32.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/device_internal.h"

namespace device {

class Closer {
public:
    Closer();
    // Waits until everything handed over is closed.
    ~Closer();
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;

    // Closes the descriptor soon, on another thread; here at once when there is none.
    void Close(Fd fd);
    // Whether holding an entry open to close it here is worth its call: FALSE once it is
    // known that there are no threads to close it.
    bool Worthwhile() const { return !m_bStarted || !m_threads.empty(); }

private:
    void Work();

    static constexpr int kRing = 128;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_room;
    int m_ring[kRing];
    int m_nFirst = 0;
    int m_nQueued = 0;
    bool m_bEnd = false;
    bool m_bStarted = false;
    int m_nHanded = 0;
    std::vector<std::thread> m_threads;
};

}  // namespace device
