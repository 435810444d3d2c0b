// Listing the subfolders of a folder of a local disk with the fewest calls: one open, the
// watch and the times through that descriptor, getdents64 on it, and a status call only
// for an entry whose kind the listing leaves open (a link, or a file system that gives no
// types). The tree loads every folder of the device this way, so each call saved here is
// saved once per folder.
#include "platform/win32/subfolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/device.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

// Most folders' listings fit at once; a larger one takes a few reads.
constexpr std::size_t kListingBytes = 32 * 1024;

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The device name of a host name; plain ASCII, the common case, maps unit for byte.
void DeviceNameOf(const char* name, std::u16string& out)
{
    out.clear();
    for (const char* p = name; *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || c == '\\') {
            out = HostNameToDevice(name, std::strlen(name));
            return;
        }
        out += static_cast<char16_t>(c);
    }
}

// The directory and reparse bits of an entry whose kind the listing did not tell; 0 for
// one that is no folder, nor a link to one, or is gone.
DWORD FolderBitsOf(int dirFd, const char* name, const std::u16string& deviceName, FolderInfo& folder)
{
    struct statx st;
    if (!StatEntry(dirFd, name, st))
        return 0;
    if (S_ISDIR(st.stx_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    if (!S_ISLNK(st.stx_mode))
        return 0;
    // Whether a link leads to a folder, inside the root, is the device's own rule.
    WIN32_FIND_DATAW data;
    FillFindData(dirFd, name, st, folder, deviceName, data);
    return data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
}

// Whether this process may look up the folder's entries: without that (execute) permission
// its names lead nowhere. Most folders let everyone search them, which their status tells;
// only the others are asked of the host.
bool MaySearch(int fd, const struct statx* pSt)
{
    if (pSt && (pSt->stx_mask & STATX_MODE) && (pSt->stx_mode & 0111) == 0111)
        return true;
    return ::faccessat(fd, ".", X_OK, AT_EACCESS) == 0 || errno != EACCES;
}

}  // namespace

BOOL ListSubfolders(LPCWSTR pszFolder, HANDLE hWatchSet, PFN_SUBFOLDER pfnFound, void* pvContext,
                    SUBFOLDER_LISTING* pListing, HANDLE hWatchBatch)
{
    if (!pfnFound || !pListing)
        return Fail(ERROR_INVALID_PARAMETER);
    DeviceFaultSettings().folderHang.WaitWhileHung(pszFolder);
    return Guarded(FALSE, [&]() -> BOOL {
        HostPath path;
        if (!ResolvePath(pszFolder, path))
            return FALSE;
        const std::string relative = path.bRoot ? "." : path.parent == "." ? path.name : path.parent + '/' + path.name;
        int nRefusedErrno = 0;
        bool bNoLookup = false;
        const bool bRefused = DeviceFaultSettings().folderRefusal.Refused(pszFolder, &nRefusedErrno, &bNoLookup);
        if (bRefused && nRefusedErrno != 0)
            return Fail(ErrorFromErrno(nRefusedErrno));
        // Not through a final link: the folder's times are its own, as GetFolderWriteTime
        // gives them.
        Fd folder(OpenBeneath(relative, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
        if (!folder.Valid()) {
            const int err = errno;
            return Fail(err == ELOOP ? ERROR_CANT_RESOLVE_FILENAME : ErrorFromErrno(err));
        }
        const int fd = folder.Get();
        *pListing = SUBFOLDER_LISTING{};
        // Watched before its times and its listing, so that no later change goes unseen.
        if (hWatchBatch) {
            if (!AddOpenedFolderWatchToBatch(hWatchBatch, path, fd))
                pListing->dwWatchError = GetLastError();
        } else if (hWatchSet && !AddOpenedFolderWatch(hWatchSet, path, fd)) {
            pListing->dwWatchError = GetLastError();
        }
        struct statx st;
        if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_MTIME | STATX_CTIME | STATX_MODE, &st) == 0) {
            pListing->bStamped = TRUE;
            FolderTimesOf(st, &pListing->ftWrite, &pListing->ftChange, &pListing->bSettled);
        }
        // A folder that cannot be searched has no subfolders to show.
        const bool bMaySearch = !(bRefused && bNoLookup) && MaySearch(fd, pListing->bStamped ? &st : nullptr);

        const bool bTypesUnknown = DeviceFaultSettings().bListingTypesUnknown;
        std::string hostPath = DeviceRootHostPath();
        FolderInfo info;
        bool bHostPath = false;
        alignas(struct dirent64) char buffer[kListingBytes];
        std::u16string name;
        while (bMaySearch) {
            const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;  // the end, or a failure: what was listed stands
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* host = entry->d_name;
                // Before the kind: a file left over by a copy cut short goes with the tree's
                // reads too.
                if (IsDotOrDotDot(host) || LeaveOutOfListing(fd, host))
                    continue;
                const unsigned char type = bTypesUnknown ? static_cast<unsigned char>(DT_UNKNOWN) : entry->d_type;
                if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
                    continue;
                DeviceNameOf(host, name);
                DWORD dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
                if (type != DT_DIR) {
                    if (!bHostPath) {
                        if (!path.bRoot)
                            hostPath += '/' + relative;
                        info.pHostPath = &hostPath;
                        bHostPath = true;
                    }
                    dwAttributes = FolderBitsOf(fd, host, name, info);
                    if (!(dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
                        continue;
                }
                pfnFound(name.c_str(), dwAttributes, pvContext);
            }
        }
        if (hWatchBatch)
            KeepFolderForBatch(hWatchBatch, std::move(folder));
        return TRUE;
    });
}
