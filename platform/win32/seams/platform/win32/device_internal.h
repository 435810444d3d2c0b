// What the device's file-system calls share: the root, the mapping of names and paths to
// the host, errno translation, and the entry and tree helpers. Internal to platform/win32.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/types.h"

namespace device {

// An owned file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// The root folder's descriptor, or -1 before DeviceSetRoot.
int RootFd();

// ---- Names -----------------------------------------------------------------------------

// Host name bytes to a device name. Lossless: invalid UTF-8 bytes become U+DC80 + byte,
// a host '\' becomes U+F05C, and the bytes of a host U+F05C are escaped like invalid ones.
std::u16string HostNameToDevice(const char* name, std::size_t len);
std::u16string HostNameToDevice(const std::string& name);
// Device name to host bytes. False for a name that no host name maps to: empty, "." or
// "..", holding '/' or NUL, a lone surrogate outside the escapes, or a non-canonical escape.
bool DeviceNameToHost(const char16_t* name, std::size_t len, std::string& out);

// ---- Paths -----------------------------------------------------------------------------

// A device path resolved to host names, relative to the root.
struct HostPath {
    bool bRoot = false;
    std::string parent;         // relative host folder of the entry ("." for the root's children)
    std::string name;           // the entry's host name (empty for the root)
    std::u16string deviceName;  // the entry's device name, as given
};

// Resolves a device path. On failure sets the last error (ERROR_INVALID_PARAMETER for null,
// ERROR_INVALID_NAME, ERROR_FILENAME_EXCED_RANGE) and returns false. With bAllowPattern the
// last component is taken as it stands (it may be a wildcard pattern) and not mapped.
bool ResolvePath(LPCWSTR path, HostPath& out, bool bAllowPattern = false);

// The names below the root of an absolute host path, cleaned lexically: "." and empty names
// dropped, each ".." taking back the name before it ("/.." stays "/"). False for a path
// that does not lie at or below the root. The views point into hostPath.
bool NamesBelowRoot(std::string_view hostPath, std::vector<std::string_view>& names);

// Opens rel, a host path relative to the root ("." is the root), with open(2)'s flags,
// every link on the way followed only where it leads to somewhere inside the root; with
// O_NOFOLLOW a final link is not followed. Returns the descriptor, or -1 with errno set:
// EACCES for a path that would lead out of the root. --wide-links follows every link.
int OpenBeneath(const std::string& rel, int flags);
// The same for name in the folder dirFd, itself a folder below the root.
int OpenBeneathAt(int dirFd, const char* name, int flags);

// Opens the entry's parent folder (O_PATH). On failure sets ERROR_PATH_NOT_FOUND or the
// mapped error and returns an invalid Fd.
Fd OpenParent(const HostPath& path);

// An existing entry, looked up for a call: its path, its open parent folder, its status.
struct Entry {
    HostPath path;
    Fd parent;
    struct statx st;
    const char* Name() const { return path.bRoot ? "." : path.name.c_str(); }
};

// Looks an existing entry up. On failure sets ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
// or the mapped error and returns false.
bool LookUpEntry(LPCWSTR path, Entry& out);

// ---- Errors ----------------------------------------------------------------------------

// errno to the device's error code. The not-found family is told apart by the caller.
DWORD ErrorFromErrno(int err);
// Sets the last error from errno and returns FALSE, for one-line failure returns.
BOOL FailErrno(int err);
BOOL Fail(DWORD error);

// ---- Entries ---------------------------------------------------------------------------

// statx of one entry, without following a final link.
bool StatEntry(int dirFd, const char* name, struct statx& st);

// Whether the file system under the descriptor is mounted read-only.
bool IsReadOnlyMount(int fd);

// What is known of the folder that holds the entries being described. Learnt from the
// folder's descriptor on the first entry described, so that a search that returns nothing
// asks nothing of it.
struct FolderInfo {
    bool bKnown = false;    // the fields below hold
    bool bInRom = false;    // the folder lies on a read-only mount
    bool bMountId = false;  // mountId holds the folder's mount
    std::uint64_t mountId = 0;
    dev_t dev = 0;
    // The folder's absolute host path, when known: where the kernel cannot read an
    // attribute relative to a descriptor, the stored bits are read through it, which costs
    // half of going through /proc/self/fd.
    const std::string* pHostPath = nullptr;
    // Microseconds slept before each call of the file system for an entry (a benchmark's
    // slow mount).
    int nCallDelayUs = 0;
};

// Fills a find-data record for the entry `name` in the folder dirFd. For the root, name
// is "." and deviceName empty.
void FillFindData(int dirFd, const char* name, const struct statx& st, FolderInfo& folder,
                  const std::u16string& deviceName, WIN32_FIND_DATAW& data);

// The device's attributes of an entry from its status and its stored bits, read relative
// to dirFd (through the folder's host path, when known, where the kernel cannot). The bits
// are not asked of a file system that has been found to keep none.
DWORD AttributesOf(int dirFd, const char* name, const struct statx& st, bool bInRom, bool bDotName,
                   const FolderInfo& folder);

// Sleeps the benchmark's delay of one call, when it has one.
void DelayCall(int nCallDelayUs);

// A folder's last-write and status-change times from its status, and whether they lie far
// enough behind now that a later change must move them.
void FolderTimesOf(const struct statx& st, FILETIME* pftWrite, FILETIME* pftChange, BOOL* pbSettled);

// Watches, in a set of AddFolderWatch's, the folder open as folderFd (any mode) under its
// device path; as AddFolderWatch, but the folder is not opened again.
BOOL AddOpenedFolderWatch(HANDLE hSet, const HostPath& path, int folderFd);

// Adds the kernel's watch of the folder open as folderFd to a batch of
// BeginFolderWatchBatch's, recorded when the batch ends; as AddOpenedFolderWatch otherwise.
// The folder must stay open until then: KeepFolderForBatch hands its descriptor over.
BOOL AddOpenedFolderWatchToBatch(HANDLE hBatch, const HostPath& path, int folderFd);
void KeepFolderForBatch(HANDLE hBatch, Fd folder);

// FILETIME from a host time.
FILETIME FileTimeFromTimestamp(const struct statx_timestamp& ts);

// A path under which the extended attributes of an entry in dirFd can be reached.
std::string XattrPath(int dirFd, const char* name);

// ---- Copying and removing trees --------------------------------------------------------

// The kind of file system (FILE_SYSTEM_LOCAL or FILE_SYSTEM_REMOTE, platform/win32/mounts.h)
// that holds an open file or folder, by its mount in the table of mounts.
DWORD FileSystemKindOf(int fd);

// A fresh hidden name for a temporary entry in a target folder.
std::string TempName(const char* purpose);
// Whether name is exactly one that TempName makes; its maker's process id in *pPid.
bool IsTempName(std::string_view name, pid_t* pPid = nullptr);
// Whether a listing of the folder dirFd leaves the entry out: TempName's entries never
// show. One whose maker has ended is a leftover of a run cut short, and is removed on a
// worker, never through a link.
bool LeaveOutOfListing(int dirFd, const char* name);

// Told of the bytes as a copy writes them, chunk by chunk; a FALSE from it stops the copy,
// which then fails with ECANCELED and leaves nothing of the entry behind. Without a
// function, nothing is told and nothing stops.
struct CopyWatch {
    bool (*pfnBytes)(void* pContext, ULONGLONG cbWritten) = nullptr;
    void* pContext = nullptr;

    bool GoOn(ULONGLONG cbWritten) const { return pfnBytes == nullptr || pfnBytes(pContext, cbWritten); }
};

// A caller's progress routine and cancel flag (either may be null), as the device's copies
// watch their bytes; cbTotal is what the routine is told of the whole.
struct RoutineWatch {
    LPPROGRESS_ROUTINE pfnRoutine;
    LPVOID pData;
    LPBOOL pbCancel;
    ULONGLONG cbTotal = 0;
    ULONGLONG cbDone = 0;

    static bool Bytes(void* pContext, ULONGLONG cbWritten)
    {
        auto* self = static_cast<RoutineWatch*>(pContext);
        self->cbDone += cbWritten;
        if (self->pbCancel != nullptr && *self->pbCancel)
            return false;
        return self->pfnRoutine == nullptr ||
               self->pfnRoutine(self->cbTotal, self->cbDone, self->pData) != PROGRESS_CANCEL;
    }
    CopyWatch Watch() { return {&RoutineWatch::Bytes, this}; }
};

// Copies the file or link `srcName` in srcDir to a new entry dstName in dstDir, which must
// not exist (O_EXCL). Keeps the last-write time, the permission bits and the stored
// attributes. Returns 0 or an errno value; on failure nothing is left at dstName.
int CopyEntryData(int srcDir, const char* srcName, const struct statx& srcSt, int dstDir, const char* dstName,
                  const CopyWatch& watch = {});
// A regular file opened to be copied, with its status as opened.
struct SourceFile {
    Fd fd;
    struct stat st;
};
// Opens srcName in dir, without following a link. Returns 0 or an errno value (EPERM for
// anything but a regular file).
int OpenSourceFile(int dir, const char* name, SourceFile& out);
// Copies an opened file to a new entry, as CopyEntryData does.
int CopyOpenedFile(const SourceFile& src, int dstDir, const char* dstName, const CopyWatch& watch = {});
// Copies an opened file to dstName in dstDir, which appears whole or not at all and never
// replaces anything. Returns 0 or an errno value (EEXIST when the name is taken).
int CopyOpenedFileNoReplace(const SourceFile& src, int dstDir, const char* dstName, const CopyWatch& watch = {});

// Closes a file that a failed or stopped copy wrote without a name. One large enough that
// freeing its blocks would hold the caller up is closed on a thread of its own.
void CloseGivenUp(Fd file);

// Runs copy(tmpName) with fresh passing names in dstDir until one is free, and leaves the
// name used in tmpName. Returns copy's result.
template <typename CopyFn> int CopyToPassingName(std::string& tmpName, CopyFn copy)
{
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        tmpName = TempName("copy");
        err = copy(tmpName.c_str());
    }
    return err;
}

// Copies a whole tree (folders, files, links as links) to a new dstName in dstDir.
// Returns 0 or an errno value; on failure (ECANCELED once the watch stopped it) the partial
// copy is removed.
int CopyTree(int srcDir, const char* srcName, int dstDir, const char* dstName, const CopyWatch& watch = {});

// Removes a whole tree without following links. Returns 0 or the first errno value.
int RemoveTree(int dir, const char* name);

// Moves tmpName in dir to dstName in dstDir without ever replacing an existing entry.
// Returns 0 or an errno value (EEXIST when the target exists).
int PlaceNoReplace(int dir, const char* tmpName, int dstDir, const char* dstName, bool bFolder);

// renameat2 with RENAME_NOREPLACE, honouring the injected faults.
int RenameNoReplace(int srcDir, const char* srcName, int dstDir, const char* dstName);

}  // namespace device
