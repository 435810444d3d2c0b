// Device paths to host paths below the root. A path is resolved component by component;
// since no component can be empty, "." or "..", or hold '/', nothing above the root can
// be named.
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <vector>

#include "platform/win32/device.h"

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"

// Splits a device path at its backslashes into a relative host folder and a final name, working on
// the text alone, then opens that folder and reads the entry's status in it. LookUpEntry runs the
// steps in order, ResolvePath, OpenParent, StatEntry, and the first that fails ends the lookup
// with the last error set. NamesBelowRoot goes the other way, from an absolute host path to the
// names under the root, and tells failure by its result alone.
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
        // For "\a\b\c" parent grows to "a/b" and name becomes "c". A trailing backslash leaves an
        // empty last component, which is refused as an invalid name.
        std::size_t end = pos;
        while (end < len && path[end] != u'\\')
            ++end;
        bool last = end == len;
        // out.name stays empty here, so a caller that allows patterns must work from deviceName.
        if (last && bAllowPattern) {
            out.deviceName.assign(path + pos, end - pos);
            if (out.deviceName.empty())
                return Fail(ERROR_INVALID_NAME);
            setParent();
            return true;
        }
        if (!DeviceNameToHost(path + pos, end - pos, component))
            return Fail(ERROR_INVALID_NAME);
        // The limit counts host bytes, not UTF-16 units: 100 units of U+20AC make 300 bytes, over
        // the 255 of NAME_MAX.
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
    // The parent is open by now, so ENOENT means the entry itself is missing.
    if (!StatEntry(out.parent.Get(), out.Name(), out.st)) {
        int err = errno;
        return Fail(err == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(err));
    }
    return true;
}

namespace {

// The names of an absolute host path, with "." and empty names dropped and each ".."
// taking back the name before it ("/.." stays "/").
std::vector<std::string_view> CleanNames(std::string_view path)
{
    std::vector<std::string_view> names;
    std::size_t start = 0;
    // With <=, a start equal to the size still runs once, on an empty name that is dropped.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view name = path.substr(start, end - start);
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    return names;
}

}  // namespace

bool device::NamesBelowRoot(std::string_view hostPath, std::vector<std::string_view>& names)
{
    const std::string& root = DeviceRootHostPath();
    if (root.empty() || hostPath.empty() || hostPath[0] != '/')
        return false;
    const std::vector<std::string_view> rootNames = CleanNames(root);
    names = CleanNames(hostPath);
    if (names.size() < rootNames.size())
        return false;
    // Whole names are compared, so a root of /srv/dev does not take in /srv/device, as a plain
    // string prefix would.
    for (std::size_t i = 0; i < rootNames.size(); ++i) {
        if (names[i] != rootNames[i])
            return false;
    }
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(rootNames.size()));
    return true;
}
