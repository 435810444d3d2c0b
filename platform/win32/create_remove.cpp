// Creating folders and removing entries. The root folder is the device itself: it is
// never removed.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

// Looks up an entry to be removed; the root is the device and never removed.
bool LookUpForRemoval(LPCWSTR path, Entry& entry)
{
    if (!LookUpEntry(path, entry))
        return false;
    if (entry.path.bRoot)
        return Fail(ERROR_ACCESS_DENIED);
    return true;
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR lpPathName, void* /*lpSecurityAttributes*/)
{
    return Guarded(FALSE, [&] {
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
    });
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName)
{
    return Guarded(FALSE, [&] {
        Entry entry;
        if (!LookUpForRemoval(lpPathName, entry))
            return FALSE;
        const int dirFd = entry.parent.Get();
        const char* name = entry.Name();
        const struct statx& st = entry.st;
        if (S_ISLNK(st.stx_mode)) {
            // A link to a folder is removed itself; what it leads to stays untouched.
            struct stat target;
            if (::fstatat(dirFd, name, &target, 0) != 0 || !S_ISDIR(target.st_mode))
                return Fail(ERROR_DIRECTORY);
            if (::unlinkat(dirFd, name, 0) != 0)
                return FailErrno(errno);
            return TRUE;
        }
        if (!S_ISDIR(st.stx_mode))
            return Fail(ERROR_DIRECTORY);
        if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0) {
            int err = errno;
            if (err == EEXIST)
                err = ENOTEMPTY;
            if (err == ENOTDIR)
                return Fail(ERROR_DIRECTORY);
            return FailErrno(err);
        }
        return TRUE;
    });
}

BOOL DeleteFileW(LPCWSTR lpFileName)
{
    return Guarded(FALSE, [&] {
        Entry entry;
        if (!LookUpForRemoval(lpFileName, entry))
            return FALSE;
        const int dirFd = entry.parent.Get();
        const char* name = entry.Name();
        const struct statx& st = entry.st;
        if (S_ISDIR(st.stx_mode))
            return Fail(ERROR_ACCESS_DENIED);
        // The host would let the folder's owner unlink it; the device refuses a read-only file.
        if (!S_ISLNK(st.stx_mode) && (st.stx_mode & S_IWUSR) == 0)
            return Fail(ERROR_ACCESS_DENIED);
        if (::unlinkat(dirFd, name, 0) != 0)
            return FailErrno(errno);
        return TRUE;
    });
}
