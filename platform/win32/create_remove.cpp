// Creating folders and removing entries. The root folder is the device itself: it is
// never removed.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

namespace {

using namespace device;

// Resolves a path to its parent folder and status for a removal.
bool LookUpForRemoval(LPCWSTR path, HostPath& host, Fd& parent, struct statx& st)
{
    if (!ResolvePath(path, host))
        return false;
    if (host.bRoot)
        return Fail(ERROR_ACCESS_DENIED);
    parent = OpenParent(host);
    if (!parent.Valid())
        return false;
    if (!StatEntry(parent.Get(), host.name.c_str(), st)) {
        int err = errno;
        return Fail(err == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(err));
    }
    return true;
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR lpPathName, void* /*lpSecurityAttributes*/)
{
    HostPath host;
    if (!ResolvePath(lpPathName, host))
        return FALSE;
    if (host.bRoot)
        return Fail(ERROR_ALREADY_EXISTS);
    Fd parent = OpenParent(host);
    if (!parent.Valid())
        return FALSE;
    if (::mkdirat(parent.Get(), host.name.c_str(), 0777) != 0)
        return FailErrno(errno);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName)
{
    HostPath host;
    Fd parent;
    struct statx st;
    if (!LookUpForRemoval(lpPathName, host, parent, st))
        return FALSE;
    if (S_ISLNK(st.stx_mode)) {
        // A link to a folder is removed itself; what it leads to stays untouched.
        struct stat target;
        if (::fstatat(parent.Get(), host.name.c_str(), &target, 0) != 0 || !S_ISDIR(target.st_mode))
            return Fail(ERROR_DIRECTORY);
        if (::unlinkat(parent.Get(), host.name.c_str(), 0) != 0)
            return FailErrno(errno);
        return TRUE;
    }
    if (!S_ISDIR(st.stx_mode))
        return Fail(ERROR_DIRECTORY);
    if (::unlinkat(parent.Get(), host.name.c_str(), AT_REMOVEDIR) != 0) {
        int err = errno;
        if (err == EEXIST)
            err = ENOTEMPTY;
        if (err == ENOTDIR)
            return Fail(ERROR_DIRECTORY);
        return FailErrno(err);
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName)
{
    HostPath host;
    Fd parent;
    struct statx st;
    if (!LookUpForRemoval(lpFileName, host, parent, st))
        return FALSE;
    if (S_ISDIR(st.stx_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // The host would let the folder's owner unlink it; the device refuses a read-only file.
    if (!S_ISLNK(st.stx_mode) && (st.stx_mode & S_IWUSR) == 0)
        return Fail(ERROR_ACCESS_DENIED);
    if (::unlinkat(parent.Get(), host.name.c_str(), 0) != 0)
        return FailErrno(errno);
    return TRUE;
}
