// Reading and changing an entry's attributes. Read-only is the owner's write permission;
// hidden, system and archive are stored bits; the rest follows from the entry itself.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/win32/device_internal.h"
#include "platform/win32/dos_attrib.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

constexpr DWORD kStoredBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Writes the stored bits. The owner may change them on an entry without write permission,
// as on the device, so write permission is lent for the moment of the write.
int StoreBits(int dirFd, const char* name, const struct statx& st, std::uint32_t bits)
{
    std::string xattrPath = XattrPath(dirFd, name);
    std::vector<std::uint8_t> existing;
    int found = ReadDosAttrib(xattrPath, existing);
    if (found < 0)
        return errno;
    std::vector<std::uint8_t> value;
    if (!UpdateDosAttrib(found == 1 ? &existing : nullptr, bits, value))
        return ENOTSUP;  // a stored form this device does not understand: left as it is
    int err = WriteDosAttrib(xattrPath, value);
    if (err == EACCES && (st.stx_mode & S_IWUSR) == 0 && ::geteuid() == st.stx_uid) {
        mode_t mode = st.stx_mode & 07777;
        if (::fchmodat(dirFd, name, mode | S_IWUSR, 0) == 0) {
            err = WriteDosAttrib(xattrPath, value);
            // An entry left writable would be reported read-only no more: that failure is
            // the caller's to know.
            if (::fchmodat(dirFd, name, mode, 0) != 0 && err == 0)
                err = errno;
        }
    }
    return err;
}

// The stored bits as they stand, with the defaults of an entry that has none.
std::uint32_t CurrentStoredBits(int dirFd, const char* name, bool folder)
{
    std::vector<std::uint8_t> value;
    std::uint32_t bits;
    if (ReadDosAttrib(XattrPath(dirFd, name), value) == 1 && ParseDosAttrib(value, bits))
        return bits;
    return folder ? 0 : FILE_ATTRIBUTE_ARCHIVE;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR lpFileName)
{
    return Guarded(INVALID_FILE_ATTRIBUTES, [&]() -> DWORD {
        Entry entry;
        if (!LookUpEntry(lpFileName, entry))
            return INVALID_FILE_ATTRIBUTES;
        WIN32_FIND_DATAW data;
        FolderInfo folder;
        FillFindData(entry.parent.Get(), entry.Name(), entry.st, folder, entry.path.deviceName, data);
        return data.dwFileAttributes;
    });
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes)
{
    return Guarded(FALSE, [&] {
        Entry entry;
        if (!LookUpEntry(lpFileName, entry))
            return FALSE;
        if (entry.path.bRoot)
            return Fail(ERROR_ACCESS_DENIED);
        const char* name = entry.Name();
        const int dirFd = entry.parent.Get();
        const struct statx& st = entry.st;
        bool wantReadOnly = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        std::uint32_t wantStored = dwFileAttributes & kStoredBits;

        // A name that starts with a dot is hidden by its name, which no stored bit can undo:
        // refused, rather than succeed while the entry stays hidden.
        if (name[0] == '.' && (dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) == 0)
            return Fail(ERROR_ACCESS_DENIED);

        if (S_ISLNK(st.stx_mode)) {
            // A link has neither permissions nor stored bits of its own on the host.
            if (wantReadOnly || wantStored != 0)
                return Fail(ERROR_NOT_SUPPORTED);
            return TRUE;
        }

        bool folder = S_ISDIR(st.stx_mode);
        bool isReadOnly = (st.stx_mode & S_IWUSR) == 0;
        std::uint32_t stored = CurrentStoredBits(dirFd, name, folder);
        bool changeStored = (stored & kStoredBits) != wantStored;
        mode_t mode = st.stx_mode & 07777;
        mode_t newMode = wantReadOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);

        // Permission last when it is taken away, first when it is given, so that the stored
        // bits are written while the entry is writable; a failure restores the old mode.
        if (wantReadOnly != isReadOnly && !wantReadOnly) {
            if (::fchmodat(dirFd, name, newMode, 0) != 0)
                return FailErrno(errno);
        }
        if (changeStored) {
            std::uint32_t keep = stored & ~kStoredBits;
            int err = StoreBits(dirFd, name, st, keep | wantStored);
            if (err != 0) {
                if (wantReadOnly != isReadOnly && !wantReadOnly) {
                    // Best effort: the change failed already, and that failure is what is reported.
                    [[maybe_unused]] const int rollback = ::fchmodat(dirFd, name, mode, 0);
                }
                return FailErrno(err);
            }
        }
        if (wantReadOnly != isReadOnly && wantReadOnly) {
            if (::fchmodat(dirFd, name, newMode, 0) != 0)
                return FailErrno(errno);
        }
        return TRUE;
    });
}
