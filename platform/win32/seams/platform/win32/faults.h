// Faults that tests and benchmarks can inject into the device, to reach the paths that a
// healthy host seldom takes. Each setting holds until it is reset; ResetDeviceFaults
// restores a healthy device.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

// A setting that the device's own threads read, and may clear, while a test has set it.
template <typename T> class SharedFault {
public:
    SharedFault(T value = T{}) : m_value(value) {}
    SharedFault(const SharedFault& other) : m_value(other.m_value.load()) {}
    SharedFault& operator=(const SharedFault& other)
    {
        m_value.store(other.m_value.load());
        return *this;
    }
    SharedFault& operator=(T value)
    {
        m_value.store(value);
        return *this;
    }
    operator T() const { return m_value.load(); }
    // Reads the setting and leaves it at its healthy value.
    T Take() { return m_value.exchange(T{}); }

private:
    std::atomic<T> m_value;
};

// A folder whose reading (a search in it, its status) waits until it is released, as on a
// mount that stopped answering. The device's threads wait in it while a test holds it.
class FolderHang {
public:
    FolderHang() = default;
    // A reset releases whatever waits.
    FolderHang(const FolderHang&) {}
    FolderHang& operator=(const FolderHang&)
    {
        Hang(u"");
        return *this;
    }
    // "" releases.
    void Hang(const std::u16string& strFolder)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_strFolder = strFolder;
        }
        m_changed.notify_all();
    }
    // Called by the device before it reads pszPath: a folder, or a search pattern in one.
    void WaitWhileHung(const char16_t* pszPath)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_strFolder.empty() || !pszPath || !Names(pszPath))
            return;
        ++m_nWaiting;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_strFolder.empty() || !Names(pszPath); });
        --m_nWaiting;
    }
    // How many reads wait in it now.
    int Waiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nWaiting;
    }

private:
    bool Names(const std::u16string& path) const
    {
        if (path == m_strFolder)
            return true;
        const std::u16string prefix = m_strFolder == u"\\" ? m_strFolder : m_strFolder + u"\\";
        return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
               path.find(u'\\', prefix.size()) == std::u16string::npos &&
               path.find_first_of(u"*?", prefix.size()) != std::u16string::npos;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::u16string m_strFolder;
    int m_nWaiting = 0;
};

// A folder that the host refuses to search, as it refuses a user without the permission
// whatever the superuser may do: opening it fails with an errno (EACCES for a folder of
// mode 000, ENOENT for one gone), or (bNoLookup) it opens and lists its names but none of
// its entries can be looked up, as for a folder without execute permission.
class FolderRefusal {
public:
    FolderRefusal() = default;
    FolderRefusal(const FolderRefusal&) {}
    FolderRefusal& operator=(const FolderRefusal&)
    {
        Refuse(u"", 0, false);
        return *this;
    }
    // "" refuses nothing.
    void Refuse(const std::u16string& strFolder, int nErrno, bool bNoLookup)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strFolder = strFolder;
        m_nErrno = nErrno;
        m_bNoLookup = bNoLookup;
        m_bAny.store(!strFolder.empty(), std::memory_order_relaxed);
    }
    // Called by the device as it starts a search of pszFolder: whether it is refused, and how.
    bool Refused(std::u16string_view strFolder, int* pnErrno, bool* pbNoLookup)
    {
        // Every folder of the tree's load asks: without a lock while nothing is refused.
        if (!m_bAny.load(std::memory_order_relaxed))
            return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_strFolder.empty() || strFolder != m_strFolder)
            return false;
        *pnErrno = m_nErrno;
        *pbNoLookup = m_bNoLookup;
        return true;
    }

private:
    std::mutex m_mutex;
    std::u16string m_strFolder;
    int m_nErrno = 0;
    bool m_bNoLookup = false;
    std::atomic<bool> m_bAny{false};
};

struct DeviceFaults {
    // The next this many LocalAlloc calls fail as if memory were exhausted.
    int nLocalAllocFailures = 0;
    // The host file system refuses renameat2's RENAME_NOREPLACE (as some do).
    bool bNoReplaceUnsupported = false;
    // The host file system has no user extended attributes.
    SharedFault<bool> bNoUserXattrs = false;
    // For the benchmarks of slow mounts: a search sleeps this many microseconds in each
    // call it makes of the file system for one entry (its status, its stored bits).
    SharedFault<int> nListingCallDelayUs = 0;
    // A search takes no entry's type from the folder's listing, as on a file system that
    // gives none (DT_UNKNOWN).
    SharedFault<bool> bListingTypesUnknown = false;
    // The kernel cannot read an extended attribute relative to a folder's descriptor (it
    // has no getxattrat), and the stored bits are read by path.
    bool bNoXattrAt = false;
    // The host file system cannot make a file without a name (O_TMPFILE).
    SharedFault<bool> bNoUnnamedFiles = false;
    // The host refuses to link a file by its descriptor (AT_EMPTY_PATH), as it does for a
    // process without the privilege to find any file.
    SharedFault<bool> bLinkByDescriptorRefused = false;
    // Every rename reports EXDEV, as if source and target lay on different file systems.
    SharedFault<bool> bForceCrossDevice = false;
    // When 0 or more, that many further file data copies succeed; every one after them
    // fails with ENOSPC, as on a disk that filled up half-way. -1: the disk never fills.
    SharedFault<int> nFileCopiesBeforeDiskFull = -1;
    // How many threads copy small files ahead of an operation: 0 the device's own choice,
    // -1 none (every file is copied by the operation's thread).
    SharedFault<int> nCopyThreads = 0;
    // How many threads free what a delete removes: 0 the device's own choice, -1 none
    // (every entry is freed as the deleting thread removes it).
    SharedFault<int> nDeleteThreads = 0;
    // When nonzero, file data is copied in chunks of this many bytes instead of the
    // device's own, so that a small file takes several.
    SharedFault<int> nCopyChunkBytes = 0;
    // A copy of file data stops after its first chunk and goes on only to learn that it
    // is to stop: a copy caught inside a large file, for as long as a test needs.
    SharedFault<bool> bCopyStallsUntilStopped = false;
    // When nonzero, an operation that names its entry of this number (counting from 1)
    // waits there until it is stopped, before it does anything to it.
    SharedFault<int> nOperationStallsAtEntry = 0;
    // Set by the device once one of the two stalls above holds its work.
    SharedFault<bool> bStalled = false;
    // When nonzero, openat2 fails with this errno (ENOSYS: an old kernel; EPERM: a
    // filter), and paths are resolved beneath the root by the device's own walk.
    int nOpenat2Error = 0;
    // When nonzero, a folder watch that would make a set hold more than this many fails as
    // at the kernel's limit of watches.
    SharedFault<int> nMaxFolderWatches = 0;
    // The next event that a set of folder watches reads comes after an overflow of the
    // kernel's queue, as if changes had been lost; the set's thread clears the setting.
    SharedFault<bool> bFolderWatchOverflow = false;
    // The host file system gives no change events: no folder can be watched.
    SharedFault<bool> bNoFolderWatches = false;
    // Folders are watched as ever, but no change is ever told, as on a network or FUSE
    // mount, where only the changes made through this machine's kernel raise events.
    SharedFault<bool> bSilentFolderWatches = false;
    // Every folder counts as lying on a remote file system (a network share, FUSE).
    SharedFault<bool> bAllFoldersRemote = false;
    // A folder whose reading hangs until released.
    FolderHang folderHang;
    // A folder that cannot be searched.
    FolderRefusal folderRefusal;
    // When 0 or more, that many further allocations inside the platform's exported calls
    // succeed and the next one throws std::bad_alloc, as when memory runs out; the test's
    // own operator new asks device::AllocationFails. -1: memory never runs out.
    SharedFault<int> nAllocationsBeforeOutOfMemory = -1;
};

DeviceFaults& DeviceFaultSettings();
void ResetDeviceFaults();
