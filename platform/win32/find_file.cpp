// Searching a folder. A search handle holds the open folder and the pattern; the entries
// come in the host's directory order, "." and ".." never among them.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>

#include "platform/win32/device.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

// The folder is read with getdents64 straight from its descriptor, opened close-on-exec
// already: a DIR stream would ask again of the descriptor's flags and status.
constexpr std::size_t kListingBytes = 32 * 1024;

struct Search {
    ~Search()
    {
        if (dirFd >= 0)
            ::close(dirFd);
    }

    int dirFd = -1;  // -1 for a search that found its one entry
    std::unique_ptr<char[]> listing;
    std::size_t listed = 0;  // bytes of the last getdents64 in listing
    std::size_t read = 0;    // of them, those already read
    std::u16string pattern;
    bool bMatchAll = false;
    bool bFoldersOnly = false;
    std::string folderHostPath;
    FolderInfo folder;
};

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

// The next entry of the folder in the host's order; null at the end or on an error (last
// error set).
const struct dirent64* NextEntry(Search& search)
{
    if (search.read >= search.listed) {
        const ssize_t n = ::getdents64(search.dirFd, search.listing.get(), kListingBytes);
        if (n <= 0) {
            SetLastError(n == 0 ? ERROR_NO_MORE_FILES : ErrorFromErrno(errno));
            return nullptr;
        }
        search.listed = static_cast<std::size_t>(n);
        search.read = 0;
    }
    const auto* entry = reinterpret_cast<const struct dirent64*>(search.listing.get() + search.read);
    search.read += entry->d_reclen;
    return entry;
}

// Reads on to the next entry that matches; false at the end (last error set).
bool Advance(Search& search, WIN32_FIND_DATAW& data)
{
    const int dirFd = search.dirFd;
    while (true) {
        const struct dirent64* entry = NextEntry(search);
        if (!entry)
            return false;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (search.bFoldersOnly && NeverAFolder(entry->d_type))
            continue;
        std::u16string deviceName = HostNameToDevice(name, std::strlen(name));
        if (!search.bMatchAll && !Matches(search.pattern.data(), search.pattern.size(), deviceName))
            continue;
        struct statx st;
        if (!StatEntry(dirFd, name, st))
            continue;  // gone since the folder was read
        FillFindData(dirFd, name, st, search.folder, deviceName, data);
        if (search.bFoldersOnly && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        return true;
    }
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

    int fd = OpenBeneath(path.parent, O_RDONLY | O_DIRECTORY);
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
    search->folderHostPath = DeviceRootHostPath();
    if (path.parent != ".")
        search->folderHostPath += '/' + path.parent;
    search->folder.pHostPath = &search->folderHostPath;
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
    delete static_cast<Search*>(hFindFile);
    return TRUE;
}
