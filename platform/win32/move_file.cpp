// Moving and renaming. A move never replaces an existing target: the host is asked for
// a rename that refuses to replace, and where its file system cannot do that, a file is
// hard-linked (which cannot replace) and a folder is checked, then renamed. Between file
// systems the entry is copied whole under a temporary name, put in place, and only then
// is the source removed.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

// Whether the device path `inner` lies inside the folder `outer`.
bool IsInside(LPCWSTR outer, LPCWSTR inner)
{
    std::size_t i = 0;
    while (outer[i] != 0 && outer[i] == inner[i])
        ++i;
    return outer[i] == 0 && inner[i] == u'\\';
}

BOOL FailMove(int err)
{
    if (err == EEXIST || err == ENOTEMPTY)
        return Fail(ERROR_ALREADY_EXISTS);
    return FailErrno(err);
}

BOOL MoveAcrossFileSystems(int srcDir, const char* srcName, bool folder, int dstDir, const char* dstName,
                           const CopyWatch& watch)
{
    struct statx st;
    if (StatEntry(dstDir, dstName, st))
        return Fail(ERROR_ALREADY_EXISTS);
    std::string tmp;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        tmp = TempName("move");
        err = CopyTree(srcDir, srcName, dstDir, tmp.c_str(), watch);
    }
    if (err != 0)
        return FailMove(err);
    err = PlaceNoReplace(dstDir, tmp.c_str(), dstDir, dstName, folder);
    if (err != 0) {
        RemoveTree(dstDir, tmp.c_str());
        return FailMove(err);
    }
    // The copy is whole and in place; a source that cannot be removed completely stays
    // beside it, and the failure is reported.
    err = RemoveTree(srcDir, srcName);
    if (err != 0)
        return FailErrno(err);
    return TRUE;
}

}  // namespace

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName)
{
    return MoveFileWithProgressW(lpExistingFileName, lpNewFileName, nullptr, nullptr, 0);
}

BOOL MoveFileWithProgressW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, LPPROGRESS_ROUTINE lpProgressRoutine,
                           LPVOID lpData, DWORD dwFlags)
{
    (void)dwFlags;
    RoutineWatch routine{lpProgressRoutine, lpData, nullptr};
    return Guarded(FALSE, [&] {
        Entry src;
        HostPath dst;
        if (!ResolvePath(lpNewFileName, dst) || !LookUpEntry(lpExistingFileName, src))
            return FALSE;
        if (src.path.bRoot)
            return Fail(ERROR_ACCESS_DENIED);
        if (dst.bRoot)
            return Fail(ERROR_ALREADY_EXISTS);
        Fd dstDir = OpenParent(dst);
        if (!dstDir.Valid())
            return FALSE;
        const Fd& srcDir = src.parent;
        const char* srcName = src.Name();
        const char* dstName = dst.name.c_str();
        bool folder = S_ISDIR(src.st.stx_mode);
        if (folder && IsInside(lpExistingFileName, lpNewFileName))
            return Fail(ERROR_INVALID_PARAMETER);  // a folder cannot hold itself

        int err = DeviceFaultSettings().bForceCrossDevice
                      ? EXDEV
                      : RenameNoReplace(srcDir.Get(), srcName, dstDir.Get(), dstName);
        if (err == EINVAL) {
            // The file system refused the flag (or a folder is being moved into itself, which
            // the plain calls below refuse again).
            if (!folder) {
                err = ::linkat(srcDir.Get(), srcName, dstDir.Get(), dstName, 0) == 0 ? 0 : errno;
                if (err == 0 && ::unlinkat(srcDir.Get(), srcName, 0) != 0) {
                    err = errno;
                    ::unlinkat(dstDir.Get(), dstName, 0);  // the source stays as it was
                }
            } else if (struct statx existing; StatEntry(dstDir.Get(), dstName, existing)) {
                err = EEXIST;
            } else {
                err = ::renameat(srcDir.Get(), srcName, dstDir.Get(), dstName) == 0 ? 0 : errno;
            }
        }
        if (err == EXDEV)
            return MoveAcrossFileSystems(srcDir.Get(), srcName, folder, dstDir.Get(), dstName, routine.Watch());
        if (err != 0)
            return FailMove(err);
        return TRUE;
    });
}
