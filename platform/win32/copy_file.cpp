// Copying one file. The copy is written under a temporary name in the target folder and
// then put in place, so the target appears whole or not at all; with fail-if-exists it is
// put in place by calls that cannot replace anything, so no race can overwrite a file.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    using namespace device;
    Entry src;
    HostPath dst;
    if (!ResolvePath(lpNewFileName, dst) || !LookUpEntry(lpExistingFileName, src))
        return FALSE;
    if (src.path.bRoot || dst.bRoot)
        return Fail(ERROR_ACCESS_DENIED);
    const struct statx& st = src.st;
    if (!S_ISREG(st.stx_mode) && !S_ISLNK(st.stx_mode))
        return Fail(ERROR_ACCESS_DENIED);  // folders, devices, pipes
    Fd dstDir = OpenParent(dst);
    if (!dstDir.Valid())
        return FALSE;
    const int srcDir = src.parent.Get();
    const char* dstName = dst.name.c_str();

    struct statx existing;
    if (StatEntry(dstDir.Get(), dstName, existing)) {
        if (bFailIfExists)
            return Fail(ERROR_FILE_EXISTS);  // settled again, race-free, when it is put in place
        if (S_ISDIR(existing.stx_mode) || (!S_ISLNK(existing.stx_mode) && (existing.stx_mode & S_IWUSR) == 0))
            return Fail(ERROR_ACCESS_DENIED);
    }

    std::string tmp;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        tmp = TempName("copy");
        err = CopyEntryData(srcDir, src.Name(), st, dstDir.Get(), tmp.c_str());
    }
    if (err != 0)
        return FailErrno(err);

    if (bFailIfExists)
        err = PlaceNoReplace(dstDir.Get(), tmp.c_str(), dstDir.Get(), dstName, false);
    else
        err = ::renameat(dstDir.Get(), tmp.c_str(), dstDir.Get(), dstName) == 0 ? 0 : errno;
    if (err != 0) {
        ::unlinkat(dstDir.Get(), tmp.c_str(), 0);
        return Fail(err == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(err));
    }
    return TRUE;
}
