// What the device reports of one entry: its attributes, times, size and name.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/win32/device_internal.h"
#include "platform/win32/dos_attrib.h"

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;
constexpr DWORD kStoredBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

}  // namespace

bool device::StatEntry(int dirFd, const char* name, struct statx& st)
{
    return ::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                   STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME |
                       STATX_MNT_ID,
                   &st) == 0;
}

bool device::IsReadOnlyMount(int fd)
{
    struct statvfs vfs;
    return ::fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

namespace {

// Whether a mount is read-only, remembered for a moment per thread: a walk asks it of
// every folder, and a remount shows within the second.
struct MountSeen {
    std::uint64_t key = 0;
    bool bReadOnly = false;
    std::int64_t seenMs = 0;
};
constexpr std::int64_t kMountMemoryMs = 1000;
constexpr std::uint64_t kDevKey = 1ULL << 63;  // a key by device number, not by mount

std::int64_t CoarseMs()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The mount's key from a status: its mount id where the kernel reports one (a bind mount
// of the same file system may differ in being read-only), else its device number.
std::uint64_t MountKey(const struct statx& st)
{
    if (st.stx_mask & STATX_MNT_ID)
        return st.stx_mnt_id & ~kDevKey;
    return kDevKey | (static_cast<std::uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
}

// Read-only-ness of the mount under fd, whose key is given.
bool IsReadOnlyMountKeyed(int fd, std::uint64_t key)
{
    thread_local MountSeen seen[8];
    thread_local unsigned next = 0;
    const std::int64_t now = CoarseMs();
    for (MountSeen& m : seen) {
        if (m.seenMs != 0 && m.key == key && now - m.seenMs < kMountMemoryMs)
            return m.bReadOnly;
    }
    MountSeen& slot = seen[next++ % 8];
    slot.key = key;
    slot.bReadOnly = device::IsReadOnlyMount(fd);
    slot.seenMs = now;
    return slot.bReadOnly;
}

// Fills in what is known of the folder: from its first entry when that entry is no mount
// point (it then lies on the folder's own mount), else from the folder's descriptor.
void KnowFolder(int dirFd, const struct statx& entrySt, device::FolderInfo& folder)
{
    folder.bKnown = true;
    struct statx st;
    const bool bEntryTells = (entrySt.stx_mask & STATX_MNT_ID) &&
                             (entrySt.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                             !(entrySt.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    if (bEntryTells)
        st = entrySt;
    else if (::statx(dirFd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &st) != 0) {
        folder.bInRom = device::IsReadOnlyMount(dirFd);
        folder.bMountId = false;
        folder.dev = 0;
        return;
    }
    folder.bMountId = (st.stx_mask & STATX_MNT_ID) != 0;
    folder.mountId = st.stx_mnt_id;
    folder.dev = makedev(st.stx_dev_major, st.stx_dev_minor);
    folder.bInRom = IsReadOnlyMountKeyed(dirFd, MountKey(st));
}

// Whether the folder entry st lies on another mount than its folder: a mount point.
bool OnAnotherMount(const struct statx& st, const device::FolderInfo& folder)
{
    if (folder.bMountId && (st.stx_mask & STATX_MNT_ID))
        return st.stx_mnt_id != folder.mountId;
    return makedev(st.stx_dev_major, st.stx_dev_minor) != folder.dev;
}

// The file systems found to have no user extended attributes, by their mount's key (+1, so
// that 0 is a free slot): learnt from the first entry that says so, and asked of no entry
// of theirs afterwards. A slow mount pays one call less for each entry. Few are ever
// found; when the table is full, the rest are asked as before.
constexpr std::size_t kNoXattrSlots = 16;
std::atomic<std::uint64_t> g_noXattrMounts[kNoXattrSlots];

bool XattrsAbsentOn(std::uint64_t key)
{
    for (const auto& slot : g_noXattrMounts) {
        const std::uint64_t held = slot.load(std::memory_order_relaxed);
        if (held == 0)
            return false;
        if (held == key + 1)
            return true;
    }
    return false;
}

void NoteXattrsAbsent(std::uint64_t key)
{
    for (auto& slot : g_noXattrMounts) {
        std::uint64_t expected = 0;
        if (slot.compare_exchange_strong(expected, key + 1, std::memory_order_relaxed) || expected == key + 1)
            return;
    }
}

}  // namespace

void device::DelayCall(int nCallDelayUs)
{
    if (nCallDelayUs > 0) {
        struct timespec ts {
            nCallDelayUs / 1000000, static_cast<long>(nCallDelayUs % 1000000) * 1000
        };
        while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        }
    }
}

FILETIME device::FileTimeFromTimestamp(const struct statx_timestamp& ts)
{
    std::int64_t ticks = static_cast<std::int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + kEpochDifference;
    if (ticks < 0)
        ticks = 0;  // before 1601: the device cannot tell
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    return ft;
}

std::string device::XattrPath(int dirFd, const char* name)
{
    std::string path = "/proc/self/fd/" + std::to_string(dirFd);
    if (std::strcmp(name, ".") != 0) {
        path += '/';
        path += name;
    }
    return path;
}

DWORD device::AttributesOf(int dirFd, const char* name, const struct statx& st, bool bInRom, bool bDotName,
                           const FolderInfo& folder)
{
    DWORD attributes = 0;
    if (bInRom)
        attributes |= FILE_ATTRIBUTE_INROM;
    if (bDotName)
        attributes |= FILE_ATTRIBUTE_HIDDEN;

    if (S_ISLNK(st.stx_mode)) {
        // A link is an entry of its own; it is a folder entry when it leads to one inside
        // the root. One that leads out is never taken for a folder: it cannot be entered.
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        Fd target(OpenBeneathAt(dirFd, name, O_PATH));
        struct stat targetSt;
        if (target.Valid() && ::fstat(target.Get(), &targetSt) == 0 && S_ISDIR(targetSt.st_mode))
            attributes |= FILE_ATTRIBUTE_DIRECTORY;
        return attributes;
    }

    const bool isFolder = S_ISDIR(st.stx_mode);
    if (isFolder)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((st.stx_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;

    // Only files and folders carry user extended attributes: a pipe, socket or device is
    // not asked, nor a file system found to keep none.
    std::vector<std::uint8_t> value;
    std::uint32_t stored = 0;
    bool bStored = false;
    const std::uint64_t key = MountKey(st);
    if ((isFolder || S_ISREG(st.stx_mode)) && !XattrsAbsentOn(key)) {
        DelayCall(folder.nCallDelayUs);
        bool bUnsupported = false;
        bStored = ReadDosAttribAt(dirFd, name, folder.pHostPath, value, &bUnsupported) == 1 &&
                  ParseDosAttrib(value, stored);
        if (bUnsupported)
            NoteXattrsAbsent(key);
    }
    if (bStored)
        attributes |= stored & kStoredBits;
    else if (!isFolder)
        attributes |= FILE_ATTRIBUTE_ARCHIVE;  // never backed up: a new file
    return attributes;
}

void device::FillFindData(int dirFd, const char* name, const struct statx& st, FolderInfo& folder,
                          const std::u16string& deviceName, WIN32_FIND_DATAW& data)
{
    if (!folder.bKnown)
        KnowFolder(dirFd, st, folder);
    bool inRom = folder.bInRom;
    if (S_ISDIR(st.stx_mode) && std::strcmp(name, ".") != 0 && OnAnotherMount(st, folder)) {
        // A folder where another file system is mounted.
        Fd mount(::openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
        inRom = mount.Valid() && IsReadOnlyMountKeyed(mount.Get(), MountKey(st));
    }
    bool dotName = !deviceName.empty() && deviceName[0] == u'.';

    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = AttributesOf(dirFd, name, st, inRom, dotName, folder);
    data.ftLastWriteTime = FileTimeFromTimestamp(st.stx_mtime);
    data.ftLastAccessTime = FileTimeFromTimestamp(st.stx_atime);
    data.ftCreationTime = (st.stx_mask & STATX_BTIME) ? FileTimeFromTimestamp(st.stx_btime) : data.ftLastWriteTime;
    if (!S_ISDIR(st.stx_mode)) {
        data.nFileSizeHigh = static_cast<DWORD>(st.stx_size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(st.stx_size);
    }
    data.dwOID = static_cast<DWORD>(st.stx_ino);
    std::size_t n = deviceName.size() < MAX_PATH - 1 ? deviceName.size() : MAX_PATH - 1;
    std::memcpy(data.cFileName, deviceName.data(), n * sizeof(WCHAR));
    data.cFileName[n] = 0;
}
