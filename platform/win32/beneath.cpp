// Resolving host paths beneath the device root. A link is followed only where it leads to
// somewhere inside the root, as a file server does with wide links off; one that leads
// out, by an absolute target or by "..", cannot be passed through. The kernel does the
// walk where it can (openat2 with RESOLVE_BENEATH); where it refuses, or where an absolute
// link may still lead inside, the device walks the path itself, one name at a time.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/device.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/faults.h"

namespace {

using device::Fd;

constexpr int kMaxLinks = 40;  // as the kernel allows on one walk

std::atomic<bool> g_bWideLinks{false};
std::atomic<bool> g_bNoOpenat2{false};  // the kernel has none: not asked again

// The names of a relative path, last first, so that the walk takes them from the back.
void PushNames(const std::string& path, std::vector<std::string>& todo)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        if (end > pos)
            names.emplace_back(path, pos, end - pos);
        pos = end + 1;
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        todo.push_back(std::move(*it));
}

// Where an absolute target lies below the root, as a relative path; false when outside.
bool RelativeToRoot(const std::string& target, std::string& rel)
{
    std::vector<std::string_view> names;
    if (!device::NamesBelowRoot(target, names))
        return false;
    rel.clear();
    for (std::string_view name : names) {
        if (!rel.empty())
            rel += '/';
        rel += name;
    }
    return true;
}

bool ReadLink(int dirFd, const char* name, std::string& target)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlinkat(dirFd, name, buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The walk by hand, from the root descriptor, never following a link that the walk has not
// read and judged itself.
int WalkBeneath(const std::string& rel, int flags)
{
    std::vector<std::string> todo;
    PushNames(rel, todo);
    std::vector<Fd> folders;  // the folders walked into below the root
    auto current = [&] { return folders.empty() ? device::RootFd() : folders.back().Get(); };
    const bool bFollowFinal = (flags & O_NOFOLLOW) == 0;
    int nLinks = 0;
    while (!todo.empty()) {
        const std::string name = std::move(todo.back());
        todo.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            if (folders.empty()) {
                errno = EACCES;  // above the root
                return -1;
            }
            folders.pop_back();
            continue;
        }
        const bool bLast = todo.empty();
        struct stat st;
        if (::fstatat(current(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return -1;
        if (S_ISLNK(st.st_mode) && (!bLast || bFollowFinal)) {
            std::string target;
            if (++nLinks > kMaxLinks) {
                errno = ELOOP;
                return -1;
            }
            if (!ReadLink(current(), name.c_str(), target))
                return -1;
            if (!target.empty() && target[0] == '/') {
                std::string below;
                if (!RelativeToRoot(target, below)) {
                    errno = EACCES;
                    return -1;
                }
                folders.clear();
                PushNames(below, todo);
            } else {
                PushNames(target, todo);
            }
            continue;
        }
        if (bLast)
            return ::openat(current(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        Fd next(::openat(current(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.Valid())
            return -1;
        folders.push_back(std::move(next));
    }
    // The walk ends in a folder: the root, or where a link led.
    return ::openat(current(), ".", (flags & ~O_NOFOLLOW) | O_CLOEXEC);
}

int Openat2(int dirFd, const char* path, int flags)
{
    const int nFault = DeviceFaultSettings().nOpenat2Error;
    if (nFault != 0) {
        errno = nFault;
        return -1;
    }
    if (g_bNoOpenat2) {
        errno = ENOSYS;
        return -1;
    }
    open_how how{};
    how.flags = static_cast<__u64>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0;; ++attempt) {
        const int fd = static_cast<int>(::syscall(SYS_openat2, dirFd, path, &how, sizeof how));
        // A rename elsewhere in the tree may make the kernel ask for the walk again.
        if (fd >= 0 || errno != EAGAIN || attempt == 2) {
            if (fd < 0 && errno == ENOSYS)
                g_bNoOpenat2 = true;
            return fd;
        }
    }
}

}  // namespace

void DeviceSetWideLinks(bool bWideLinks)
{
    g_bWideLinks = bWideLinks;
}

bool DeviceWideLinks()
{
    return g_bWideLinks;
}

int device::OpenBeneath(const std::string& rel, int flags)
{
    if (RootFd() < 0) {
        errno = EBADF;
        return -1;
    }
    if (g_bWideLinks)
        return ::openat(RootFd(), rel.c_str(), flags | O_CLOEXEC);
    const int fd = Openat2(RootFd(), rel.c_str(), flags);
    if (fd >= 0)
        return fd;
    // EXDEV: out of the root, or an absolute link that may lead back in; ELOOP: a link too
    // many, or a final one not to be followed; ENOSYS and EPERM: no openat2 here (an old
    // kernel, a filter). The walk by hand tells them apart.
    const int err = errno;
    if (err != EXDEV && err != ELOOP && err != ENOSYS && err != EPERM)
        return -1;
    return WalkBeneath(rel, flags);
}

int device::OpenBeneathAt(int dirFd, const char* name, int flags)
{
    if (g_bWideLinks)
        return ::openat(dirFd, name, flags | O_CLOEXEC);
    // Most links lead somewhere below their own folder, which the kernel settles at once.
    const int fd = Openat2(dirFd, name, flags);
    if (fd >= 0)
        return fd;
    const int err = errno;
    if (err != EXDEV && err != ELOOP && err != ENOSYS && err != EPERM)
        return -1;
    // Else from the root, by the folder's real place below it.
    std::string folder;
    std::string rel;
    if (!ReadLink(AT_FDCWD, ("/proc/self/fd/" + std::to_string(dirFd)).c_str(), folder) ||
        !RelativeToRoot(folder, rel)) {
        errno = EACCES;
        return -1;
    }
    return OpenBeneath(rel.empty() ? std::string(name) : rel + '/' + name, flags);
}
