// Searching a folder. A search handle holds the open folder and the pattern; the entries
// come in the host's directory order, "." and ".." never among them, nor the temporary
// entries of unfinished copies and moves.
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/win32/device.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

// The folder is read with getdents64 straight from its descriptor, opened close-on-exec
// already: a DIR stream would ask again of the descriptor's flags and status.
// A folder that fills the first listing is read on in larger ones, fewer calls and fewer
// helper threads for the folders that have many entries.
constexpr std::size_t kListingBytes = 32 * 1024;
constexpr std::size_t kLargeListingBytes = 256 * 1024;
// The most entries one listing can hold: the shortest record is 24 bytes.
constexpr std::size_t kMostPerListing = kLargeListingBytes / 24;
// Each entry costs up to two calls that wait on the file system (its status, its stored
// bits). From this many entries in one listing on, a helper thread describes the listing
// from its end while the caller's thread takes it from the start; they meet where they meet.
constexpr std::size_t kHelpedFrom = 256;
// A large listing on a fast file system is cut into this many runs at most, a run at least
// kHelpedFrom entries: a helper describes each from its end down, while the caller's thread
// describes from the start of the listing up and hands every entry out. Where the caller
// meets a helper, the rest of that run is done; a helper that started late has the caller
// take more of its run, and none waits on another entry by entry.
constexpr std::size_t kFastRuns = 4;
// On a file system whose calls are slow (a network or FUSE mount), from this many entries
// on, and with this many calls in flight for the listing: the helper's from the end and
// the rest from the front, just ahead of the caller's thread, which hands the entries out
// in order as they are described (and describes one itself only where none has yet). Four
// at a time do not flood a share.
constexpr std::size_t kSlowHelpedFrom = 8;
constexpr std::size_t kSlowCallsInFlight = 4;
// An entry whose description takes this long on average (over the first few) marks the
// file system as slow for the rest of the search.
constexpr std::int64_t kSlowEntryNs = 400000;
constexpr std::size_t kTimedEntries = 4;
// A listing shorter than this is read on at once, so that a file system that hands out a
// page at a time (FUSE) still gives enough entries to describe side by side.
constexpr std::size_t kShortRead = 8192;
// What a find-data record holds before the name, which is filled in as it is handed out.
constexpr std::size_t kNameAt = offsetof(WIN32_FIND_DATAW, cFileName);

enum : unsigned char { kUnclaimed, kClaimed, kDescribed };

// One entry of a helped listing, described by whichever thread claimed it first.
struct Described {
    std::atomic<unsigned char> state{kUnclaimed};
    bool bFound = false;  // false: gone since the folder was read
    unsigned char head[kNameAt];
};

struct Search {
    ~Search()
    {
        StopHelper();
        if (dirFd >= 0)
            ::close(dirFd);
    }
    void StopHelper()
    {
        bStop.store(true, std::memory_order_relaxed);
        if (helper.joinable())
            helper.join();
        for (std::thread& front : frontHelpers) {
            if (front.joinable())
                front.join();
        }
        frontHelpers.clear();
    }

    int dirFd = -1;  // -1 for a search that found its one entry
    std::unique_ptr<char[]> listing;
    std::size_t listingBytes = kListingBytes;
    std::size_t listed = 0;  // bytes of the last getdents64 in listing
    std::size_t read = 0;    // of them, those already read
    bool bEnd = false;       // the folder has no more entries to list
    bool bSlow = false;      // its calls were found slow
    std::u16string pattern;
    bool bMatchAll = false;
    bool bFoldersOnly = false;
    std::string folderHostPath;
    FolderInfo folder;

    // The listing being described with the helper's help: its entries' offsets in
    // listing, the next one to hand out, and what each was found to be.
    std::unique_ptr<std::uint32_t[]> helpedAt;
    std::unique_ptr<Described[]> described;
    std::size_t helpedCount = 0;
    std::size_t helpedNext = 0;
    std::thread helper;
    std::vector<std::thread> frontHelpers;
    std::atomic<std::size_t> frontNext{0};
    std::size_t runs = 0;  // of a fast listing, as cut for its helpers
    std::atomic<bool> bStop{false};
    // An entry could not be looked up for want of the folder's search (execute) permission:
    // the names are there, but nothing of them can be known or reached.
    std::atomic<bool> bDenied{false};
    bool bNoLookup = false;  // refused by a test
};

// The entry's type as the folder's listing gives it.
unsigned char ListedType(const struct dirent64* entry)
{
    return DeviceFaultSettings().bListingTypesUnknown ? static_cast<unsigned char>(DT_UNKNOWN) : entry->d_type;
}

// Entry types that are never folders, known from the listing without a status call.
bool NeverAFolder(unsigned char type)
{
    return type == DT_REG || type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK;
}

char16_t Fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// '*' any run, '?' any one code unit, the rest equal ignoring ASCII case, as the
// device's names are matched.
bool Matches(const char16_t* pat, std::size_t np, const std::u16string& name)
{
    std::size_t p = 0, n = 0, starP = std::u16string::npos, starN = 0;
    while (n < name.size()) {
        if (p < np && (pat[p] == u'?' || Fold(pat[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < np && pat[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < np && pat[p] == u'*')
        ++p;
    return p == np;
}

bool IsPattern(const std::u16string& name)
{
    return name.find_first_of(u"*?") != std::u16string::npos;
}

// Reads the next listing of the folder; false at the end or on an error (last error set).
bool ReadListing(Search& search)
{
    if (search.listingBytes == kListingBytes && search.listed > kListingBytes / 2) {
        std::unique_ptr<char[]> larger(new (std::nothrow) char[kLargeListingBytes]);
        if (larger) {
            search.listing = std::move(larger);
            search.listingBytes = kLargeListingBytes;
        }
    }
    if (search.bEnd) {
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    std::size_t listed = 0;
    while (true) {
        const ssize_t n = ::getdents64(search.dirFd, search.listing.get() + listed, search.listingBytes - listed);
        if (n < 0 && listed == 0) {
            SetLastError(ErrorFromErrno(errno));
            return false;
        }
        if (n <= 0) {
            // The end, or a failure that the next read reports.
            search.bEnd = n == 0;
            break;
        }
        listed += static_cast<std::size_t>(n);
        if (listed >= kShortRead || search.listingBytes - listed < kShortRead)
            break;
    }
    if (listed == 0) {
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    search.listed = listed;
    search.read = 0;
    return true;
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Describes the entry `name` of the folder dirFd; false for one that is gone since the
// folder was read.
bool Describe(Search& search, int dirFd, const char* name, const std::u16string& deviceName, WIN32_FIND_DATAW& data)
{
    struct statx st;
    DelayCall(search.folder.nCallDelayUs);
    if (search.bNoLookup || !StatEntry(dirFd, name, st)) {
        // Only the folder's own permission refuses the look-up of an entry in it.
        if (search.bNoLookup || errno == EACCES)
            search.bDenied.store(true, std::memory_order_relaxed);
        return false;
    }
    FillFindData(dirFd, name, st, search.folder, deviceName, data);
    return true;
}

void DescribeSlot(Search& search, std::size_t i, int dirFd)
{
    const auto* entry = reinterpret_cast<const struct dirent64*>(search.listing.get() + search.helpedAt[i]);
    const char* name = entry->d_name;
    Described& d = search.described[i];
    WIN32_FIND_DATAW data;
    d.bFound = Describe(search, dirFd, name, HostNameToDevice(name, std::strlen(name)), data);
    if (d.bFound)
        std::memcpy(d.head, &data, kNameAt);
}

// The record of a described entry, its name filled in as FillFindData fills it.
void HandOut(Search& search, std::size_t i, WIN32_FIND_DATAW& data)
{
    const auto* entry = reinterpret_cast<const struct dirent64*>(search.listing.get() + search.helpedAt[i]);
    const std::u16string deviceName = HostNameToDevice(entry->d_name, std::strlen(entry->d_name));
    std::memcpy(&data, search.described[i].head, kNameAt);
    std::memset(data.cFileName, 0, sizeof data.cFileName);
    const std::size_t n = deviceName.size() < MAX_PATH - 1 ? deviceName.size() : MAX_PATH - 1;
    std::memcpy(data.cFileName, deviceName.data(), n * sizeof(WCHAR));
}

bool Claim(Described& d)
{
    unsigned char expected = kUnclaimed;
    return d.state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire);
}

// Describes an entry this thread has claimed; false when it could not, and the entry is
// left to the caller's thread, which reports what goes wrong as it always does.
bool DescribeClaimed(Search& search, std::size_t i, int dirFd)
{
    Described& d = search.described[i];
    try {
        DescribeSlot(search, i, dirFd);
    } catch (...) {
        d.state.store(kUnclaimed, std::memory_order_release);
        d.state.notify_one();
        return false;
    }
    d.state.store(kDescribed, std::memory_order_release);
    d.state.notify_one();
    return true;
}

// The helper: claims entries from the end of the listing until it meets the caller's thread.
void HelpFromEnd(Search* search)
{
    // Its own open file of the folder: two threads calling through one would contend for
    // its reference count on every call.
    Fd own(::openat(search->dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int dirFd = own.Valid() ? own.Get() : search->dirFd;
    for (std::size_t i = search->helpedCount; i-- > 0;) {
        if (search->bStop.load(std::memory_order_relaxed))
            return;
        if (!Claim(search->described[i]) || !DescribeClaimed(*search, i, dirFd))
            return;
    }
}

// A helper of a fast listing: describes run `run` of the listing from its end down, until
// its start or an entry that another thread has claimed.
void HelpRun(Search* search, std::size_t run)
{
    Fd own(::openat(search->dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int dirFd = own.Valid() ? own.Get() : search->dirFd;
    const std::size_t start = search->helpedCount * run / search->runs;
    for (std::size_t i = search->helpedCount * (run + 1) / search->runs; i-- > start;) {
        if (search->bStop.load(std::memory_order_relaxed))
            return;
        if (!Claim(search->described[i]) || !DescribeClaimed(*search, i, dirFd))
            return;
    }
}

// A helper of a slow listing: claims the entries just ahead of the caller's thread.
void HelpFromFront(Search* search)
{
    Fd own(::openat(search->dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int dirFd = own.Valid() ? own.Get() : search->dirFd;
    while (!search->bStop.load(std::memory_order_relaxed)) {
        const std::size_t i = search->frontNext.fetch_add(1, std::memory_order_relaxed);
        if (i >= search->helpedCount)
            return;
        if (!Claim(search->described[i]))
            continue;  // the caller's thread, or the helper from the end, has it
        if (!DescribeClaimed(*search, i, dirFd))
            return;
    }
}

std::int64_t NowNs()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Takes the listing just read as a helped one when it is large enough to be worth a
// thread: the entries that a search of every name yields, the first of them described
// here, so that the folder is known before two threads read what is known of it, and so
// that a slow file system is known as one.
void StartHelped(Search& search)
{
    static const bool bCores = std::thread::hardware_concurrency() > 1;
    if (!search.bMatchAll || search.listed / 24 < kSlowHelpedFrom)
        return;
    if (!search.described) {
        search.helpedAt.reset(new (std::nothrow) std::uint32_t[kMostPerListing]);
        search.described.reset(new (std::nothrow) Described[kMostPerListing]);
        if (!search.helpedAt || !search.described) {
            search.helpedAt.reset();
            search.described.reset();
            return;
        }
    }
    std::size_t count = 0;
    for (std::size_t at = 0; at < search.listed;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(search.listing.get() + at);
        if (!IsDotOrDotDot(entry->d_name) && !LeaveOutOfListing(search.dirFd, entry->d_name) &&
            !(search.bFoldersOnly && NeverAFolder(ListedType(entry))))
            search.helpedAt[count++] = static_cast<std::uint32_t>(at);
        at += entry->d_reclen;
    }
    if (count < kSlowHelpedFrom)
        return;
    for (std::size_t i = 0; i < count; ++i)
        search.described[i].state.store(kUnclaimed, std::memory_order_relaxed);
    search.helpedCount = count;
    search.helpedNext = 0;
    search.read = search.listed;  // the listing is handed out through described
    // The first entries are timed, until the search knows whether its calls are slow.
    const std::size_t nTimed = search.bSlow ? 0 : std::min(kTimedEntries, count);
    const std::int64_t startNs = NowNs();
    while ((!search.folder.bKnown || search.helpedNext < nTimed) && search.helpedNext < search.helpedCount &&
           !search.bDenied.load(std::memory_order_relaxed)) {
        search.described[search.helpedNext].state.store(kClaimed, std::memory_order_relaxed);
        DescribeSlot(search, search.helpedNext, search.dirFd);
        search.described[search.helpedNext].state.store(kDescribed, std::memory_order_relaxed);
        ++search.helpedNext;
    }
    if (nTimed > 0 && search.helpedNext >= nTimed &&
        NowNs() - startNs >= kSlowEntryNs * static_cast<std::int64_t>(search.helpedNext))
        search.bSlow = true;
    const std::size_t nDescribed = search.helpedNext;
    search.helpedNext = 0;
    // A fast file system: a thread pays for itself only on a large listing.
    if (!search.folder.bKnown || nDescribed >= count || (!search.bSlow && (!bCores || count < kHelpedFrom)))
        return;
    search.bStop.store(false, std::memory_order_relaxed);
    search.frontNext.store(nDescribed, std::memory_order_relaxed);
    static const std::size_t nCores = std::max(1u, std::thread::hardware_concurrency());
    search.runs = search.bSlow ? 0 : std::min({kFastRuns, nCores, count / kHelpedFrom});
    try {
        if (search.runs >= 2) {
            for (std::size_t run = 0; run < search.runs; ++run)
                search.frontHelpers.emplace_back(HelpRun, &search, run);
            return;
        }
        search.helper = std::thread(HelpFromEnd, &search);
        for (std::size_t n = 1; search.bSlow && n < kSlowCallsInFlight; ++n)
            search.frontHelpers.emplace_back(HelpFromFront, &search);
    } catch (...) {
        // Fewer threads, or none: the caller's thread describes the rest.
    }
}

// The next entry of a helped listing that this search yields; false when none is left.
bool NextHelped(Search& search, WIN32_FIND_DATAW& data)
{
    while (search.helpedNext < search.helpedCount) {
        const std::size_t i = search.helpedNext++;
        Described& d = search.described[i];
        if (Claim(d)) {
            DescribeSlot(search, i, search.dirFd);
            d.state.store(kDescribed, std::memory_order_relaxed);
        } else {
            unsigned char state;
            while ((state = d.state.load(std::memory_order_acquire)) != kDescribed) {
                if (state == kUnclaimed && Claim(d)) {
                    DescribeSlot(search, i, search.dirFd);
                    d.state.store(kDescribed, std::memory_order_relaxed);
                    break;
                }
                d.state.wait(state, std::memory_order_acquire);
            }
        }
        if (!d.bFound) {
            if (search.bDenied.load(std::memory_order_relaxed))
                break;
            continue;
        }
        DWORD attributes;
        std::memcpy(&attributes, d.head + offsetof(WIN32_FIND_DATAW, dwFileAttributes), sizeof attributes);
        if (search.bFoldersOnly && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        HandOut(search, i, data);
        return true;
    }
    search.StopHelper();
    search.helpedCount = 0;
    search.helpedNext = 0;
    return false;
}

// A folder whose entries cannot be looked up cannot be read: a list of bare names would
// offer entries that no command could reach.
bool Denied()
{
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

// Reads on to the next entry that matches; false at the end (last error set).
bool Advance(Search& search, WIN32_FIND_DATAW& data)
{
    while (true) {
        if (search.helpedCount != 0 && NextHelped(search, data))
            return true;
        if (search.bDenied.load(std::memory_order_relaxed))
            return Denied();
        if (search.read >= search.listed) {
            if (!ReadListing(search))
                return false;
            StartHelped(search);
            continue;
        }
        const auto* entry = reinterpret_cast<const struct dirent64*>(search.listing.get() + search.read);
        search.read += entry->d_reclen;
        const char* name = entry->d_name;
        if (IsDotOrDotDot(name))
            continue;
        // Before the folders-only test: a file left over is cleared by the tree's reads too.
        if (LeaveOutOfListing(search.dirFd, name))
            continue;
        if (search.bFoldersOnly && NeverAFolder(ListedType(entry)))
            continue;
        std::u16string deviceName = HostNameToDevice(name, std::strlen(name));
        if (!search.bMatchAll && !Matches(search.pattern.data(), search.pattern.size(), deviceName))
            continue;
        if (!Describe(search, search.dirFd, name, deviceName, data)) {
            if (search.bDenied.load(std::memory_order_relaxed))
                return Denied();
            continue;  // gone since the folder was read
        }
        if (search.bFoldersOnly && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        return true;
    }
}

// Whether a test has the search of the folder that the pattern lpFileName lies in refused.
bool RefusedSearch(LPCWSTR lpFileName, int* pnErrno, bool* pbNoLookup)
{
    const std::u16string_view pattern(lpFileName);
    const std::size_t nSlash = pattern.rfind(u'\\');
    return nSlash != std::u16string_view::npos && DeviceFaultSettings().folderRefusal.Refused(
                                                      pattern.substr(0, nSlash == 0 ? 1 : nSlash), pnErrno, pbNoLookup);
}

// A path without a wildcard: that one entry, with a handle that has nothing more to find.
HANDLE FindOne(LPCWSTR path, WIN32_FIND_DATAW* data)
{
    Entry entry;
    if (!LookUpEntry(path, entry))
        return INVALID_HANDLE_VALUE;
    FolderInfo folder;
    FillFindData(entry.parent.Get(), entry.Name(), entry.st, folder, entry.path.deviceName, *data);
    auto* search = new (std::nothrow) Search;
    if (!search) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return search;
}

HANDLE FindFirst(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, void* lpFindData, FINDEX_SEARCH_OPS fSearchOp)
{
    auto* lpFindFileData = static_cast<WIN32_FIND_DATAW*>(lpFindData);
    if (fInfoLevelId != FindExInfoStandard ||
        (fSearchOp != FindExSearchNameMatch && fSearchOp != FindExSearchLimitToDirectories)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    HostPath path;
    if (!ResolvePath(lpFileName, path, true))
        return INVALID_HANDLE_VALUE;
    if (path.bRoot || !IsPattern(path.deviceName))
        return FindOne(lpFileName, lpFindFileData);

    int nRefusedErrno = 0;
    bool bNoLookup = false;
    const bool bRefused = RefusedSearch(lpFileName, &nRefusedErrno, &bNoLookup);
    int fd = -1;
    if (bRefused && nRefusedErrno != 0)
        errno = nRefusedErrno;
    else
        fd = OpenBeneath(path.parent, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }
    std::unique_ptr<Search> search(new (std::nothrow) Search);
    if (!search) {
        ::close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    search->dirFd = fd;
    search->listing.reset(new (std::nothrow) char[kListingBytes]);
    if (!search->listing) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    search->pattern = path.deviceName;
    search->bMatchAll = search->pattern == u"*" || search->pattern == u"*.*";
    search->bFoldersOnly = fSearchOp == FindExSearchLimitToDirectories;
    search->bNoLookup = bRefused && bNoLookup;
    search->folderHostPath = DeviceRootHostPath();
    if (path.parent != ".")
        search->folderHostPath += '/' + path.parent;
    search->folder.pHostPath = &search->folderHostPath;
    search->folder.nCallDelayUs = DeviceFaultSettings().nListingCallDelayUs;
    if (!Advance(*search, *lpFindFileData)) {
        DWORD error = GetLastError();
        SetLastError(error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : error);
        return INVALID_HANDLE_VALUE;
    }
    return search.release();
}

BOOL FindNext(HANDLE hFindFile, WIN32_FIND_DATAW* lpFindFileData)
{
    if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    if (!lpFindFileData)
        return Fail(ERROR_INVALID_PARAMETER);
    auto* search = static_cast<Search*>(hFindFile);
    if (search->dirFd < 0)
        return Fail(ERROR_NO_MORE_FILES);
    return Advance(*search, *lpFindFileData) ? TRUE : FALSE;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR lpFileName, WIN32_FIND_DATAW* lpFindFileData)
{
    return FindFirstFileExW(lpFileName, FindExInfoStandard, lpFindFileData, FindExSearchNameMatch, nullptr, 0);
}

HANDLE FindFirstFileExW(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, void* lpFindData,
                        FINDEX_SEARCH_OPS fSearchOp, void* /*lpSearchFilter*/, DWORD /*dwAdditionalFlags*/)
{
    DeviceFaultSettings().folderHang.WaitWhileHung(lpFileName);
    return Guarded(INVALID_HANDLE_VALUE, [&] { return FindFirst(lpFileName, fInfoLevelId, lpFindData, fSearchOp); });
}

BOOL FindNextFileW(HANDLE hFindFile, WIN32_FIND_DATAW* lpFindFileData)
{
    return Guarded(FALSE, [&] { return FindNext(hFindFile, lpFindFileData); });
}

BOOL FindClose(HANDLE hFindFile)
{
    if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    delete static_cast<Search*>(hFindFile);  // closes the folder once its helper is done
    return TRUE;
}
