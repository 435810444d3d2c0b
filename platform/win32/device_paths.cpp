// Device paths to host paths below the root. A path is resolved component by component;
// since no component can be empty, "." or "..", or hold '/', nothing above the root can
// be named.
#include <fcntl.h>
#include <climits>

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"

bool device::ResolvePath(LPCWSTR path, HostPath& out, bool bAllowPattern)
{
    out = HostPath{};
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    std::size_t len = 0;
    while (path[len] != 0) {
        if (++len >= static_cast<std::size_t>(MAX_PATH))
            return Fail(ERROR_FILENAME_EXCED_RANGE);
    }
    if (len == 0)
        return Fail(ERROR_INVALID_NAME);

    std::size_t pos = path[0] == u'\\' ? 1 : 0;  // there is no current folder: all is from "\"
    if (pos == len) {
        out.bRoot = true;
        out.parent.assign(1, '.');
        return true;
    }

    std::string component;
    std::string parent;
    auto setParent = [&] {
        if (parent.empty())
            out.parent.assign(1, '.');
        else
            out.parent = parent;
    };
    while (true) {
        std::size_t end = pos;
        while (end < len && path[end] != u'\\')
            ++end;
        bool last = end == len;
        if (last && bAllowPattern) {
            out.deviceName.assign(path + pos, end - pos);
            if (out.deviceName.empty())
                return Fail(ERROR_INVALID_NAME);
            setParent();
            return true;
        }
        if (!DeviceNameToHost(path + pos, end - pos, component))
            return Fail(ERROR_INVALID_NAME);
        if (component.size() > NAME_MAX)
            return Fail(ERROR_FILENAME_EXCED_RANGE);
        if (last) {
            setParent();
            out.name = component;
            out.deviceName.assign(path + pos, end - pos);
            return true;
        }
        if (!parent.empty())
            parent += '/';
        parent += component;
        pos = end + 1;
    }
}

device::Fd device::OpenParent(const HostPath& path)
{
    int fd = OpenBeneath(path.parent, O_PATH | O_DIRECTORY);
    if (fd < 0) {
        int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
    }
    return Fd(fd);
}

bool device::LookUpEntry(LPCWSTR path, Entry& out)
{
    if (!ResolvePath(path, out.path))
        return false;
    out.parent = OpenParent(out.path);
    if (!out.parent.Valid())
        return false;
    if (!StatEntry(out.parent.Get(), out.Name(), out.st)) {
        int err = errno;
        return Fail(err == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(err));
    }
    return true;
}
