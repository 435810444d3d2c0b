// Copying many small files at once, in the order the operation names them. Worker threads
// write the data of the files to come into files without a name; the operation's own
// thread takes each in turn, names it to the operation, and links it in, which never
// replaces anything. A copy not yet linked is no entry of the target at all: a stop, a
// failure or a crash leaves nothing half-written under any name. Internal to
// platform/win32.
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/device_internal.h"

class CFileOperation;

namespace device {

// The fault of a disk that fills up, decided for one data copy: taken from the device's
// faults where the copy is made, or decided before, in the order of the entries.
enum class DiskFault { TakeHere, Healthy, Full };

// Writes the opened file's data, stored bits, mode and times to `out`. Returns 0 or an
// errno value (ECANCELED when the watch stopped it).
int WriteCopyDecided(const SourceFile& src, int out, const CopyWatch& watch, DiskFault fault);
// CopyOpenedFileNoReplace with the disk's fault already decided.
int CopyOpenedFileNoReplaceDecided(const SourceFile& src, int dstDir, const char* dstName, const CopyWatch& watch,
                                   DiskFault fault);
// Gives the unnamed file `fd` the name dstName in dstDir, never replacing. 0 or an errno.
int LinkUnnamed(int fd, int dstDir, const char* dstName);
// Whether the device's faults say that file data copies are being counted.
bool DiskFaultCounts();
// Decides the fault of one more data copy, as CopyBytes would take it.
DiskFault TakeDiskFault();

// One file copied ahead: what the operation's thread finds when its turn comes.
struct AheadCopy {
    enum Kind {
        Ready,     // `file` holds the whole copy, without a name, in the target's file system
        CopyHere,  // copy it the ordinary way, on the operation's thread (not a regular file,
                   // too large to copy without watching its bytes, or not opened)
        Failed,    // the data could not be written: err says why
    };
    Kind kind = CopyHere;
    int err = 0;
    Fd file;
    ULONGLONG cbBytes = 0;
    // For a large file: the source as opened, and the fault decided for it.
    SourceFile source;
    bool bSourceOpen = false;
    DiskFault fault = DiskFault::TakeHere;
};

// What PlaceAhead returns for a copy that the caller makes the ordinary way, from the
// source's name: nothing of it was opened ahead.
constexpr int kCopyTheOrdinaryWay = -1;

// Puts a copy taken from the queue at dstName in dstDir, telling the watch of its bytes;
// a large one is copied now, chunk by chunk. The disk's fault, while it is counted, is
// decided here, in the order the entries are named. Returns 0, an errno value (ECANCELED
// when the watch stopped it, EEXIST when the name is taken), or kCopyTheOrdinaryWay.
int PlaceAhead(AheadCopy& copy, int dstDir, const char* dstName, const CopyWatch& watch);

// The threads and the queue. Jobs are taken in the order they were added, and one passed
// over is dropped (a folder whose copy was given up); a job that no worker has begun when
// its turn comes is done by the taker itself, so nothing waits on a busy pool.
class CopyAhead {
public:
    // pOperation: whose stop ends the work ahead (may be null). bOneFolder: every copy
    // goes into one folder (a list's), rather than across a walk's many.
    explicit CopyAhead(const CFileOperation* pOperation, bool bOneFolder = false);
    ~CopyAhead();
    CopyAhead(const CopyAhead&) = delete;
    CopyAhead& operator=(const CopyAhead&) = delete;

    // A regular file `name` in srcDir, to be written as an unnamed file in unnamedDir (a
    // folder in the file system of its target, which need not be the folder it is linked
    // into). Returns its number.
    std::size_t Add(std::shared_ptr<Fd> srcDir, std::string name, std::shared_ptr<Fd> unnamedDir);
    // The copy of job i, after the jobs taken before it; those between are dropped. Waits
    // for a worker busy with it.
    void Take(std::size_t i, AheadCopy& out);
    std::size_t Added() const;

private:
    struct Job;
    void Work();
    void Do(Job& job);
    void StartThreads();
    void DropBefore(std::size_t i);
    bool CanWake() const;

    const CFileOperation* m_pOperation;
    bool m_bOneFolder;
    mutable std::mutex m_mutex;
    std::condition_variable m_work;  // for the workers: a job, or the end
    std::condition_variable m_done;  // for the taker: the job it waits for is done
    std::deque<Job> m_jobs;
    std::size_t m_nNext = 0;   // the first job no one has begun
    std::size_t m_nTaken = 0;  // jobs taken or dropped
    bool m_bEnd = false;
    bool m_bTakerWaits = false;
    int m_nIdle = 0;  // workers asleep on m_work
    bool m_bStarted = false;
    std::vector<std::thread> m_threads;
    int m_nThreads = 0;
};

}  // namespace device
