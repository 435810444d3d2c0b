// slowfs: a FUSE passthrough to a backing folder that adds a settable delay to every call and
// counts the calls, for measuring and testing Folvane on a mount that answers as a network
// share does, or stops answering. What it serves changes on the backing side without the
// kernel's knowing, as a server's files do.
//
//   slowfs --backing DIR --control FILE [--delay-us N] MOUNTPOINT [FUSE options, e.g. -f]
//
// The control block (slowfs_control.h) is made at FILE; the delay and the hung folder can be
// changed in it while the file system runs.
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/slowfs/slowfs_control.h"

namespace {

// The folder every relative call below resolves against. main opens it before fuse_main, since
// each handler uses it without a check.
int g_backing = -1;
std::string g_backingPath;
SlowFsControl* g_pControl = nullptr;

// The path relative to the backing folder.
std::string Rel(const char* path)
{
    // openat and its kin ignore their folder descriptor when given an absolute path, so a leading
    // slash left in place would reach the host's own root. "/a/b" becomes "a/b", and the mount's
    // root "/" becomes ".".
    while (*path == '/')
        ++path;
    return *path ? std::string(path) : std::string(".");
}

// For the calls that have no form taking a folder descriptor: truncate and the extended
// attributes. The path brings its own slash, so "/srv/x" and "/a" give "/srv/x/a".
std::string Abs(const char* path)
{
    return g_backingPath + path;
}

bool IsHeld(const char* path, bool bListing)
{
    const char* hang = g_pControl->szHang;
    if (!hang[0])
        return false;
    const std::size_t n = std::strlen(hang);
    if (std::strncmp(path, hang, n) != 0)
        return false;
    // A matching prefix must end at a path boundary. With "/d3" hung, "/d3/f" is held and "/d30"
    // is not; "/d3" itself is held only for a listing.
    return path[n] == '/' || (bListing && path[n] == 0);
}

// Every call: counted, delayed, and held while its folder hangs.
void Call(const char* path, bool bListing = false)
{
    // Counted before any waiting, so a call that is delayed or held already shows in the count.
    g_pControl->nCalls.fetch_add(1);
    if (const std::uint32_t us = g_pControl->nDelayUs.load())
        ::usleep(us);
    // Release and ReleaseDir pass a null path: they are counted and delayed, but not held.
    if (path && IsHeld(path, bListing)) {
        g_pControl->nHeld.fetch_add(1);
        // Until released, or until the file system is taken down.
        struct fuse_session* se = fuse_get_session(fuse_get_context()->fuse);
        // The folder's name is read again from the shared block every 5 ms, so clearing it there
        // lets the call go on to the backing folder. The session check lets an unmount finish
        // while calls are held.
        while (IsHeld(path, bListing) && !fuse_session_exited(se))
            ::usleep(5000);
        g_pControl->nHeld.fetch_sub(1);
    }
}

// FUSE wants a negative errno for a failure. Wrapped directly around the system call, this reads
// errno before the temporary path string is destroyed, so freeing that string cannot disturb it.
int Err(int r)
{
    return r < 0 ? -errno : r;
}

void* Init(struct fuse_conn_info*, struct fuse_config* cfg)
{
    // The backing side's inode numbers, so that a folder keeps its identity.
    cfg->use_ino = 1;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    Call(path);
    if (fi)
        return Err(::fstat(static_cast<int>(fi->fh), st));
    // A link is reported as a link; the kernel follows it itself by way of ReadLink.
    return Err(::fstatat(g_backing, Rel(path).c_str(), st, AT_SYMLINK_NOFOLLOW));
}

int Access(const char* path, int mask)
{
    Call(path);
    return Err(::faccessat(g_backing, Rel(path).c_str(), mask, AT_SYMLINK_NOFOLLOW));
}

int ReadLink(const char* path, char* buf, size_t size)
{
    Call(path);
    // readlinkat writes no terminator, so one byte is kept back for it; a longer target is cut
    // short.
    const ssize_t n = ::readlinkat(g_backing, Rel(path).c_str(), buf, size - 1);
    if (n < 0)
        return -errno;
    buf[n] = 0;
    return 0;
}

// What a folder handle's fh points to: made by OpenDir, used by ReadDir, and freed by ReleaseDir.
struct Dir {
    DIR* dir;
};

int OpenDir(const char* path, struct fuse_file_info* fi)
{
    Call(path, true);
    const int fd = ::openat(g_backing, Rel(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    // On success the stream owns the descriptor, and closedir closes both; only on failure is it
    // closed here, with errno saved first because close may change it.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        return -err;
    }
    fi->fh = reinterpret_cast<std::uint64_t>(new Dir{dir});
    return 0;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t filler, off_t, struct fuse_file_info* fi,
            enum fuse_readdir_flags)
{
    Call(path, true);
    Dir* d = reinterpret_cast<Dir*>(fi->fh);
    ::rewinddir(d->dir);
    // The whole listing is given in one pass: the filler gets offset 0 for each entry, so the
    // offset parameter is not needed. Rewinding first makes a repeated read start over and see
    // entries added since.
    while (struct dirent* e = ::readdir(d->dir)) {
        struct stat st = {};
        st.st_ino = e->d_ino;
        // Only the file type is filled in, without permissions: DT_DIR, 4, becomes 0040000.
        st.st_mode = static_cast<mode_t>(DTTOIF(e->d_type));
        if (filler(buf, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)))
            break;
    }
    return 0;
}

int ReleaseDir(const char*, struct fuse_file_info* fi)
{
    Call(nullptr);
    Dir* d = reinterpret_cast<Dir*>(fi->fh);
    ::closedir(d->dir);
    delete d;
    return 0;
}

int MkDir(const char* path, mode_t mode)
{
    Call(path);
    return Err(::mkdirat(g_backing, Rel(path).c_str(), mode));
}

int Unlink(const char* path)
{
    Call(path);
    return Err(::unlinkat(g_backing, Rel(path).c_str(), 0));
}

int RmDir(const char* path)
{
    Call(path);
    return Err(::unlinkat(g_backing, Rel(path).c_str(), AT_REMOVEDIR));
}

int SymLink(const char* target, const char* path)
{
    Call(path);
    // The target is stored just as given, without Rel, since it is the link's text and not a path
    // to resolve here.
    return Err(::symlinkat(target, g_backing, Rel(path).c_str()));
}

int Rename(const char* from, const char* to, unsigned int flags)
{
    Call(from);
    // renameat2 rather than renameat, because it can carry flags such as RENAME_NOREPLACE.
    return Err(::renameat2(g_backing, Rel(from).c_str(), g_backing, Rel(to).c_str(), flags));
}

int Link(const char* from, const char* to)
{
    Call(from);
    return Err(::linkat(g_backing, Rel(from).c_str(), g_backing, Rel(to).c_str(), 0));
}

int ChMod(const char* path, mode_t mode, struct fuse_file_info*)
{
    Call(path);
    return Err(::fchmodat(g_backing, Rel(path).c_str(), mode, 0));
}

int ChOwn(const char* path, uid_t uid, gid_t gid, struct fuse_file_info*)
{
    Call(path);
    return Err(::fchownat(g_backing, Rel(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    Call(path);
    if (fi)
        return Err(::ftruncate(static_cast<int>(fi->fh), size));
    return Err(::truncate(Abs(path).c_str(), size));
}

int UTimens(const char* path, const struct timespec ts[2], struct fuse_file_info* fi)
{
    Call(path);
    if (fi)
        return Err(::futimens(static_cast<int>(fi->fh), ts));
    return Err(::utimensat(g_backing, Rel(path).c_str(), ts, AT_SYMLINK_NOFOLLOW));
}

int Create(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    Call(path);
    const int fd = ::openat(g_backing, Rel(path).c_str(), fi->flags | O_CLOEXEC, mode);
    if (fd < 0)
        return -errno;
    // The descriptor is the handle: reads, writes and syncs go to the file opened here even if its
    // name is replaced on the backing side, until Release closes it.
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Open(const char* path, struct fuse_file_info* fi)
{
    Call(path);
    const int fd = ::openat(g_backing, Rel(path).c_str(), fi->flags | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    Call(path);
    // pread takes its own offset, so parallel reads on one handle share no file position.
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int Write(const char* path, const char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    Call(path);
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int StatFs(const char* path, struct statvfs* st)
{
    Call(path);
    // The path serves only for the delay and the hold; the figures are those of the file system
    // holding the backing folder.
    return Err(::fstatvfs(g_backing, st));
}

int Release(const char*, struct fuse_file_info* fi)
{
    Call(nullptr);
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int FSync(const char* path, int, struct fuse_file_info* fi)
{
    Call(path);
    return Err(::fsync(static_cast<int>(fi->fh)));
}

int SetXattr(const char* path, const char* name, const char* value, size_t size, int flags)
{
    Call(path);
    return Err(::lsetxattr(Abs(path).c_str(), name, value, size, flags));
}

int GetXattr(const char* path, const char* name, char* value, size_t size)
{
    Call(path);
    // A size of 0 asks for the length needed: a 5-byte value returns 5 then, and -ERANGE for a
    // size of 3.
    const ssize_t n = ::lgetxattr(Abs(path).c_str(), name, value, size);
    return n < 0 ? -errno : static_cast<int>(n);
}

int ListXattr(const char* path, char* list, size_t size)
{
    Call(path);
    const ssize_t n = ::llistxattr(Abs(path).c_str(), list, size);
    return n < 0 ? -errno : static_cast<int>(n);
}

int RemoveXattr(const char* path, const char* name)
{
    Call(path);
    return Err(::lremovexattr(Abs(path).c_str(), name));
}

}  // namespace

int main(int argc, char** argv)
{
    std::string backing;
    std::string control;
    unsigned long delayUs = 0;
    // Whatever is not taken below goes on to FUSE in its order, also one of our options that comes
    // last without its value.
    std::vector<char*> fuseArgs = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--backing" && i + 1 < argc)
            backing = argv[++i];
        else if (arg == "--control" && i + 1 < argc)
            control = argv[++i];
        else if (arg == "--delay-us" && i + 1 < argc)
            delayUs = std::strtoul(argv[++i], nullptr, 10);
        else
            fuseArgs.push_back(argv[i]);
    }
    if (backing.empty() || control.empty()) {
        std::fprintf(stderr, "usage: slowfs --backing DIR --control FILE [--delay-us N] MOUNTPOINT [FUSE options]\n");
        return 2;
    }
    char resolved[PATH_MAX];
    // Made absolute because fuse_main changes to "/" when it goes to the background, where a
    // relative path in Abs would no longer resolve.
    if (!::realpath(backing.c_str(), resolved)) {
        std::perror(backing.c_str());
        return 2;
    }
    g_backingPath = resolved;
    g_backing = ::open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    g_pControl = MapSlowFsControl(control.c_str(), true);
    if (g_backing < 0 || !g_pControl) {
        std::perror("slowfs");
        return 2;
    }
    // Set after the mapping, since making the block zeroes it.
    g_pControl->nDelayUs = static_cast<std::uint32_t>(delayUs);
    static char szName[] = "-ofsname=slowfs,subtype=slowfs,default_permissions";
    fuseArgs.push_back(szName);
    fuseArgs.push_back(nullptr);

    // Operations not set here stay null, and libfuse deals with those itself.
    struct fuse_operations ops = {};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.access = Access;
    ops.readlink = ReadLink;
    ops.opendir = OpenDir;
    ops.readdir = ReadDir;
    ops.releasedir = ReleaseDir;
    ops.mkdir = MkDir;
    ops.unlink = Unlink;
    ops.rmdir = RmDir;
    ops.symlink = SymLink;
    ops.rename = Rename;
    ops.link = Link;
    ops.chmod = ChMod;
    ops.chown = ChOwn;
    ops.truncate = Truncate;
    ops.utimens = UTimens;
    ops.create = Create;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.statfs = StatFs;
    ops.release = Release;
    ops.fsync = FSync;
    ops.setxattr = SetXattr;
    ops.getxattr = GetXattr;
    ops.listxattr = ListXattr;
    ops.removexattr = RemoveXattr;
    // The closing null is not counted: "slowfs --backing A --control B /mnt -f" leaves slowfs,
    // /mnt, -f, the added options and the null, five entries, so argc is 4.
    return fuse_main(static_cast<int>(fuseArgs.size()) - 1, fuseArgs.data(), &ops, nullptr);
}
