// The entries of a list copied, moved and deleted through folders opened once. The common
// case, a plain file that copies, moves or goes, costs the calls that act on it; anything
// else (a link, a failure whose exact reason depends on the path, a move between file
// systems) is handed to the single-entry call, which finds and reports it as always.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/win32/close_aside.h"
#include "platform/win32/copy_ahead.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "platform/win32/folder_contents.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

constexpr std::size_t kNoJob = static_cast<std::size_t>(-1);

// Whether the device path `inner` lies inside the folder `outer`.
bool IsInside(LPCWSTR outer, LPCWSTR inner)
{
    std::size_t i = 0;
    while (outer[i] != 0 && outer[i] == inner[i])
        ++i;
    return outer[i] == 0 && inner[i] == u'\\';
}

// The last folder opened, kept for the entries that follow in it.
struct CachedFolder {
    std::string parent;
    std::shared_ptr<Fd> fd;

    // The open parent folder of the entry; null, with the last error set, when it cannot
    // be opened (never kept: the single-entry call says why).
    std::shared_ptr<Fd> Of(const HostPath& path)
    {
        if (fd != nullptr && parent == path.parent)
            return fd;
        Fd opened = OpenParent(path);
        if (!opened.Valid())
            return nullptr;
        parent = path.parent;
        fd = std::make_shared<Fd>(std::move(opened));
        return fd;
    }
};

// The operation's bytes as the single-entry calls' progress routine tells them.
struct RoutineBytes {
    CFileOperation& operation;
    ULONGLONG cbSeen = 0;

    static DWORD Routine(ULONGLONG cbTotal, ULONGLONG cbTransferred, LPVOID lpData)
    {
        (void)cbTotal;
        auto* self = static_cast<RoutineBytes*>(lpData);
        const ULONGLONG cbNew = cbTransferred >= self->cbSeen ? cbTransferred - self->cbSeen : 0;
        self->cbSeen = cbTransferred;
        return self->operation.Bytes(cbNew) ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
    }
};

bool OperationBytes(void* pContext, ULONGLONG cbWritten)
{
    return static_cast<CFileOperation*>(pContext)->Bytes(cbWritten) != FALSE;
}

}  // namespace

struct CListTransfer::Impl {
    explicit Impl(CFileOperation& op) : operation(op), ahead(&op, true) {}

    struct Expected {
        std::u16string source;
        std::u16string target;
        std::shared_ptr<Fd> targetDir;
        std::string targetName;
        std::size_t job = kNoJob;
    };

    CFileOperation& operation;
    CopyAhead ahead;
    std::vector<Expected> expected;
    std::size_t nNext = 0;
    CachedFolder sources;
    CachedFolder targets;
    Closer closer;
};

CListTransfer::CListTransfer(CFileOperation& operation) : m_pImpl(std::make_unique<Impl>(operation)) {}

CListTransfer::~CListTransfer() = default;

void CListTransfer::ExpectCopy(LPCWSTR pszSource, LPCWSTR pszTarget)
{
    Guarded(0, [&] {
        Impl& impl = *m_pImpl;
        Impl::Expected& e = impl.expected.emplace_back();
        e.source = pszSource;
        e.target = pszTarget;
        HostPath src;
        HostPath dst;
        if (!ResolvePath(pszSource, src) || !ResolvePath(pszTarget, dst) || src.bRoot || dst.bRoot)
            return 0;
        std::shared_ptr<Fd> srcDir = impl.sources.Of(src);
        std::shared_ptr<Fd> dstDir = srcDir != nullptr ? impl.targets.Of(dst) : nullptr;
        if (dstDir == nullptr)
            return 0;
        e.targetDir = dstDir;
        e.targetName = dst.name;
        e.job = impl.ahead.Add(std::move(srcDir), src.name, std::move(dstDir));
        return 0;
    });
}

BOOL CListTransfer::Copy(LPCWSTR pszSource, LPCWSTR pszTarget)
{
    Impl& impl = *m_pImpl;
    RoutineBytes bytes{impl.operation};
    const BOOL bDone = Guarded(FALSE, [&]() -> BOOL {
        if (impl.nNext >= impl.expected.size() || impl.expected[impl.nNext].source != pszSource ||
            impl.expected[impl.nNext].target != pszTarget)
            return -1;  // not the one expected: the single-entry call
        Impl::Expected& e = impl.expected[impl.nNext++];
        if (e.job == kNoJob)
            return -1;
        AheadCopy copy;
        impl.ahead.Take(e.job, copy);
        if (copy.kind == AheadCopy::CopyHere && !copy.bSourceOpen)
            return -1;  // not a regular file when it was opened: the call says what it is
        const int dstDir = e.targetDir->Get();
        // As the single call: a name that is taken fails before anything is written.
        struct statx existing;
        if (copy.kind != AheadCopy::Ready && StatEntry(dstDir, e.targetName.c_str(), existing))
            return Fail(ERROR_FILE_EXISTS);
        const int err = PlaceAhead(copy, dstDir, e.targetName.c_str(), CopyWatch{&OperationBytes, &impl.operation});
        if (err == kCopyTheOrdinaryWay)
            return -1;
        if (err != 0)
            return Fail(err == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(err));
        return TRUE;
    });
    if (bDone != -1)
        return bDone;
    return CopyFileExW(pszSource, pszTarget, &RoutineBytes::Routine, &bytes, nullptr, COPY_FILE_FAIL_IF_EXISTS);
}

BOOL CListTransfer::Move(LPCWSTR pszSource, LPCWSTR pszTarget)
{
    Impl& impl = *m_pImpl;
    const BOOL bDone = Guarded(FALSE, [&]() -> BOOL {
        HostPath src;
        HostPath dst;
        if (!ResolvePath(pszSource, src) || !ResolvePath(pszTarget, dst) || src.bRoot || dst.bRoot ||
            DeviceFaultSettings().bForceCrossDevice || IsInside(pszSource, pszTarget))
            return -1;
        std::shared_ptr<Fd> srcDir = impl.sources.Of(src);
        std::shared_ptr<Fd> dstDir = srcDir != nullptr ? impl.targets.Of(dst) : nullptr;
        if (dstDir == nullptr)
            return -1;
        const int err = RenameNoReplace(srcDir->Get(), src.name.c_str(), dstDir->Get(), dst.name.c_str());
        if (err == 0)
            return TRUE;
        if (err == EEXIST || err == ENOTEMPTY)
            return Fail(ERROR_ALREADY_EXISTS);
        return -1;  // another file system, a host without the flag, a source gone: the call
    });
    if (bDone != -1)
        return bDone;
    RoutineBytes bytes{impl.operation};
    return MoveFileWithProgressW(pszSource, pszTarget, &RoutineBytes::Routine, &bytes, 0);
}

BOOL CListTransfer::Delete(LPCWSTR pszPath)
{
    Impl& impl = *m_pImpl;
    const BOOL bDone = Guarded(FALSE, [&]() -> BOOL {
        HostPath path;
        if (!ResolvePath(pszPath, path) || path.bRoot)
            return -1;
        std::shared_ptr<Fd> dir = impl.sources.Of(path);
        if (dir == nullptr)
            return -1;
        const char* name = path.name.c_str();
        struct statx st;
        // Held open across its removal, so that its blocks are freed beside.
        Fd held;
        if (impl.closer.Worthwhile()) {
            held = Fd(::openat(dir->Get(), name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!held.Valid() ||
                ::statx(held.Get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MODE, &st) != 0)
                return -1;
        } else if (!StatEntry(dir->Get(), name, st)) {
            return -1;
        }
        if (S_ISDIR(st.stx_mode))
            return Fail(ERROR_ACCESS_DENIED);
        // The host would let the folder's owner unlink it; the device refuses a read-only file.
        if (!S_ISLNK(st.stx_mode) && (st.stx_mode & S_IWUSR) == 0)
            return Fail(ERROR_ACCESS_DENIED);
        if (::unlinkat(dir->Get(), name, 0) != 0)
            return FailErrno(errno);
        impl.closer.Close(std::move(held));
        return TRUE;
    });
    if (bDone != -1)
        return bDone;
    return DeleteFileW(pszPath);
}
