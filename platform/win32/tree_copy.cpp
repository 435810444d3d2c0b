// Copying entries and whole trees, removing trees, and putting a finished copy in place
// without ever replacing what is there. Links are copied and removed as links, never
// followed, so no recursion leaves the tree it was given.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "platform/win32/copy_ahead.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/dos_attrib.h"
#include "platform/win32/faults.h"

namespace {

using namespace device;

// A listing of an open folder on a descriptor of its own, so the folder's stays usable.
DIR* OpenListing(int folderFd)
{
    int listFd = ::dup(folderFd);
    if (listFd < 0)
        return nullptr;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        int err = errno;
        ::close(listFd);
        errno = err;
    }
    return dir;
}

// How much a copy writes between two looks at its watch: small enough that a stop is
// taken within a few milliseconds on any disk, large enough that the calls cost nothing.
constexpr off_t kCopyChunk = 8 << 20;

// A test's copy that stops after its first chunk, while more is to come, until it is told
// to stop: the moment inside a large file, reached without a large file or a clock.
bool StallUntilStopped(const CopyWatch& watch, off_t done, off_t size)
{
    if (!DeviceFaultSettings().bCopyStallsUntilStopped || done >= size)
        return true;
    DeviceFaultSettings().bStalled = true;
    while (watch.GoOn(0))
        ::usleep(1000);
    return false;
}

// Copies the data of `in`, `size` bytes as it stood when it was opened, to `out`, telling
// the watch of every chunk. Returns 0 or an errno value (ECANCELED when the watch stopped
// it).
int CopyBytes(int in, int out, off_t size, const CopyWatch& watch, DiskFault fault)
{
    if (fault == DiskFault::TakeHere)
        fault = TakeDiskFault();
    if (fault == DiskFault::Full)
        return ENOSPC;
    DeviceFaults& faults = DeviceFaultSettings();
    const off_t chunk = faults.nCopyChunkBytes > 0 ? static_cast<off_t>(faults.nCopyChunkBytes) : kCopyChunk;

    // A clone shares the blocks. For a small file it saves nothing worth a call that most
    // file systems refuse anyway; copy_file_range shares blocks itself where it can.
    constexpr off_t kCloneWorthIt = 1 << 20;
    if (size >= kCloneWorthIt && ::ioctl(out, FICLONE, in) == 0)
        return watch.GoOn(static_cast<ULONGLONG>(size)) ? 0 : ECANCELED;
    bool copied = false;
    off_t done = 0;
    while (true) {
        // Once the size seen at the start is copied, one more call would only find the end.
        if (copied && done >= size)
            return 0;
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(chunk), 0);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (!copied && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                            errno == EBADF || errno == EIO))
                break;
            return errno;
        }
        copied = true;
        done += n;
        if (!watch.GoOn(static_cast<ULONGLONG>(n)) || !StallUntilStopped(watch, done, size))
            return ECANCELED;
    }
    // The last resort: plain reads and writes.
    constexpr std::size_t kBuffer = 1 << 20;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBuffer]);
    if (!buffer)
        return ENOMEM;
    const std::size_t cbRead = chunk < static_cast<off_t>(kBuffer) ? static_cast<std::size_t>(chunk) : kBuffer;
    while (true) {
        ssize_t n = ::read(in, buffer.get(), cbRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        for (ssize_t written = 0; written < n;) {
            ssize_t w = ::write(out, buffer.get() + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return errno;
            written += w;
        }
        done += n;
        if (!watch.GoOn(static_cast<ULONGLONG>(n)) || !StallUntilStopped(watch, done, size))
            return ECANCELED;
    }
}

}  // namespace

bool device::DiskFaultCounts()
{
    return DeviceFaultSettings().nFileCopiesBeforeDiskFull >= 0;
}

DiskFault device::TakeDiskFault()
{
    // One thread at a time decides: the operation's, or the workers in the entries' turn.
    SharedFault<int>& left = DeviceFaultSettings().nFileCopiesBeforeDiskFull;
    const int n = left;
    if (n == 0)
        return DiskFault::Full;
    if (n > 0)
        left = n - 1;
    return DiskFault::Healthy;
}

namespace {

void CopyStoredAttributes(int in, int out)
{
    if (DeviceFaultSettings().bNoUserXattrs)
        return;
    char value[256];
    ssize_t n = ::fgetxattr(in, kDosAttribName, value, sizeof value);
    if (n >= 0)
        ::fsetxattr(out, kDosAttribName, value, static_cast<std::size_t>(n), 0);
}

}  // namespace

int device::OpenSourceFile(int dir, const char* name, SourceFile& out)
{
    out.fd = Fd(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!out.fd.Valid())
        return errno;
    if (::fstat(out.fd.Get(), &out.st) != 0)
        return errno;
    if (!S_ISREG(out.st.st_mode))
        return EPERM;  // swapped for something else since it was looked at
    return 0;
}

namespace {

}  // namespace

// Writes the opened file's data, stored bits, mode (without setuid and setgid) and times
// to `out`. Returns 0 or an errno value.
int device::WriteCopyDecided(const SourceFile& src, int out, const CopyWatch& watch, DiskFault fault)
{
    const struct stat& opened = src.st;
    int err = CopyBytes(src.fd.Get(), out, opened.st_size, watch, fault);
    if (err != 0)
        return err;
    CopyStoredAttributes(src.fd.Get(), out);
    if (::fchmod(out, opened.st_mode & 0777) != 0)
        return errno;
    const struct timespec times[2] = {opened.st_atim, opened.st_mtim};
    return ::futimens(out, times) == 0 ? 0 : errno;
}

// Gives the unnamed file `fd` the name dstName in dstDir; a link never replaces. Linking
// the descriptor itself is the cheaper call, but the host may keep it for the privileged:
// once refused, the file is linked by its name under /proc.
int device::LinkUnnamed(int fd, int dstDir, const char* dstName)
{
    static std::atomic<bool> bByDescriptor{true};
    if (bByDescriptor.load(std::memory_order_relaxed) && !DeviceFaultSettings().bLinkByDescriptorRefused) {
        if (::linkat(fd, "", dstDir, dstName, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return errno;
        bByDescriptor.store(false, std::memory_order_relaxed);
    }
    char procPath[32];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, procPath, dstDir, dstName, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

namespace {

int CopyOpenedFileDecided(const SourceFile& src, int dstDir, const char* dstName, const CopyWatch& watch,
                          DiskFault fault)
{
    // Private while it is written.
    Fd out(::openat(dstDir, dstName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.Valid())
        return errno;
    int err = WriteCopyDecided(src, out.Get(), watch, fault);
    if (::close(out.Release()) != 0 && err == 0)
        err = errno;
    if (err != 0)
        ::unlinkat(dstDir, dstName, 0);
    return err;
}

}  // namespace

int device::CopyOpenedFile(const SourceFile& src, int dstDir, const char* dstName, const CopyWatch& watch)
{
    return CopyOpenedFileDecided(src, dstDir, dstName, watch, DiskFault::TakeHere);
}

int device::CopyOpenedFileNoReplace(const SourceFile& src, int dstDir, const char* dstName, const CopyWatch& watch)
{
    return CopyOpenedFileNoReplaceDecided(src, dstDir, dstName, watch, DiskFault::TakeHere);
}

int device::CopyOpenedFileNoReplaceDecided(const SourceFile& src, int dstDir, const char* dstName,
                                           const CopyWatch& watch, DiskFault fault)
{
    // Written as a file without a name, which only appears, whole, when it is linked in:
    // nothing is left behind by a failure, or even a crash.
    Fd out;
    if (!DeviceFaultSettings().bNoUnnamedFiles)
        out = Fd(::openat(dstDir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!out.Valid()) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && !DeviceFaultSettings().bNoUnnamedFiles)
            return errno;
        // A file system without unnamed files: a passing name, then put in place.
        std::string tmp;
        int err = CopyToPassingName(
            tmp, [&](const char* tmpName) { return CopyOpenedFileDecided(src, dstDir, tmpName, watch, fault); });
        if (err == 0 && (err = PlaceNoReplace(dstDir, tmp.c_str(), dstDir, dstName, false)) != 0)
            ::unlinkat(dstDir, tmp.c_str(), 0);
        return err;
    }
    int err = WriteCopyDecided(src, out.Get(), watch, fault);
    if (err == 0)
        err = LinkUnnamed(out.Get(), dstDir, dstName);
    if (err != 0) {
        // Never named: it goes with its last close, which need not be waited for.
        CloseGivenUp(std::move(out));
        return err;
    }
    // A write the host reports only at the close takes back the name just given.
    if (::close(out.Release()) != 0 && err == 0) {
        err = errno;
        ::unlinkat(dstDir, dstName, 0);
    }
    return err;
}

namespace {

int CopyLink(int srcDir, const char* srcName, const struct statx& srcSt, int dstDir, const char* dstName)
{
    std::string target(srcSt.stx_size > 0 ? srcSt.stx_size + 1 : 4096, '\0');
    ssize_t n = ::readlinkat(srcDir, srcName, target.data(), target.size());
    if (n < 0)
        return errno;
    if (static_cast<std::size_t>(n) >= target.size())
        return ENAMETOOLONG;  // grew since it was looked at
    target.resize(static_cast<std::size_t>(n));
    if (::symlinkat(target.c_str(), dstDir, dstName) != 0)
        return errno;
    struct timespec times[2] = {{srcSt.stx_atime.tv_sec, srcSt.stx_atime.tv_nsec},
                                {srcSt.stx_mtime.tv_sec, srcSt.stx_mtime.tv_nsec}};
    ::utimensat(dstDir, dstName, times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

int CopyTreeInner(int srcDir, const char* srcName, int dstDir, const char* dstName, const CopyWatch& watch)
{
    if (!watch.GoOn(0))
        return ECANCELED;
    struct statx st;
    if (!StatEntry(srcDir, srcName, st))
        return errno;
    if (!S_ISDIR(st.stx_mode))
        return CopyEntryData(srcDir, srcName, st, dstDir, dstName, watch);

    Fd in(::openat(srcDir, srcName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.Valid())
        return errno;
    if (::mkdirat(dstDir, dstName, 0700) != 0)
        return errno;
    Fd out(::openat(dstDir, dstName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!out.Valid())
        return errno;
    DIR* dir = OpenListing(in.Get());
    if (!dir)
        return errno;
    int err = 0;
    while (err == 0) {
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) {
            err = errno;
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        err = CopyTreeInner(in.Get(), name, out.Get(), name, watch);
    }
    ::closedir(dir);
    if (err != 0)
        return err;
    // The folder's own mode and times last, when nothing more is written into it.
    CopyStoredAttributes(in.Get(), out.Get());
    if (::fchmod(out.Get(), st.stx_mode & 0777) != 0)
        return errno;
    struct timespec times[2] = {{st.stx_atime.tv_sec, st.stx_atime.tv_nsec},
                                {st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec}};
    if (::futimens(out.Get(), times) != 0)
        return errno;
    return 0;
}

}  // namespace

std::string device::TempName(const char* purpose)
{
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    static const pid_t pid = ::getpid();
    return std::string(".partial-") + purpose + "-" + std::to_string(pid) + "-" + std::to_string(salt % 100000) + "-" +
           std::to_string(counter++);
}

namespace {

// A decimal number as std::to_string writes it (digits, no leading zero), at most max,
// taken from the front of rest.
bool TakeNumber(std::string_view& rest, unsigned long long max, unsigned long long& value)
{
    std::size_t n = 0;
    value = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') {
        value = value * 10 + static_cast<unsigned>(rest[n] - '0');
        if (value > max)
            return false;
        ++n;
    }
    if (n == 0 || (n > 1 && rest[0] == '0'))
        return false;
    rest.remove_prefix(n);
    return true;
}

bool TakeDash(std::string_view& rest)
{
    if (rest.empty() || rest[0] != '-')
        return false;
    rest.remove_prefix(1);
    return true;
}

}  // namespace

bool device::IsTempName(std::string_view name, pid_t* pPid)
{
    // The purposes that TempName is given: one added there belongs here too, or its
    // leftovers show in the panes.
    constexpr std::string_view kPurposes[] = {"copy", "move", "new"};
    constexpr std::string_view kPrefix = ".partial-";
    if (name.substr(0, kPrefix.size()) != kPrefix)
        return false;
    name.remove_prefix(kPrefix.size());
    bool bPurpose = false;
    for (std::string_view purpose : kPurposes) {
        if (name.substr(0, purpose.size()) == purpose) {
            name.remove_prefix(purpose.size());
            bPurpose = true;
            break;
        }
    }
    unsigned long long pid, salt, counter;
    if (!bPurpose || !TakeDash(name) || !TakeNumber(name, std::numeric_limits<pid_t>::max(), pid) || pid == 0 ||
        !TakeDash(name) || !TakeNumber(name, 99999, salt) || !TakeDash(name) ||
        !TakeNumber(name, std::numeric_limits<unsigned>::max(), counter) || !name.empty())
        return false;
    if (pPid)
        *pPid = static_cast<pid_t>(pid);
    return true;
}

int device::CopyEntryData(int srcDir, const char* srcName, const struct statx& srcSt, int dstDir, const char* dstName,
                          const CopyWatch& watch)
{
    if (S_ISLNK(srcSt.stx_mode))
        return CopyLink(srcDir, srcName, srcSt, dstDir, dstName);
    if (S_ISREG(srcSt.stx_mode)) {
        SourceFile src;
        const int err = OpenSourceFile(srcDir, srcName, src);
        return err != 0 ? err : CopyOpenedFile(src, dstDir, dstName, watch);
    }
    return EPERM;  // devices, pipes and sockets are not copied
}

int device::CopyTree(int srcDir, const char* srcName, int dstDir, const char* dstName, const CopyWatch& watch)
{
    int err = CopyTreeInner(srcDir, srcName, dstDir, dstName, watch);
    // EEXIST can only come from the top, whose name someone else took: that entry is
    // not ours to remove. Anything else below lies in the new folder and goes with it.
    if (err != 0 && err != EEXIST)
        RemoveTree(dstDir, dstName);
    return err;
}

int device::RemoveTree(int dir, const char* name)
{
    struct statx st;
    if (!StatEntry(dir, name, st))
        return errno;
    if (!S_ISDIR(st.stx_mode))
        return ::unlinkat(dir, name, 0) == 0 ? 0 : errno;

    Fd folder(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid())
        return errno;
    if ((st.stx_mode & 0700) != 0700)
        ::fchmod(folder.Get(), (st.stx_mode & 07777) | 0700);  // it goes anyway
    DIR* list = OpenListing(folder.Get());
    if (!list)
        return errno;
    int first = 0;
    while (struct dirent* entry = ::readdir(list)) {
        const char* child = entry->d_name;
        if (child[0] == '.' && (child[1] == 0 || (child[1] == '.' && child[2] == 0)))
            continue;
        int err;
        if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)
            err = RemoveTree(folder.Get(), child);
        else
            err = ::unlinkat(folder.Get(), child, 0) == 0 ? 0 : errno;
        if (err != 0 && first == 0)
            first = err;
    }
    ::closedir(list);
    if (first != 0)
        return first;
    return ::unlinkat(dir, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

int device::RenameNoReplace(int srcDir, const char* srcName, int dstDir, const char* dstName)
{
    if (DeviceFaultSettings().bNoReplaceUnsupported)
        return EINVAL;
    return ::renameat2(srcDir, srcName, dstDir, dstName, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int device::PlaceNoReplace(int dir, const char* tmpName, int dstDir, const char* dstName, bool bFolder)
{
    int err = RenameNoReplace(dir, tmpName, dstDir, dstName);
    if (err != EINVAL)
        return err;
    if (!bFolder) {
        // A hard link never replaces: it fails if the name is taken.
        if (::linkat(dir, tmpName, dstDir, dstName, 0) != 0)
            return errno == EPERM || errno == EMLINK ? ENOTSUP : errno;
        ::unlinkat(dir, tmpName, 0);
        return 0;
    }
    // A folder cannot be hard-linked: check, then rename. Only an empty folder made under
    // that name between the two calls could be replaced.
    struct statx st;
    if (StatEntry(dstDir, dstName, st))
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(dir, tmpName, dstDir, dstName) == 0 ? 0 : errno;
}
