// The pool that copies small files ahead of the operation's thread. A worker opens the
// source without following a link, writes it into a file without a name in the target's
// file system, and leaves it there; the operation's thread links it in when it names the
// entry. Only the data is written ahead: every name appears in the order of the entries,
// after the entry is named, so a stop or a failure is seen exactly where it is reported.
#include "platform/win32/copy_ahead.h"

#include <fcntl.h>

#include <algorithm>
#include <system_error>

#include "platform/win32/device_internal.h"
#include "platform/win32/faults.h"
#include "platform/win32/file_operation.h"
#include "platform/win32/mounts.h"

namespace device {

namespace {

// Files larger than this are copied by the operation's thread in chunks, so that their
// bytes are shown as they go and a stop takes effect inside them.
constexpr off_t kAheadBytes = 1 << 20;
// How many copies may wait, written, for their turn: each holds a descriptor.
constexpr std::size_t kMostAhead = 64;
// A worker that found no room sleeps until there is room for this many: woken for each
// copy taken, the threads would spend more on waking than on copying.
constexpr std::size_t kRoomToWake = 16;

// Workers for one copy. On a local disk, into one folder, three threads write 20,000 small
// files in well under half the time of one, and four gain nothing more; across a walk's
// many folders, where the walk's own thread links each copy in, two do best. A network or
// FUSE mount gets one.
int ThreadsFor(int dirFd, bool bOneFolder)
{
    const int forced = DeviceFaultSettings().nCopyThreads;
    if (forced > 0)
        return forced;
    if (forced < 0)
        return 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int cap = dirFd >= 0 && FileSystemKindOf(dirFd) == FILE_SYSTEM_REMOTE ? 1 : bOneFolder ? 3 : 2;
    return static_cast<int>(std::min<unsigned>(cores + 1, static_cast<unsigned>(cap)));
}

}  // namespace

struct CopyAhead::Job {
    std::shared_ptr<Fd> srcDir;
    std::string name;
    std::shared_ptr<Fd> unnamedDir;
    enum { Pending, Busy, Done } state = Pending;
    AheadCopy result;
};

CopyAhead::CopyAhead(const CFileOperation* pOperation, bool bOneFolder)
    : m_pOperation(pOperation),
      m_bOneFolder(bOneFolder)
{
}

CopyAhead::~CopyAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnd = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    // Copies never taken close with their jobs, and being unnamed, are gone.
}

std::size_t CopyAhead::Add(std::shared_ptr<Fd> srcDir, std::string name, std::shared_ptr<Fd> unnamedDir)
{
    std::size_t index;
    int dirFd;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        index = m_jobs.size();
        Job& job = m_jobs.emplace_back();
        job.srcDir = std::move(srcDir);
        job.name = std::move(name);
        job.unnamedDir = std::move(unnamedDir);
        dirFd = job.unnamedDir ? job.unnamedDir->Get() : -1;
    }
    // A single file is copied where it is named: a pool would only cost its start.
    if (index == 1 && !m_bStarted) {
        m_bStarted = true;
        m_nThreads = ThreadsFor(dirFd, m_bOneFolder);
        StartThreads();
    }
    bool bWake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bWake = m_nIdle > 0 && CanWake();
    }
    if (bWake)
        m_work.notify_one();
    return index;
}

std::size_t CopyAhead::Added() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs.size();
}

void CopyAhead::StartThreads()
{
    for (int i = 0; i < m_nThreads; ++i) {
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers, or none: the taker copies what no one has begun
        }
    }
}

bool CopyAhead::CanWake() const
{
    return m_nNext < m_jobs.size() && m_nNext + kRoomToWake <= m_nTaken + kMostAhead;
}

void CopyAhead::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        auto ends = [this] { return m_bEnd || (m_pOperation != nullptr && m_pOperation->Stopped()); };
        if (!ends() && !(m_nNext < m_jobs.size() && m_nNext < m_nTaken + kMostAhead)) {
            ++m_nIdle;
            m_work.wait(lock, [&] { return ends() || CanWake(); });
            --m_nIdle;
        }
        if (ends())
            return;
        const std::size_t index = m_nNext++;
        Job& job = m_jobs[index];
        if (job.state != Job::Pending)
            continue;  // its taker came first, or it was dropped
        job.state = Job::Busy;
        lock.unlock();
        Do(job);
        lock.lock();
        job.state = Job::Done;
        if (index < m_nTaken) {
            // Dropped while it was written: its copy goes now rather than with the queue.
            job.result = AheadCopy{};
            job.srcDir.reset();
            job.unnamedDir.reset();
        }
        if (m_bTakerWaits)
            m_done.notify_one();
    }
}

void CopyAhead::DropBefore(std::size_t i)
{
    for (std::size_t j = m_nTaken; j < i; ++j) {
        Job& job = m_jobs[j];
        if (job.state == Job::Busy)
            continue;  // its worker drops it when it is done
        job.state = Job::Done;
        job.result = AheadCopy{};
        job.srcDir.reset();
        job.unnamedDir.reset();
    }
}

void CopyAhead::Take(std::size_t i, AheadCopy& out)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    DropBefore(i);
    Job& job = m_jobs[i];
    if (job.state == Job::Pending) {
        // No worker has begun it: done here, rather than waiting for one to come free.
        if (m_nNext <= i)
            m_nNext = i + 1;
        job.state = Job::Busy;
        lock.unlock();
        Do(job);
        lock.lock();
        job.state = Job::Done;
    } else if (job.state != Job::Done) {
        m_bTakerWaits = true;
        m_done.wait(lock, [&] { return job.state == Job::Done; });
        m_bTakerWaits = false;
    }
    out = std::move(job.result);
    job.srcDir.reset();
    job.unnamedDir.reset();
    m_nTaken = i + 1;
    const bool bWake = m_nIdle > 0 && CanWake();
    lock.unlock();
    if (bWake)
        m_work.notify_all();  // room for a run of copies ahead
}

void CopyAhead::Do(Job& job)
{
    AheadCopy& r = job.result;
    SourceFile src;
    if (job.srcDir == nullptr || job.unnamedDir == nullptr ||
        OpenSourceFile(job.srcDir->Get(), job.name.c_str(), src) != 0 ||
        (m_pOperation != nullptr && m_pOperation->Stopped())) {
        r.kind = AheadCopy::CopyHere;  // looked at again in its turn, which says why
        return;
    }
    r.cbBytes = static_cast<ULONGLONG>(src.st.st_size);
    const DeviceFaults& faults = DeviceFaultSettings();
    // A large file, or a test's copy that goes in small chunks or stalls: written in its
    // turn, chunk by chunk under the operation's eye.
    if (src.st.st_size > kAheadBytes || faults.nCopyChunkBytes > 0 || faults.bCopyStallsUntilStopped ||
        faults.bNoUnnamedFiles) {
        r.kind = AheadCopy::CopyHere;
        r.source = std::move(src);
        r.bSourceOpen = true;
        return;
    }
    Fd out(::openat(job.unnamedDir->Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!out.Valid()) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            r.kind = AheadCopy::CopyHere;  // no unnamed files here: a passing name in its turn
            r.source = std::move(src);
            r.bSourceOpen = true;
            return;
        }
        r.kind = AheadCopy::Failed;
        r.err = errno;
        return;
    }
    // The disk's fault, when a test counts it, is decided as the copy is named.
    const int err = WriteCopyDecided(src, out.Get(), CopyWatch{}, DiskFault::Healthy);
    if (err != 0) {
        r.kind = AheadCopy::Failed;
        r.err = err;
        return;
    }
    r.kind = AheadCopy::Ready;
    r.file = std::move(out);
}

int PlaceAhead(AheadCopy& copy, int dstDir, const char* dstName, const CopyWatch& watch)
{
    switch (copy.kind) {
    case AheadCopy::Ready: {
        if (DiskFaultCounts()) {
            // Decided in the entries' order, exactly once; a name taken decides none.
            struct statx existing;
            if (StatEntry(dstDir, dstName, existing))
                return EEXIST;
            if (TakeDiskFault() == DiskFault::Full)
                return ENOSPC;  // closed unnamed: gone
        }
        if (!watch.GoOn(copy.cbBytes))
            return ECANCELED;  // closed unnamed: gone
        int err = LinkUnnamed(copy.file.Get(), dstDir, dstName);
        // A write the host reports only at the close takes back the name just given.
        if (::close(copy.file.Release()) != 0 && err == 0) {
            err = errno;
            ::unlinkat(dstDir, dstName, 0);
        }
        return err;
    }
    case AheadCopy::Failed:
        if (DiskFaultCounts() && TakeDiskFault() == DiskFault::Full)
            return ENOSPC;
        return copy.err;
    case AheadCopy::CopyHere:
        break;
    }
    if (!copy.bSourceOpen)
        return kCopyTheOrdinaryWay;
    return CopyOpenedFileNoReplaceDecided(copy.source, dstDir, dstName, watch, copy.fault);
}

}  // namespace device
