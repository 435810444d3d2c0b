// The device root: one host folder, held open so that every path is resolved below it
// even if the folder is renamed while the program runs.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/win32/device.h"
#include "platform/win32/device_internal.h"

namespace {

int g_rootFd = -1;
std::string g_rootHostPath;

}  // namespace

bool DeviceSetRoot(const std::string& hostFolder, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (hostFolder.empty())
        return fail("no folder given");
    int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(hostFolder + ": " + std::strerror(errno));
    char resolved[PATH_MAX];
    if (!::realpath(hostFolder.c_str(), resolved)) {
        int err = errno;
        ::close(fd);
        return fail(hostFolder + ": " + std::strerror(err));
    }
    if (g_rootFd >= 0)
        ::close(g_rootFd);
    g_rootFd = fd;
    g_rootHostPath = resolved;
    return true;
}

const std::string& DeviceRootHostPath()
{
    return g_rootHostPath;
}

int device::RootFd()
{
    return g_rootFd;
}
