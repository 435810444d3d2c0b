// Searching a folder. A search handle holds the open folder and the pattern; the entries
// come in the host's directory order, "." and ".." never among them.
#include <dirent.h>
#include <fcntl.h>

#include <cstring>
#include <new>

#include "platform/win32/device.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

namespace {

using namespace device;

struct Search {
    DIR* pDir = nullptr;  // null for a search that found its one entry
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

// Reads on to the next entry that matches; false at the end (last error set).
bool Advance(Search& search, WIN32_FIND_DATAW& data)
{
    int dirFd = ::dirfd(search.pDir);
    while (true) {
        errno = 0;
        struct dirent* entry = ::readdir(search.pDir);
        if (!entry) {
            SetLastError(errno == 0 ? ERROR_NO_MORE_FILES : ErrorFromErrno(errno));
            return false;
        }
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
    folder.bInRom = IsReadOnlyMount(entry.parent.Get());
    FillFindData(entry.parent.Get(), entry.Name(), entry.st, folder, entry.path.deviceName, *data);
    auto* search = new (std::nothrow) Search;
    if (!search) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return search;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR lpFileName, WIN32_FIND_DATAW* lpFindFileData)
{
    return FindFirstFileExW(lpFileName, FindExInfoStandard, lpFindFileData, FindExSearchNameMatch, nullptr, 0);
}

HANDLE FindFirstFileExW(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, void* lpFindData,
                        FINDEX_SEARCH_OPS fSearchOp, void* /*lpSearchFilter*/, DWORD /*dwAdditionalFlags*/)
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
    auto* search = new (std::nothrow) Search;
    DIR* dir = search ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        ::close(fd);
        delete search;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    search->pDir = dir;
    search->pattern = path.deviceName;
    search->bMatchAll = search->pattern == u"*" || search->pattern == u"*.*";
    search->bFoldersOnly = fSearchOp == FindExSearchLimitToDirectories;
    search->folderHostPath = DeviceRootHostPath();
    if (path.parent != ".")
        search->folderHostPath += '/' + path.parent;
    search->folder.bInRom = IsReadOnlyMount(fd);
    search->folder.pHostPath = &search->folderHostPath;
    struct stat folderSt;
    if (::fstat(fd, &folderSt) == 0) {
        search->folder.bDevKnown = true;
        search->folder.dev = folderSt.st_dev;
    }
    if (!Advance(*search, *lpFindFileData)) {
        DWORD error = GetLastError();
        ::closedir(dir);
        delete search;
        SetLastError(error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : error);
        return INVALID_HANDLE_VALUE;
    }
    return search;
}

BOOL FindNextFileW(HANDLE hFindFile, WIN32_FIND_DATAW* lpFindFileData)
{
    if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    if (!lpFindFileData)
        return Fail(ERROR_INVALID_PARAMETER);
    auto* search = static_cast<Search*>(hFindFile);
    if (!search->pDir)
        return Fail(ERROR_NO_MORE_FILES);
    return Advance(*search, *lpFindFileData) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE hFindFile)
{
    if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    auto* search = static_cast<Search*>(hFindFile);
    if (search->pDir)
        ::closedir(search->pDir);
    delete search;
    return TRUE;
}
