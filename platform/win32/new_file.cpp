// Small files written and read whole: what the shell keeps in files of its own (shortcuts).
#include "platform/win32/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

// Returns 0 or the errno value and leaves the last error alone, so the caller can still close and
// remove the file before it reports. With cb 0 it never calls write, and p is not read.
int WriteAll(int fd, const char* p, std::size_t cb)
{
    while (cb > 0) {
        ssize_t n = ::write(fd, p, cb);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // A write may take only part of the bytes: if 4096 of 10000 go out, the next turn starts
        // at p + 4096 with 5904 left.
        p += n;
        cb -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

BOOL device::WriteNewFile(LPCWSTR lpFileName, const void* pData, std::size_t cb)
{
    return Guarded(FALSE, [&] {
        HostPath host;
        if (!ResolvePath(lpFileName, host))
            return FALSE;
        if (host.bRoot)
            return Fail(ERROR_ALREADY_EXISTS);
        Fd dir = OpenParent(host);
        if (!dir.Valid())
            return FALSE;
        struct statx existing;
        if (StatEntry(dir.Get(), host.name.c_str(), existing))
            return Fail(ERROR_FILE_EXISTS);  // settled again, race-free, when it is put in place

        std::string tmp;
        Fd out;
        // Only a name already taken earns another try; any other error ends the call at once.
        for (int attempt = 0; attempt < 100 && !out.Valid(); ++attempt) {
            tmp = TempName("new");
            // O_EXCL makes the open fail on an existing name, so a leftover or another writer's
            // temporary file is never written into.
            out = Fd(::openat(dir.Get(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!out.Valid() && errno != EEXIST)
                return FailErrno(errno);
        }
        if (!out.Valid())
            return FailErrno(EEXIST);
        int err = WriteAll(out.Get(), static_cast<const char*>(pData), cb);
        // Release gives the descriptor up first, so that out's destructor does not close it a
        // second time. A close can report a delayed write error, which counts unless WriteAll
        // failed earlier.
        if (::close(out.Release()) != 0 && err == 0)
            err = errno;
        if (err == 0)
            err = PlaceNoReplace(dir.Get(), tmp.c_str(), dir.Get(), host.name.c_str(), false);
        // err was saved before this unlink, which may change errno.
        if (err != 0) {
            ::unlinkat(dir.Get(), tmp.c_str(), 0);
            return Fail(err == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(err));
        }
        return TRUE;
    });
}

// The contents of out count only when this returns TRUE.
BOOL device::ReadSmallFile(LPCWSTR lpFileName, std::size_t cbMax, std::string& out)
{
    return Guarded(FALSE, [&] {
        out.clear();
        Entry entry;
        if (!LookUpEntry(lpFileName, entry))
            return FALSE;
        if (entry.path.bRoot)
            return Fail(ERROR_ACCESS_DENIED);
        // A link is read through to its file; a pipe never blocks the opening.
        Fd in(::openat(entry.parent.Get(), entry.Name(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!in.Valid())
            return FailErrno(errno);
        // Asks the open descriptor, so type and size belong to the very file that is read, even if
        // the name now leads elsewhere.
        struct stat st;
        if (::fstat(in.Get(), &st) != 0)
            return FailErrno(errno);
        if (!S_ISREG(st.st_mode))
            return Fail(ERROR_ACCESS_DENIED);
        if (static_cast<unsigned long long>(st.st_size) > cbMax)
            return Fail(ERROR_FILE_TOO_LARGE);
        char buffer[4096];
        while (true) {
            ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return FailErrno(errno);
            if (n == 0)
                break;
            out.append(buffer, static_cast<std::size_t>(n));
            // Checked after each block, so out passes cbMax by at most 4096 bytes before the
            // reading stops; exactly cbMax bytes are accepted.
            if (out.size() > cbMax) {
                out.clear();
                return Fail(ERROR_FILE_TOO_LARGE);  // grew while it was read
            }
        }
        return TRUE;
    });
}
