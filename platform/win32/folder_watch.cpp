// Change watches over inotify: one instance per set, read by the set's own thread, which
// learns which watched folders changed and tells the owner once until the owner reads them.
// A folder is opened beneath the root first and watched through its descriptor, so that the
// kernel never resolves the path again: what is watched is what the device would open.
#include "platform/win32/folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kDetailEvents = IN_ATTRIB | IN_CLOSE_WRITE | IN_MODIFY;
// No IN_DONT_FOLLOW: the path given to the kernel is the descriptor's own magic link, which
// must be followed to reach the folder it was opened on.
// What is kept aside for a watch not yet recorded, beside the change flags.
constexpr DWORD kKeptFlags = FOLDER_CHANGE_NAMES | FOLDER_CHANGE_DETAILS;
constexpr DWORD kKeptGone = 0x100;
constexpr DWORD kKeptMoved = 0x200;

constexpr std::uint32_t kWatchMask = kNameEvents | kDetailEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                     IN_EXCL_UNLINK;

// A device path of MAX_PATH - 1 code units makes at most three host bytes of each.
constexpr std::size_t kMaxKey = 3 * MAX_PATH;

// A kernel watch: the instance that holds it (high half) and its descriptor there.
using WatchId = std::int64_t;

WatchId IdOf(std::size_t instance, int wd)
{
    return (static_cast<WatchId>(instance) << 32) | static_cast<std::uint32_t>(wd);
}

// What a watched path stood for when it was watched.
struct Watch {
    WatchId wd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};

// Watched paths are kept as host names below the root, '/'-separated, "" for the root: half
// the bytes of the device's UTF-16 for most names, and what the resolution gives already.
using PathMap = std::map<std::string, Watch, std::less<>>;
using Path = PathMap::value_type;

// The device path from "\" of a watched path.
std::u16string DevicePathOfKey(const std::string& key)
{
    if (key.empty())
        return u"\\";
    std::u16string path;
    std::size_t pos = 0;
    for (;;) {
        std::size_t end = key.find('/', pos);
        if (end == std::string::npos)
            end = key.size();
        path += u'\\';
        path += HostNameToDevice(key.data() + pos, end - pos);
        if (end == key.size())
            return path;
        pos = end + 1;
    }
}

// The key of a resolved device path.
std::string KeyOfPath(const HostPath& path)
{
    if (path.bRoot)
        return {};
    if (path.parent == ".")
        return path.name;
    return path.parent + '/' + path.name;
}

// The key of a device path; false with the last error set for a path that names nothing.
bool KeyOf(LPCWSTR pszFolder, HostPath& path, std::string& key)
{
    if (!ResolvePath(pszFolder, path))
        return false;
    key = KeyOfPath(path);
    return true;
}

// The descriptor's magic link, by the process's own number (nPid): "/proc/self" is a link
// too, which the kernel would follow for every watch.
void ProcPathOf(int nPid, int fd, char* pszPath, std::size_t cch)
{
    std::snprintf(pszPath, cch, "/proc/%d/fd/%d", nPid, fd);
}

// The key as a path for OpenBeneath.
const std::string& RelativeOf(const std::string& key)
{
    static const std::string root(".");
    return key.empty() ? root : key;
}

class WatchSet {
public:
    WatchSet(PFN_FOLDER_CHANGES_WAITING pfnWaiting, void* pvContext, std::vector<Fd> inotify, Fd stop)
        : m_pfnWaiting(pfnWaiting),
          m_pvContext(pvContext),
          m_inotify(std::move(inotify)),
          m_stop(std::move(stop))
    {
    }

    void Start()
    {
        m_thread = std::thread([this] { Run(); });
    }
    BOOL Close();

    BOOL Add(std::string key, const HostPath& path);
    BOOL AddOpened(std::string key, int folderFd);
    // The kernel's watch of a folder, added but not yet recorded.
    struct PendingWatch {
        std::string key;
        std::size_t instance = 0;
        int kernelWd = -1;
        std::uint64_t nEnded = 0;
    };
    struct PendingFolder {
        PendingWatch watch;
        Fd fd;
    };
    // Adds the kernel's watch; false with the last error, and nothing pending, on failure.
    bool Begin(std::string key, int folderFd, PendingWatch& pending);
    // Records the batch under one hold of the lock; FALSE when some watch could not be set
    // for a reason other than its folder being gone. *pbSignal: the owner is to be told.
    BOOL Commit(std::vector<PendingFolder>& batch, bool* pbSignal);
    void Tell()
    {
        if (m_pfnWaiting)
            m_pfnWaiting(m_pvContext);
    }
    BOOL Remove(const std::string& key);
    BOOL Read(PFN_FOLDER_CHANGED pfnChanged, void* pvContext);

private:
    void Run();
    bool TakeEvents(std::size_t instance, const char* buffer, std::size_t cb);
    void TakeEvent(WatchId wd, const struct inotify_event& event);
    void MarkChanged(WatchId wd, DWORD dwFlags);
    std::size_t InstanceOfThisThread() const;
    BOOL RecordLocked(PendingWatch& pending, int folderFd);
    void Settle();

    void End(WatchId wd);
    void EndIfUnrecorded(WatchId wd);
    PathMap::iterator Forget(PathMap::iterator it, bool bKernelWatchGone);
    void ForgetFolder(WatchId wd);
    void ForgetBelow(const std::string& key, const std::string* pKeep);
    void ForgetStalePaths(WatchId wd, const Watch& watch, const std::string* pKeep);

    const PFN_FOLDER_CHANGES_WAITING m_pfnWaiting;
    void* const m_pvContext;
    // Several instances, each thread adding to one of its own: the kernel adds a watch under
    // its instance's lock, and the workers of a load, all adding to one, spent a quarter of
    // the load waiting for it.
    std::vector<Fd> m_inotify;
    Fd m_stop;                                        // an eventfd: written once, to end the thread
    const int m_nPid = static_cast<int>(::getpid());  // a set serves the process that made it
    std::thread m_thread;

    // Held while events are read off the descriptor and taken in, so that a caller that
    // drains it knows that no event read before it is still on its way.
    std::mutex m_readLock;
    std::mutex m_mutex;  // guards everything below
    PathMap m_paths;
    // The paths of each kernel watch: one, or more where a link inside the root leads to a
    // folder that is watched by its own path as well.
    std::unordered_multimap<WatchId, Path*> m_wds;
    std::map<std::string, DWORD> m_changed;
    bool m_bLost = false;                    // changes were lost since the last read
    bool m_bSignalled = false;               // the owner has been told and has not read yet
    std::atomic<std::uint64_t> m_nEnded{0};  // kernel watches ended by the set, changed under the lock
    // Watches added and not yet recorded; while there are any, what unknown watches tell is
    // kept aside, by watch, for their recording: the changes' flags, and whether the
    // folder went or moved.
    std::atomic<std::size_t> m_nPending{0};
    std::unordered_map<WatchId, DWORD> m_kept;
};

// Whether key still leads to the folder that it named when it was watched.
bool StillNames(const std::string& key, const Watch& watch)
{
    Fd folder(OpenBeneath(RelativeOf(key), O_PATH));
    struct stat st;
    return folder.Valid() && ::fstat(folder.Get(), &st) == 0 && st.st_dev == watch.dev && st.st_ino == watch.ino;
}

BOOL WatchSet::Close()
{
    // The thread cannot wait for itself to end.
    if (std::this_thread::get_id() == m_thread.get_id())
        return Fail(ERROR_BUSY);
    const std::uint64_t one = 1;
    while (::write(m_stop.Get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    m_thread.join();
    return TRUE;
}

BOOL WatchSet::Add(std::string key, const HostPath& path)
{
    Fd folder(OpenBeneath(RelativeOf(key), O_PATH));
    if (!folder.Valid()) {
        const int err = errno;
        if (err == ENOTDIR)
            return Fail(ERROR_PATH_NOT_FOUND);
        if (err != ENOENT)
            return FailErrno(err);
        // Which is missing, the folder or the path to it: asked only on failure.
        if (!OpenParent(path).Valid())
            return FALSE;
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    return AddOpened(std::move(key), folder.Get());
}

BOOL WatchSet::AddOpened(std::string key, int folderFd)
{
    PendingWatch pending;
    if (!Begin(std::move(key), folderFd, pending))
        return FALSE;
    std::lock_guard<std::mutex> lock(m_mutex);
    return RecordLocked(pending, folderFd);
}

bool WatchSet::Begin(std::string key, int folderFd, PendingWatch& pending)
{
    if (DeviceFaultSettings().bNoFolderWatches)
        return Fail(ERROR_NOT_SUPPORTED) != FALSE;
    char procPath[48];
    ProcPathOf(m_nPid, folderFd, procPath, sizeof procPath);
    // The kernel's lookup of the descriptor is the dearest part of a watch, and runs outside
    // the lock so that several threads can add at once. Until it is recorded, what the
    // watch tells is kept aside for it.
    pending.instance = InstanceOfThisThread();
    pending.nEnded = m_nEnded.load();
    m_nPending.fetch_add(1);
    pending.kernelWd = ::inotify_add_watch(m_inotify[pending.instance].Get(), procPath, kWatchMask);
    if (pending.kernelWd < 0) {
        const int err = errno;
        Settle();
        return Fail(err == ENOSPC    ? ERROR_NO_SYSTEM_RESOURCES
                    : err == ENOTDIR ? ERROR_DIRECTORY
                                     : ErrorFromErrno(err)) != FALSE;
    }
    pending.key = std::move(key);
    return true;
}

void WatchSet::Settle()
{
    if (m_nPending.fetch_sub(1) == 1) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_nPending.load() == 0)
            m_kept.clear();
    }
}

BOOL WatchSet::RecordLocked(PendingWatch& pending, int folderFd)
{
    struct Settler {
        WatchSet* pSet;
        ~Settler()
        {
            if (pSet->m_nPending.fetch_sub(1) == 1)
                pSet->m_kept.clear();  // the lock is held
        }
    } settler{this};
    // Should a watch end meanwhile, it may be the one just found (the same folder had it):
    // asked again, now that none can end.
    int kernelWd = pending.kernelWd;
    if (m_nEnded.load() != pending.nEnded) {
        char procPath[48];
        ProcPathOf(m_nPid, folderFd, procPath, sizeof procPath);
        kernelWd = ::inotify_add_watch(m_inotify[pending.instance].Get(), procPath, kWatchMask);
        if (kernelWd < 0) {
            const int err = errno;
            return Fail(err == ENOSPC    ? ERROR_NO_SYSTEM_RESOURCES
                        : err == ENOTDIR ? ERROR_DIRECTORY
                                         : ErrorFromErrno(err));
        }
    }
    const WatchId wd = IdOf(pending.instance, kernelWd);
    // What the watch told before it was recorded.
    DWORD dwKept = 0;
    if (const auto kept = m_kept.find(wd); kept != m_kept.end()) {
        dwKept = kept->second;
        m_kept.erase(kept);
    }
    // A folder removed before it was recorded may have had its watch's end read already.
    struct stat st;
    if ((dwKept & kKeptGone) || ::fstat(folderFd, &st) != 0 || st.st_nlink == 0) {
        EndIfUnrecorded(wd);
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    std::string key = std::move(pending.key);

    // One search of the paths, whose place also takes a new one.
    auto it = m_paths.lower_bound(key);
    const bool bNewPath = it == m_paths.end() || it->first != key;
    if (bNewPath) {
        const int nMax = DeviceFaultSettings().nMaxFolderWatches;
        if (nMax > 0 && m_paths.size() >= static_cast<std::size_t>(nMax)) {
            EndIfUnrecorded(wd);
            return Fail(ERROR_NO_SYSTEM_RESOURCES);
        }
    } else if (it->second.wd == wd) {
        if (dwKept & kKeptFlags)
            MarkChanged(wd, dwKept & kKeptFlags);
        return TRUE;  // watched again
    }
    try {
        if (bNewPath)
            it = m_paths.emplace_hint(it, std::move(key), Watch{});
        m_wds.emplace(wd, &*it);
    } catch (const std::bad_alloc&) {
        if (bNewPath && it != m_paths.end())
            m_paths.erase(it);
        EndIfUnrecorded(wd);
        throw;
    }
    Watch& watch = it->second;
    if (!bNewPath) {
        // The path led to another folder before, which has gone or moved away.
        auto range = m_wds.equal_range(watch.wd);
        bool bOthers = false;
        for (auto w = range.first; w != range.second;) {
            if (w->second == &*it) {
                w = m_wds.erase(w);
            } else {
                bOthers = true;
                ++w;
            }
        }
        if (!bOthers)
            End(watch.wd);
    }
    watch = Watch{wd, st.st_dev, st.st_ino};
    if (dwKept & kKeptFlags)
        MarkChanged(wd, dwKept & kKeptFlags);
    // The same folder under another path: a link to it, or its name before a rename (also
    // one made while it was not yet recorded).
    try {
        ForgetStalePaths(wd, watch, (dwKept & kKeptMoved) ? nullptr : &it->first);
    } catch (const std::bad_alloc&) {
        // The watch stands; a stale path left behind only reports changes under its old name.
    }
    return TRUE;
}

BOOL WatchSet::Commit(std::vector<PendingFolder>& batch, bool* pbSignal)
{
    BOOL bWhole = TRUE;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (PendingFolder& folder : batch) {
            if (!RecordLocked(folder.watch, folder.fd.Get())) {
                const DWORD dwError = GetLastError();
                if (dwError != ERROR_FILE_NOT_FOUND && dwError != ERROR_PATH_NOT_FOUND &&
                    dwError != ERROR_ACCESS_DENIED)
                    bWhole = FALSE;
            }
        }
        *pbSignal = !m_bSignalled && !m_changed.empty();
        if (*pbSignal)
            m_bSignalled = true;
    }
    batch.clear();
    return bWhole;
}

BOOL WatchSet::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_paths.find(key);
    if (it == m_paths.end())
        return Fail(ERROR_FILE_NOT_FOUND);
    Forget(it, false);
    return TRUE;
}

BOOL WatchSet::Read(PFN_FOLDER_CHANGED pfnChanged, void* pvContext)
{
    std::map<std::string, DWORD> changed;
    bool bLost;
    {
        // Every change made before this call is in the answer, whether or not the thread
        // has got round to it: a caller that has just changed a folder reads it back.
        std::lock_guard<std::mutex> read(m_readLock);
        alignas(struct inotify_event) char buffer[16 * 1024];
        for (std::size_t instance = 0; instance < m_inotify.size(); ++instance) {
            for (;;) {
                const ssize_t cb = ::read(m_inotify[instance].Get(), buffer, sizeof buffer);
                if (cb <= 0)
                    break;  // EAGAIN: drained
                TakeEvents(instance, buffer, static_cast<std::size_t>(cb));
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        changed.swap(m_changed);
        bLost = m_bLost;
        m_bLost = false;
        m_bSignalled = false;
    }
    // Outside the lock: the owner may watch the folders it learns of.
    try {
        for (const auto& [key, dwFlags] : changed) {
            const std::u16string path = DevicePathOfKey(key);
            pfnChanged(path.c_str(), dwFlags, pvContext);
        }
    } catch (const std::bad_alloc&) {
        // What was not handed over is lost; the next read says so, and the next event tells.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bLost = true;
        throw;
    }
    return bLost ? Fail(ERROR_NOTIFY_ENUM_DIR) : TRUE;
}

namespace {

// How long the watch thread lets changes gather after each read: well below what a person
// notices, well above the time one change takes.
constexpr int kGatherMs = 2;

}  // namespace

void WatchSet::Run()
{
    alignas(struct inotify_event) char buffer[64 * 1024];
    std::vector<struct pollfd> fds;
    fds.push_back({m_stop.Get(), POLLIN, 0});
    for (const Fd& inotify : m_inotify)
        fds.push_back({inotify.Get(), POLLIN, 0});
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;  // EINTR; nothing else comes of valid descriptors
        if (fds[0].revents != 0)
            return;
        bool bSignal = false;
        for (std::size_t instance = 0; instance < m_inotify.size(); ++instance) {
            if ((fds[instance + 1].revents & POLLIN) == 0)
                continue;
            std::unique_lock<std::mutex> read(m_readLock);
            const ssize_t cb = ::read(m_inotify[instance].Get(), buffer, sizeof buffer);
            if (cb < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (cb > 0) {
                bSignal = TakeEvents(instance, buffer, static_cast<std::size_t>(cb)) || bSignal;
                read.unlock();
            } else {
                read.unlock();
                // The kernel would not give the events: they are lost.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bLost = true;
                bSignal = bSignal || !m_bSignalled;
                m_bSignalled = true;
            }
        }
        if (bSignal && m_pfnWaiting)
            m_pfnWaiting(m_pvContext);
        // A burst of changes (a paste of 20,000 files) would wake this thread for every
        // event, and each wake costs the writer a share of its own call: a short pause
        // lets the kernel gather the burst into one read. A stop still ends it at once.
        struct pollfd stop = {m_stop.Get(), POLLIN, 0};
        if (::poll(&stop, 1, kGatherMs) > 0)
            return;
    }
}

// Takes a buffer of events; true when the owner is to be told.
bool WatchSet::TakeEvents(std::size_t instance, const char* buffer, std::size_t cb)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    try {
        if (DeviceFaultSettings().bFolderWatchOverflow.Take())
            m_bLost = true;
        for (std::size_t at = 0; at + sizeof(struct inotify_event) <= cb;) {
            struct inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            TakeEvent(IdOf(instance, event.wd), event);  // the name that follows tells nothing more
            at += sizeof event + event.len;
        }
    } catch (const std::bad_alloc&) {
        m_bLost = true;  // the owner reads everything again
    }
    if (m_bSignalled || (m_changed.empty() && !m_bLost))
        return false;
    m_bSignalled = true;
    return true;
}

void WatchSet::TakeEvent(WatchId wd, const struct inotify_event& event)
{
    const std::uint32_t mask = event.mask;
    if (mask & IN_Q_OVERFLOW) {
        m_bLost = true;
        return;
    }
    const bool bKeep = m_nPending.load() > 0 && m_wds.find(wd) == m_wds.end();
    if (mask & IN_IGNORED) {
        if (bKeep)
            m_kept[wd] |= kKeptGone;
        ForgetFolder(wd);
        return;
    }
    // A mount whose changes are made elsewhere tells nothing.
    if (DeviceFaultSettings().bSilentFolderWatches)
        return;
    // Events of the folder itself (no name) are its parent's news, but for an unmount,
    // which shows other entries at its path and tells no parent.
    DWORD dwFlags = 0;
    if (event.len > 0 && (mask & kNameEvents))
        dwFlags |= FOLDER_CHANGE_NAMES;
    if (event.len > 0 && (mask & kDetailEvents))
        dwFlags |= FOLDER_CHANGE_DETAILS;
    if (mask & IN_UNMOUNT)
        dwFlags |= FOLDER_CHANGE_NAMES;
    if (bKeep) {
        m_kept[wd] |= dwFlags | ((mask & (IN_DELETE_SELF | IN_UNMOUNT)) ? kKeptGone : 0) |
                      ((mask & IN_MOVE_SELF) ? kKeptMoved : 0);
        return;
    }
    if (dwFlags)
        MarkChanged(wd, dwFlags);
    if (mask & (IN_DELETE_SELF | IN_UNMOUNT)) {
        ForgetFolder(wd);
    } else if (mask & IN_MOVE_SELF) {
        auto w = m_wds.find(wd);
        if (w != m_wds.end()) {
            const Watch watch = w->second->second;
            ForgetStalePaths(wd, watch, nullptr);
        }
    }
}

void WatchSet::MarkChanged(WatchId wd, DWORD dwFlags)
{
    auto range = m_wds.equal_range(wd);
    for (auto w = range.first; w != range.second; ++w)
        m_changed[w->second->first] |= dwFlags;
}

// Ends a kernel watch that no path stands for any more.
std::size_t WatchSet::InstanceOfThisThread() const
{
    static std::atomic<std::size_t> s_nThreads{0};
    thread_local const std::size_t nThread = s_nThreads.fetch_add(1, std::memory_order_relaxed);
    return nThread % m_inotify.size();
}

void WatchSet::End(WatchId wd)
{
    ::inotify_rm_watch(m_inotify[static_cast<std::size_t>(wd >> 32)].Get(), static_cast<int>(wd & 0xffffffff));
    m_nEnded.store(m_nEnded.load() + 1);
}

void WatchSet::EndIfUnrecorded(WatchId wd)
{
    if (m_wds.find(wd) == m_wds.end())
        End(wd);
}

// Forgets one watched path, and its kernel watch when no other path shares it.
PathMap::iterator WatchSet::Forget(PathMap::iterator it, bool bKernelWatchGone)
{
    const WatchId wd = it->second.wd;
    bool bOthers = false;
    auto range = m_wds.equal_range(wd);
    for (auto w = range.first; w != range.second;) {
        if (w->second == &*it) {
            w = m_wds.erase(w);
        } else {
            bOthers = true;
            ++w;
        }
    }
    if (!bOthers && !bKernelWatchGone)
        End(wd);
    return m_paths.erase(it);
}

// Forgets every path of a kernel watch that the kernel has ended.
void WatchSet::ForgetFolder(WatchId wd)
{
    for (;;) {
        auto w = m_wds.find(wd);
        if (w == m_wds.end())
            return;
        Forget(m_paths.find(w->second->first), true);
    }
}

// Forgets key and every watched path below it, but pKeep: names that have gone stale. key
// may be the path's own node, which goes first.
void WatchSet::ForgetBelow(const std::string& key, const std::string* pKeep)
{
    char prefix[kMaxKey + 1];
    if (key.size() + 1 > sizeof prefix)
        return;  // no device path makes one
    std::memcpy(prefix, key.data(), key.size());
    std::size_t cchPrefix = key.size();
    if (cchPrefix > 0)
        prefix[cchPrefix++] = '/';
    const std::string_view below(prefix, cchPrefix);
    auto it = m_paths.find(std::string_view(prefix, key.size()));
    if (it != m_paths.end() && &it->first != pKeep)
        Forget(it, false);
    for (auto b = m_paths.lower_bound(below); b != m_paths.end() && b->first.starts_with(below);) {
        if (&b->first == pKeep)
            ++b;
        else
            b = Forget(b, false);
    }
}

// Forgets each path of the watch that no longer leads to its folder, with the paths below
// it, but pKeep.
void WatchSet::ForgetStalePaths(WatchId wd, const Watch& watch, const std::string* pKeep)
{
    for (;;) {
        const std::string* pStale = nullptr;
        auto range = m_wds.equal_range(wd);
        for (auto w = range.first; w != range.second && !pStale; ++w) {
            if (&w->second->first != pKeep && !StillNames(w->second->first, watch))
                pStale = &w->second->first;
        }
        if (!pStale)
            return;
        ForgetBelow(*pStale, pKeep);
    }
}

WatchSet* SetOf(HANDLE hSet)
{
    if (!hSet || hSet == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<WatchSet*>(hSet);
}

}  // namespace

HANDLE CreateFolderWatchSet(PFN_FOLDER_CHANGES_WAITING pfnWaiting, void* pvContext)
{
    // No thread to be had fails as no memory.
    return Guarded(HANDLE{}, [&]() -> HANDLE {
        // One instance per core, up to the workers there may be; at least one.
        const unsigned nInstances = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        std::vector<Fd> inotify;
        for (unsigned i = 0; i < nInstances; ++i) {
            Fd instance(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
            if (!instance.Valid()) {
                if (!inotify.empty())
                    break;  // fewer instances: the limit of instances is reached
                FailErrno(errno);
                return nullptr;
            }
            inotify.push_back(std::move(instance));
        }
        Fd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!stop.Valid()) {
            FailErrno(errno);
            return nullptr;
        }
        auto set = std::make_unique<WatchSet>(pfnWaiting, pvContext, std::move(inotify), std::move(stop));
        set->Start();
        return set.release();
    });
}

BOOL AddFolderWatch(HANDLE hSet, LPCWSTR pszFolder)
{
    WatchSet* set = SetOf(hSet);
    if (!set)
        return FALSE;
    return Guarded(FALSE, [&] {
        HostPath path;
        std::string key;
        if (!KeyOf(pszFolder, path, key))
            return FALSE;
        return set->Add(std::move(key), path);
    });
}

BOOL device::AddOpenedFolderWatch(HANDLE hSet, const HostPath& path, int folderFd)
{
    WatchSet* set = SetOf(hSet);
    if (!set)
        return FALSE;
    return Guarded(FALSE, [&] { return set->AddOpened(KeyOfPath(path), folderFd); });
}

namespace {

struct WatchBatch {
    WatchSet* pSet;
    std::vector<WatchSet::PendingFolder> folders;
    bool bLastAdded = false;
};

}  // namespace

HANDLE BeginFolderWatchBatch(HANDLE hSet)
{
    WatchSet* set = SetOf(hSet);
    if (!set)
        return nullptr;
    return Guarded(HANDLE{}, [&]() -> HANDLE { return new WatchBatch{set, {}, false}; });
}

BOOL device::AddOpenedFolderWatchToBatch(HANDLE hBatch, const HostPath& path, int folderFd)
{
    auto* batch = static_cast<WatchBatch*>(hBatch);
    batch->bLastAdded = false;
    return Guarded(FALSE, [&] {
        WatchSet::PendingFolder folder;
        if (!batch->pSet->Begin(KeyOfPath(path), folderFd, folder.watch))
            return FALSE;
        try {
            batch->folders.push_back(std::move(folder));
        } catch (const std::bad_alloc&) {
            // Recorded at once instead, as a single watch is.
            bool bSignal = false;
            std::vector<WatchSet::PendingFolder> one;
            one.push_back(std::move(folder));
            one.back().fd = Fd(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
            const BOOL bWhole = batch->pSet->Commit(one, &bSignal);
            if (bSignal)
                batch->pSet->Tell();
            return bWhole;
        }
        batch->bLastAdded = true;
        return TRUE;
    });
}

void device::KeepFolderForBatch(HANDLE hBatch, Fd folder)
{
    auto* batch = static_cast<WatchBatch*>(hBatch);
    if (batch->bLastAdded)
        batch->folders.back().fd = std::move(folder);
    batch->bLastAdded = false;
}

BOOL EndFolderWatchBatch(HANDLE hBatch)
{
    if (!hBatch)
        return Fail(ERROR_INVALID_HANDLE);
    std::unique_ptr<WatchBatch> batch(static_cast<WatchBatch*>(hBatch));
    bool bSignal = false;
    const BOOL bWhole = Guarded(FALSE, [&] { return batch->pSet->Commit(batch->folders, &bSignal); });
    // Changes kept aside for watches just recorded are told from here: the set's own thread
    // has passed them by.
    if (bSignal)
        batch->pSet->Tell();
    return bWhole;
}

BOOL RemoveFolderWatch(HANDLE hSet, LPCWSTR pszFolder)
{
    WatchSet* set = SetOf(hSet);
    if (!set)
        return FALSE;
    return Guarded(FALSE, [&] {
        HostPath path;
        std::string key;
        if (!KeyOf(pszFolder, path, key))
            return FALSE;
        return set->Remove(key);
    });
}

BOOL ReadFolderChanges(HANDLE hSet, PFN_FOLDER_CHANGED pfnChanged, void* pvContext)
{
    WatchSet* set = SetOf(hSet);
    if (!set)
        return FALSE;
    if (!pfnChanged)
        return Fail(ERROR_INVALID_PARAMETER);
    return Guarded(FALSE, [&] { return set->Read(pfnChanged, pvContext); });
}

BOOL CloseFolderWatchSet(HANDLE hSet)
{
    WatchSet* set = SetOf(hSet);
    if (!set)
        return FALSE;
    if (!set->Close())
        return FALSE;
    delete set;
    return TRUE;
}
