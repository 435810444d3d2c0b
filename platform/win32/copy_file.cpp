// Copying one file. The target appears whole or not at all: with fail-if-exists a file is
// written without a name and linked in, which cannot replace anything, so no race can
// overwrite a file; otherwise the copy is written under a passing name in the target
// folder and renamed over the target.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded.h"

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    return CopyFileExW(lpExistingFileName, lpNewFileName, nullptr, nullptr, nullptr,
                       bFailIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

BOOL CopyFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, LPPROGRESS_ROUTINE lpProgressRoutine, LPVOID lpData,
                 LPBOOL pbCancel, DWORD dwCopyFlags)
{
    const BOOL bFailIfExists = (dwCopyFlags & COPY_FILE_FAIL_IF_EXISTS) != 0 ? TRUE : FALSE;
    device::RoutineWatch routine{lpProgressRoutine, lpData, pbCancel};
    return Guarded(FALSE, [&] {
        using namespace device;
        Entry src;
        HostPath dst;
        if (!ResolvePath(lpNewFileName, dst) || !LookUpEntry(lpExistingFileName, src))
            return FALSE;
        if (src.path.bRoot || dst.bRoot)
            return Fail(ERROR_ACCESS_DENIED);
        const struct statx& st = src.st;
        routine.cbTotal = S_ISREG(st.stx_mode) ? st.stx_size : 0;
        const CopyWatch watch = routine.Watch();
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

        if (bFailIfExists && S_ISREG(st.stx_mode)) {
            SourceFile file;
            int err = OpenSourceFile(srcDir, src.Name(), file);
            if (err == 0)
                err = CopyOpenedFileNoReplace(file, dstDir.Get(), dstName, watch);
            if (err != 0)
                return Fail(err == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(err));
            return TRUE;
        }

        std::string tmp;
        int err = CopyToPassingName(tmp, [&](const char* tmpName) {
            return CopyEntryData(srcDir, src.Name(), st, dstDir.Get(), tmpName, watch);
        });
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
    });
}
