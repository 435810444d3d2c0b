// The table of mounts from /proc/self/mountinfo, kept open: the kernel marks the file
// (POLLPRI) when a mount comes or goes, and only then is it read again.
#include "platform/win32/mounts.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/win32/device.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

// File systems whose every change passes through this machine's kernel. FUSE over a local
// block device (fuseblk) is one; FUSE in general, network file systems and anything not
// named here are not.
const std::set<std::string_view>& LocalTypes()
{
    static const std::set<std::string_view> s_types = {
        "ext2", "ext3",    "ext4",     "xfs",   "btrfs",   "tmpfs",    "ramfs",   "f2fs",     "jfs",      "reiserfs",
        "vfat", "msdos",   "exfat",    "ntfs",  "ntfs3",   "hfs",      "hfsplus", "zfs",      "bcachefs", "nilfs2",
        "udf",  "iso9660", "squashfs", "erofs", "overlay", "ecryptfs", "fuseblk", "devtmpfs", "minix",
    };
    return s_types;
}

// Decodes mountinfo's octal escapes (a space is \040).
std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' && text[i + 2] >= '0' &&
            text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\n'))
            ++pos;
        std::size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\n')
            ++end;
        if (end > pos)
            fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

class MountTable {
public:
    // The mount that holds the host path (absolute, clean): the last one listed at the
    // longest mount point above it, since a later mount hides what lies under it.
    bool Find(const std::string& hostPath, DWORD* pdwKind, ULONGLONG* pnMountId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (ChangedSinceRead())
            Read();
        const MOUNT_INFO* pBest = nullptr;
        for (const MOUNT_INFO& mount : m_mounts) {
            const std::string& point = mount.strMountPoint;
            const bool bAbove = point == "/" || hostPath == point ||
                                (hostPath.size() > point.size() && hostPath.compare(0, point.size(), point) == 0 &&
                                 hostPath[point.size()] == '/');
            if (bAbove && (!pBest || point.size() >= pBest->strMountPoint.size()))
                pBest = &mount;
        }
        if (!pBest)
            return false;
        *pdwKind = pBest->dwKind;
        *pnMountId = pBest->nMountId;
        return true;
    }

    bool KindOfMount(ULONGLONG nMountId, DWORD* pdwKind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (ChangedSinceRead())
            Read();
        for (const MOUNT_INFO& mount : m_mounts) {
            if (mount.nMountId == nMountId) {
                *pdwKind = mount.dwKind;
                return true;
            }
        }
        return false;
    }

    bool AnyBelow(const std::string& hostPath)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (ChangedSinceRead())
            Read();
        const std::string prefix = hostPath == "/" ? hostPath : hostPath + "/";
        for (const MOUNT_INFO& mount : m_mounts) {
            if (mount.strMountPoint.size() > prefix.size() &&
                mount.strMountPoint.compare(0, prefix.size(), prefix) == 0)
                return true;
        }
        return false;
    }

private:
    bool ChangedSinceRead()
    {
        if (m_fd < 0) {
            m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
            return true;
        }
        struct pollfd pfd = {m_fd, POLLPRI, 0};
        return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLPRI | POLLERR));
    }

    // Reading the file to its end, from its start, is what clears the kernel's mark.
    void Read()
    {
        m_mounts.clear();
        if (m_fd < 0)
            return;
        std::string text;
        char buffer[16384];
        ::lseek(m_fd, 0, SEEK_SET);
        for (;;) {
            const ssize_t cb = ::read(m_fd, buffer, sizeof buffer);
            if (cb < 0 && errno == EINTR)
                continue;
            if (cb <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(cb));
        }
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            MOUNT_INFO info;
            if (ParseMountInfoLine(text.substr(pos, end - pos), &info))
                m_mounts.push_back(std::move(info));
            pos = end + 1;
        }
    }

    std::mutex m_mutex;
    int m_fd = -1;
    std::vector<MOUNT_INFO> m_mounts;
};

MountTable& Mounts()
{
    // Kept for the process: workers may still ask while it ends.
    static MountTable* s_pTable = new MountTable;
    return *s_pTable;
}

// How far behind now a folder's time must lie to be sure that a change would move it: the
// two seconds of FAT's times cover every coarser clock there is.
constexpr std::int64_t kSettledNs = 2'000'000'000;

}  // namespace

DWORD FileSystemKindOfType(const std::string& strType)
{
    return LocalTypes().count(strType) ? FILE_SYSTEM_LOCAL : FILE_SYSTEM_REMOTE;
}

BOOL ParseMountInfoLine(const std::string& strLine, MOUNT_INFO* pInfo)
{
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw": id, parent,
    // device, root, mount point, options, optional fields up to "-", then the type.
    const std::vector<std::string_view> fields = Fields(strLine);
    if (fields.size() < 7 || !pInfo)
        return FALSE;
    std::size_t nDash = 6;
    while (nDash < fields.size() && fields[nDash] != "-")
        ++nDash;
    if (nDash + 1 >= fields.size())
        return FALSE;
    const std::string id(fields[0]);
    char* pEnd = nullptr;
    const unsigned long long nId = std::strtoull(id.c_str(), &pEnd, 10);
    if (!pEnd || *pEnd || id.empty() || fields[4].empty() || fields[4][0] != '/')
        return FALSE;
    pInfo->nMountId = nId;
    pInfo->strMountPoint = Unescape(fields[4]);
    pInfo->strType = Unescape(fields[nDash + 1]);
    pInfo->dwKind = FileSystemKindOfType(pInfo->strType);
    return TRUE;
}

namespace {

// The host path of a device folder, by its names alone.
bool HostPathOf(LPCWSTR pszFolder, std::string& host)
{
    HostPath path;
    if (!ResolvePath(pszFolder, path))
        return false;
    host = DeviceRootHostPath();
    if (!path.bRoot) {
        if (path.parent != ".")
            host += "/" + path.parent;
        host += "/" + path.name;
    }
    return true;
}

}  // namespace

BOOL FolderHoldsMountPoints(LPCWSTR pszFolder)
{
    return Guarded(FALSE, [&]() -> BOOL {
        std::string host;
        return HostPathOf(pszFolder, host) && Mounts().AnyBelow(host);
    });
}

BOOL GetFolderFileSystem(LPCWSTR pszFolder, DWORD* pdwKind, ULONGLONG* pnMountId)
{
    if (!pdwKind || !pnMountId)
        return Fail(ERROR_INVALID_PARAMETER);
    return Guarded(FALSE, [&]() -> BOOL {
        std::string host;
        if (!HostPathOf(pszFolder, host))
            return FALSE;
        if (!Mounts().Find(host, pdwKind, pnMountId)) {
            // No table (no /proc): one file system, taken as local, as before.
            *pdwKind = FILE_SYSTEM_LOCAL;
            *pnMountId = 0;
        }
        if (DeviceFaultSettings().bAllFoldersRemote)
            *pdwKind = FILE_SYSTEM_REMOTE;
        return TRUE;
    });
}

DWORD device::FileSystemKindOf(int fd)
{
    if (DeviceFaultSettings().bAllFoldersRemote)
        return FILE_SYSTEM_REMOTE;
    // The descriptor's mount, as the kernel tells it in the descriptor's own record.
    char szInfo[64];
    std::snprintf(szInfo, sizeof szInfo, "/proc/self/fdinfo/%d", fd);
    const int infoFd = ::open(szInfo, O_RDONLY | O_CLOEXEC);
    if (infoFd < 0)
        return FILE_SYSTEM_LOCAL;  // no /proc: one file system, taken as local
    char text[512];
    const ssize_t cb = ::read(infoFd, text, sizeof text - 1);
    ::close(infoFd);
    if (cb <= 0)
        return FILE_SYSTEM_LOCAL;
    text[cb] = 0;
    const char* pId = std::strstr(text, "mnt_id:");
    DWORD dwKind = FILE_SYSTEM_LOCAL;
    if (pId != nullptr && !Mounts().KindOfMount(std::strtoull(pId + 7, nullptr, 10), &dwKind))
        dwKind = FILE_SYSTEM_LOCAL;
    return dwKind;
}

void device::FolderTimesOf(const struct statx& st, FILETIME* pftWrite, FILETIME* pftChange, BOOL* pbSettled)
{
    *pftWrite = FileTimeFromTimestamp(st.stx_mtime);
    *pftChange = FileTimeFromTimestamp(st.stx_ctime);
    const std::int64_t nNow = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    const auto ns = [](const struct statx_timestamp& ts) {
        return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    };
    *pbSettled = nNow - std::max(ns(st.stx_mtime), ns(st.stx_ctime)) > kSettledNs;
}

BOOL GetFolderWriteTime(LPCWSTR pszFolder, FILETIME* pftWrite, BOOL* pbSettled, FILETIME* pftChange)
{
    if (!pftWrite || !pbSettled)
        return Fail(ERROR_INVALID_PARAMETER);
    DeviceFaultSettings().folderHang.WaitWhileHung(pszFolder);
    return Guarded(FALSE, [&]() -> BOOL {
        HostPath path;
        if (!ResolvePath(pszFolder, path))
            return FALSE;
        Fd parent = OpenParent(path);
        if (!parent.Valid())
            return FALSE;
        // From the server, past every cache: a poll that read a cached time would never
        // see a change made there.
        struct statx st;
        if (::statx(parent.Get(), path.bRoot ? "." : path.name.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC,
                    STATX_MTIME | STATX_CTIME, &st) != 0) {
            const int err = errno;
            return Fail(err == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(err));
        }
        FILETIME ftChange;
        FolderTimesOf(st, pftWrite, &ftChange, pbSettled);
        if (pftChange)
            *pftChange = ftChange;
        return TRUE;
    });
}
