// Device paths seen from the host, for the shell: the host name of an entry and its kind.
#include "platform/win32/device_host_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/win32/device.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/guarded.h"

bool device::HostPathOf(LPCWSTR path, std::string& hostPath)
{
    return Guarded(false, [&]() -> bool {
        HostPath resolved;
        if (!ResolvePath(path, resolved))
            return false;
        const std::string& root = DeviceRootHostPath();
        if (root.empty())
            return Fail(ERROR_PATH_NOT_FOUND);
        hostPath = root;
        if (resolved.bRoot)
            return true;
        // A root of "/" already ends in the separator; "//name" would read as a host's share.
        if (hostPath.back() != '/')
            hostPath += '/';
        if (resolved.parent != ".") {
            hostPath += resolved.parent;
            hostPath += '/';
        }
        hostPath += resolved.name;
        return true;
    });
}

bool device::DevicePathOf(const std::string& hostPath, std::u16string& devicePath)
{
    return Guarded(false, [&]() -> bool {
        if (hostPath.find('\0') != std::string::npos)
            return Fail(ERROR_INVALID_NAME);
        std::vector<std::string_view> names;
        if (!NamesBelowRoot(hostPath, names))
            return Fail(ERROR_PATH_NOT_FOUND);
        std::u16string path;
        for (std::size_t i = 0; i < names.size(); ++i) {
            path += u'\\';
            path += HostNameToDevice(names[i].data(), names[i].size());
            if (path.size() >= static_cast<std::size_t>(MAX_PATH))
                return Fail(ERROR_FILENAME_EXCED_RANGE);
        }
        if (path.empty())
            path.push_back(u'\\');
        devicePath = std::move(path);
        return true;
    });
}

device::EntryKind device::KindOf(LPCWSTR path)
{
    return Guarded(device::EntryKind::Missing, [&]() -> device::EntryKind {
        HostPath resolved;
        if (!ResolvePath(path, resolved))
            return EntryKind::Missing;
        if (RootFd() < 0) {
            Fail(ERROR_PATH_NOT_FOUND);
            return EntryKind::Missing;
        }
        std::string rel = resolved.parent;
        if (!resolved.bRoot) {
            rel += '/';
            rel += resolved.name;
        }
        // Through links only where they lead inside the root: what lies outside is never
        // handed to the desktop.
        Fd target(OpenBeneath(rel, O_PATH));
        struct stat targetSt;
        if (target.Valid() && ::fstat(target.Get(), &targetSt) == 0)
            return S_ISDIR(targetSt.st_mode) ? EntryKind::Folder : EntryKind::File;
        int err = errno;
        // A link whose target is gone is still an entry of its own.
        if (err == ENOENT && !resolved.bRoot) {
            Fd parent = OpenParent(resolved);
            struct statx st;
            if (parent.Valid() && StatEntry(parent.Get(), resolved.name.c_str(), st))
                return EntryKind::File;
        }
        if (err == ENOENT || err == ENOTDIR)
            Fail(ERROR_FILE_NOT_FOUND);
        else
            FailErrno(err);
        return EntryKind::Missing;
    });
}
