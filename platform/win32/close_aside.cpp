// Closing a large file that a copy gave up, beside the caller. The last close of a file
// without a name frees all its blocks before it returns, which for a few GiB takes a
// noticeable part of a second; nothing can see such a file, so nothing needs to wait for
// that.
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "platform/win32/device_internal.h"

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
