/*
 * Gives a test its own device root on the host and the tools to fill it and look into it. The
 * constructor makes a uniquely named folder and hands it to DeviceSetRoot; the destructor removes
 * the whole tree. In between, Host turns each relative path into a host path for the builder and
 * query methods. Builders return the fixture so that calls chain, and they make no parent folders,
 * so a folder must come before what goes in it. Failed system calls mostly end in Fail, which
 * throws.
 */
#include "tests/support/temp_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/win32/device.h"
#include "platform/win32/faults.h"

namespace {

// Reads errno itself, so it has to be called before anything else can overwrite the code of the
// failed call.
[[noreturn]] void Fail(const std::string& what, const std::string& path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

TempDevice::TempDevice(const std::string& base)
{
    std::string dir = base;
    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both lead to /tmp.
        dir = (tmp && *tmp) ? tmp : "/tmp";
    }
    std::string templ = dir + "/folvane-device-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        Fail("mkdtemp", templ);
    m_root = buf.data();
    std::string error;
    if (!DeviceSetRoot(m_root, &error))
        throw std::runtime_error("DeviceSetRoot: " + error);
    // Faults are reset at both ends, so settings from one test do not reach the next.
    ResetDeviceFaults();
}

TempDevice::~TempDevice()
{
    ResetDeviceFaults();
    RemoveHostTree(m_root);
}

std::string TempDevice::Host(const std::string& rel) const
{
    // With root /tmp/d, "a/b.txt" gives /tmp/d/a/b.txt and "" gives /tmp/d with no trailing slash.
    return rel.empty() ? m_root : m_root + "/" + rel;
}

TempDevice& TempDevice::Folder(const std::string& rel)
{
    // A folder that is already there is accepted, so a test may name it twice.
    if (mkdir(Host(rel).c_str(), 0755) != 0 && errno != EEXIST)
        Fail("mkdir", Host(rel));
    return *this;
}

TempDevice& TempDevice::File(const std::string& rel, const std::string& content)
{
    std::ofstream out(Host(rel), std::ios::binary | std::ios::trunc);
    if (!out)
        Fail("create", Host(rel));
    out << content;
    return *this;
}

TempDevice& TempDevice::SizedFile(const std::string& rel, long long bytes)
{
    std::ofstream out(Host(rel), std::ios::binary | std::ios::trunc);
    if (!out)
        Fail("create", Host(rel));
    std::string chunk(65536, '\0');
    // The letters start again at 'a' in each chunk: 65536 is 16 past a multiple of 26, so a full
    // chunk ends in 'p'.
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<char>('a' + i % 26);
    while (bytes > 0) {
        // 70000 bytes go out as 65536 and then 4464; zero or less leaves an empty file.
        long long n = bytes < static_cast<long long>(chunk.size()) ? bytes : chunk.size();
        out.write(chunk.data(), n);
        bytes -= n;
    }
    return *this;
}

TempDevice& TempDevice::Link(const std::string& rel, const std::string& target)
{
    // The target is stored as given, not passed through Host, and need not exist.
    if (symlink(target.c_str(), Host(rel).c_str()) != 0)
        Fail("symlink", Host(rel));
    return *this;
}

TempDevice& TempDevice::Mode(const std::string& rel, unsigned mode)
{
    if (chmod(Host(rel).c_str(), mode) != 0)
        Fail("chmod", Host(rel));
    return *this;
}

TempDevice& TempDevice::ModifiedAt(const std::string& rel, std::time_t when)
{
    // Sets access and modification time alike; on a link, the link itself is stamped.
    struct timespec times[2] = {{when, 0}, {when, 0}};
    if (utimensat(AT_FDCWD, Host(rel).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        Fail("utimensat", Host(rel));
    return *this;
}

bool TempDevice::Exists(const std::string& rel) const
{
    struct stat st;
    // A link whose target is missing still counts as existing.
    return lstat(Host(rel).c_str(), &st) == 0;
}

bool TempDevice::IsFolder(const std::string& rel) const
{
    struct stat st;
    return lstat(Host(rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool TempDevice::IsLink(const std::string& rel) const
{
    struct stat st;
    return lstat(Host(rel).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string TempDevice::Read(const std::string& rel) const
{
    std::ifstream in(Host(rel), std::ios::binary);
    if (!in)
        Fail("open", Host(rel));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned TempDevice::ModeOf(const std::string& rel) const
{
    struct stat st;
    if (lstat(Host(rel).c_str(), &st) != 0)
        Fail("lstat", Host(rel));
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits.
    return st.st_mode & 07777;
}

std::time_t TempDevice::ModifiedTime(const std::string& rel) const
{
    struct stat st;
    if (lstat(Host(rel).c_str(), &st) != 0)
        Fail("lstat", Host(rel));
    return st.st_mtim.tv_sec;
}

int TempDevice::CountEntries(const std::string& rel) const
{
    DIR* dir = opendir(Host(rel).c_str());
    if (!dir)
        Fail("opendir", Host(rel));
    int n = 0;
    while (struct dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            ++n;
    }
    closedir(dir);
    return n;
}

void RemoveHostTree(const std::string& path)
{
    struct stat st;
    // A path that is already gone counts as removed.
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        // Without these rights the folder could not be listed or emptied.
        chmod(path.c_str(), 0700);
        if (DIR* dir = opendir(path.c_str())) {
            // Names are gathered and the folder closed before descending, so nothing is deleted
            // during the listing and deep trees do not pile up open descriptors.
            std::vector<std::string> names;
            while (struct dirent* e = readdir(dir)) {
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.emplace_back(e->d_name);
            }
            closedir(dir);
            for (const auto& name : names)
                RemoveHostTree(path + "/" + name);
        }
        // Works only once the folder is empty, hence after the children.
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

bool HostSupportsUserXattrs(const std::string& folder)
{
    std::string probe = folder + "/.xattr-probe";
    int fd = open(probe.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    // Only a real write shows whether the file system takes a user attribute.
    bool ok = fsetxattr(fd, "user.folvane.probe", "1", 1, 0) == 0;
    close(fd);
    unlink(probe.c_str());
    return ok;
}
