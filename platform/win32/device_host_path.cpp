// Device paths seen from the host, for the shell: the host name of an entry and its kind.
#include "platform/win32/device_host_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/win32/device.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"

bool device::HostPathOf(LPCWSTR path, std::string& hostPath)
{
    HostPath resolved;
    if (!ResolvePath(path, resolved))
        return false;
    const std::string& root = DeviceRootHostPath();
    if (root.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    hostPath = root;
    if (resolved.bRoot)
        return true;
    if (resolved.parent != ".") {
        hostPath += '/';
        hostPath += resolved.parent;
    }
    hostPath += '/';
    hostPath += resolved.name;
    return true;
}

device::EntryKind device::KindOf(LPCWSTR path)
{
    HostPath resolved;
    if (!ResolvePath(path, resolved))
        return EntryKind::Missing;
    if (RootFd() < 0) {
        Fail(ERROR_PATH_NOT_FOUND);
        return EntryKind::Missing;
    }
    std::string rel = resolved.parent;
    if (!resolved.bRoot) {
        rel += '/';
        rel += resolved.name;
    }
    struct statx st;
    if (::statx(RootFd(), rel.c_str(), AT_STATX_DONT_SYNC, STATX_TYPE, &st) == 0)
        return S_ISDIR(st.stx_mode) ? EntryKind::Folder : EntryKind::File;
    int err = errno;
    // A link whose target is gone is still an entry of its own.
    if (err == ENOENT &&
        ::statx(RootFd(), rel.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE, &st) == 0)
        return EntryKind::File;
    if (err == ENOENT || err == ENOTDIR)
        Fail(ERROR_FILE_NOT_FOUND);
    else
        FailErrno(err);
    return EntryKind::Missing;
}
