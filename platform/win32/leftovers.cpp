// Leaving the temporary entries of unfinished copies and moves out of every listing, and
// removing those whose process has ended.
#include "platform/win32/leftovers.h"

#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "platform/win32/device_internal.h"
#include "platform/win32/mounts.h"
#include "platform/win32/work_queue.h"

namespace {

using namespace device;

// The removals queued and not yet done, and the leftovers that are being removed or
// could not be: each is tried once a run, however often its folder is read, and two
// panes reading one folder queue it once.
struct Removals {
    std::mutex mutex;
    std::condition_variable done;
    std::set<std::string> taken;
    int nPending = 0;
};

// Never destroyed: the worker pool, which may be made first and so go last, still runs
// the removals queued when the program ends.
Removals& State()
{
    static Removals* s_pRemovals = new Removals;
    return *s_pRemovals;
}

struct Removal {
    Fd folder;
    std::string name;
};

bool HasEnded(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A folder that another machine may write too: there a process id says nothing of who
// made the entry, which may still be being written.
bool IsShared(int dirFd)
{
    return FileSystemKindOf(dirFd) == FILE_SYSTEM_REMOTE;
}

DWORD RemoveOnWorker(LPVOID pv)
{
    Removal* pRemoval = static_cast<Removal*>(pv);
    const int err = RemoveTree(pRemoval->folder.Get(), pRemoval->name.c_str());
    Removals& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // One that could not go stays taken: it is not walked again at every read.
        if (err == 0 || err == ENOENT)
            state.taken.erase(pRemoval->name);
        --state.nPending;
    }
    state.done.notify_all();
    delete pRemoval;
    return 0;
}

void RemoveLater(int dirFd, const char* name)
{
    Removals& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.taken.insert(name).second)
            return;
    }
    auto forget = [&] {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.taken.erase(name);
    };
    if (IsShared(dirFd))
        return;  // stays taken: never removed there
    // The worker's own handle on the folder, which a listing of it already holds beneath
    // the root: whatever is renamed meanwhile, the removal stays in this folder.
    Fd folder(::openat(dirFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    Removal* pRemoval = folder.Valid() ? new (std::nothrow) Removal{std::move(folder), name} : nullptr;
    if (!pRemoval) {
        forget();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.nPending;
    }
    if (!QueueUserWorkItem(&RemoveOnWorker, pRemoval, 0)) {
        delete pRemoval;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            --state.nPending;
            state.taken.erase(name);
        }
        state.done.notify_all();
    }
}

}  // namespace

bool device::LeaveOutOfListing(int dirFd, const char* name)
{
    pid_t pid;
    if (name[0] != '.' || !IsTempName(std::string_view(name, std::strlen(name)), &pid))
        return false;
    if (HasEnded(pid))
        RemoveLater(dirFd, name);
    return true;
}

BOOL WaitForLeftoverRemovals(DWORD dwMilliseconds)
{
    Removals& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    return state.done.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), [&] { return state.nPending == 0; })
               ? TRUE
               : FALSE;
}
