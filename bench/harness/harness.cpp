/*
 * Prepares folders to measure against, runs commands as child processes, and turns their times
 * into printed figures. A generated folder is checked first and rebuilt where it does not match,
 * so later runs can reuse it. TimeProcess is the core of the timing: it fills one Sample per
 * child, WarmUp and RunPairs call it for two sides, and Median, MedianRatio and Table reduce the
 * samples. Times are milliseconds from the one monotonic clock in Now. Failures come back as
 * false, an empty string, zero or -1, and messages to stderr start with the shared program name.
 */
#include "bench/harness/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace bench {

namespace {

// Holds the caller's pointer, not a copy, so the string given to SetProgramName has to live as
// long as messages may be printed.
const char* g_programName = "bench";

// The entry's type, asking the file system where the folder listing does not say.
unsigned char EntryType(int dirFd, const struct dirent* entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type;
    struct stat st;
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    // AT_SYMLINK_NOFOLLOW above keeps a link from being taken for its target: a link is neither
    // S_ISDIR nor S_ISREG, so it ends as DT_UNKNOWN and HoldsExactly counts it among the others.
    return S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
}

// A listing of the folder from its start. The duplicate shares the folder's read position,
// which an earlier listing left at the end.
DIR* OpenListing(int dirFd)
{
    // closedir closes the descriptor it was given, so the listing gets a duplicate and the
    // caller's dirFd stays open for the *at calls that follow.
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (dir)
        ::rewinddir(dir);
    return dir;
}

bool IsDot(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The index in a generated name: `prefix`, then exactly `width` digits; the rest follows.
bool ParseName(const char* name, char prefix, int width, unsigned long long& index, const char*& rest)
{
    if (name[0] != prefix)
        return false;
    index = 0;
    for (int i = 1; i <= width; ++i) {
        // The terminating null is below '0', so a name that is too short stops here before
        // anything past its end is read. With width 6, "f000012.txt" gives index 12 and rest
        // ".txt". FlatFolder::Width stops at 19 digits, which still fit the index.
        if (name[i] < '0' || name[i] > '9')
            return false;
        index = index * 10 + static_cast<unsigned long long>(name[i] - '0');
    }
    rest = name + 1 + width;
    return true;
}

// Whether the folder holds exactly the layout's entries: as many as it should, each one of
// its names (names in a folder are distinct, so the counts settle it).
bool HoldsExactly(int dirFd, const FlatFolder& folder)
{
    DIR* dir = OpenListing(dirFd);
    if (!dir)
        return false;
    const int width = folder.Width();
    unsigned long long files = 0, folders = 0, others = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        if (IsDot(entry->d_name))
            continue;
        unsigned long long index = 0;
        const char* rest = nullptr;
        const unsigned char type = EntryType(dirFd, entry);
        // Comparing with FileName also checks the extension, which depends on the index: with
        // three extensions, file 4 must carry extensions[1]. The index test comes first, so names
        // beyond the layout are rejected without building one.
        if (type == DT_REG && ParseName(entry->d_name, 'f', width, index, rest) && index < folder.files &&
            folder.FileName(index) == entry->d_name)
            ++files;
        else if (type == DT_DIR && ParseName(entry->d_name, 'd', width, index, rest) && *rest == 0 &&
                 index < folder.folders)
            ++folders;
        else
            ++others;
    }
    ::closedir(dir);
    return files == folder.files && folders == folder.folders && others == 0;
}

// Removes the entries but keeps the folder itself, so the caller's dirFd stays valid for
// refilling. It stops at the first entry that cannot be removed, and a subfolder that is not empty
// is such an entry, since AT_REMOVEDIR acts like rmdir.
bool EmptyFolder(int dirFd, const std::string& path)
{
    // A listing need not show the entries after one removed while it runs, so the passes
    // go on until one finds nothing.
    for (bool removed = true; removed;) {
        removed = false;
        DIR* dir = OpenListing(dirFd);
        if (!dir)
            return false;
        while (struct dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (IsDot(name))
                continue;
            // Only the benchmark writes here, and its subfolders stay empty.
            if (::unlinkat(dirFd, name, EntryType(dirFd, entry) == DT_DIR ? AT_REMOVEDIR : 0) != 0) {
                std::fprintf(stderr, "%s: cannot clear %s/%s: %s\n", g_programName, path.c_str(), name,
                             std::strerror(errno));
                ::closedir(dir);
                return false;
            }
            removed = true;
        }
        ::closedir(dir);
    }
    return true;
}

// The three files of a hierarchy's folder.
bool FillFiles(int dirFd)
{
    for (int i = 0; i < 3; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        // Without O_EXCL an existing file is simply opened, and MakeSubfolders accepts EEXIST in
        // the same way, so a hierarchy left half made can be completed by running the fill again.
        const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::close(fd) != 0)
            return false;
    }
    return true;
}

bool MakeSubfolders(int dirFd, unsigned long long fanout)
{
    for (unsigned long long i = 0; i < fanout; ++i) {
        if (::mkdirat(dirFd, ("d" + std::to_string(i)).c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Fills a folder at `level`: its files, then its subfolders, each filled the same way.
bool Fill(int dirFd, const Hierarchy& hierarchy, unsigned long long level)
{
    if (!FillFiles(dirFd))
        return false;
    // The folders at the last level get files but no subfolders. With depth 2, PrepareHierarchy
    // starts Fill at level 1, which makes subfolders and fills them at level 2, where the
    // recursion ends here.
    if (level == hierarchy.depth)
        return true;
    if (!MakeSubfolders(dirFd, hierarchy.fanout))
        return false;
    for (unsigned long long i = 0; i < hierarchy.fanout; ++i) {
        // Each step opens relative to its parent's descriptor, so no long path is built or looked
        // up again. One descriptor per level stays open during the recursion, so a thread holds
        // about as many as the tree is deep.
        const int subFd = ::openat(dirFd, ("d" + std::to_string(i)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (subFd < 0)
            return false;
        const bool ok = Fill(subFd, hierarchy, level + 1);
        ::close(subFd);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

// ---- Messages and the program itself -------------------------------------------------------

void SetProgramName(const char* name)
{
    g_programName = name;
}

const char* ProgramName()
{
    return g_programName;
}

std::string SelfPath()
{
    char path[PATH_MAX];
    // readlink adds no terminating null, so one byte of the buffer is kept back for the one
    // written below.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = 0;
    return path;
}

// The path of bare_lister beside the running program: "/opt/bench/run" gives
// "/opt/bench/bare_lister". When SelfPath returns an empty string there is no slash, and the bare
// name is left, which execvp looks up in PATH.
std::string BareListerPath()
{
    const std::string self = SelfPath();
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string("bare_lister") : self.substr(0, slash + 1) + "bare_lister";
}

bool ChildMode(int argc, char** argv, const char* mode, int nArgs)
{
    // The two extra arguments are the program name and the mode word, so a mode with 2 arguments
    // needs argc 4. The count is tested first, so argv[1] exists when it is compared.
    return argc == nArgs + 2 && std::strcmp(argv[1], mode) == 0;
}

// ---- Options ------------------------------------------------------------------------------

Options::Options(std::string usage) : m_usage(std::move(usage)) {}

// The setter keeps a reference to value, so the caller's variable must outlive Parse. It is
// written only when the text passes, so the caller's default survives a rejected number. Both min
// and max are allowed values.
Options& Options::Count(const char* flag, unsigned long long& value, unsigned long long min, unsigned long long max)
{
    m_flags.push_back({flag, [&value, min, max](const char* text) {
                           char* end = nullptr;
                           // strtoull sets errno on overflow but does not clear it on success, so
                           // an older error would otherwise reject a good number. It also accepts
                           // a minus sign and wraps the result, turning "-1" into the largest
                           // value, hence the test of the first character.
                           errno = 0;
                           const unsigned long long parsed = std::strtoull(text, &end, 10);
                           if (errno != 0 || end == text || *end != 0 || text[0] == '-' || parsed < min || parsed > max)
                               return false;
                           value = parsed;
                           return true;
                       }});
    return *this;
}

Options& Options::Text(const char* flag, std::string& value)
{
    m_flags.push_back({flag, [&value](const char* text) {
                           // Unlike Count, this assigns before it checks, so an empty argument is
                           // refused but has already replaced the default.
                           value = text;
                           return !value.empty();
                       }});
    return *this;
}

Options& Options::Switch(const char* flag, bool& value)
{
    m_flags.push_back({flag,
                       [&value](const char*) {
                           value = true;
                           return true;
                       },
                       true});
    return *this;
}

// Walks the arguments from left to right and writes through the references the setters hold, which
// is why it can be const. A flag given twice keeps its last value, and flags read before a bad one
// stay set when false is returned.
bool Options::Parse(int argc, char** argv) const
{
    for (int i = 1; i < argc; ++i) {
        const auto flag = std::find_if(m_flags.begin(), m_flags.end(),
                                       [&](const Flag& f) { return f.name == argv[i]; });
        // A switch gets an empty text, since its setter ignores it; other flags get the next
        // argument, or null at the end of the line, which the next test turns into the usage
        // message. The next argument is taken as the value even if it looks like a flag.
        const char* value = flag != m_flags.end() && flag->bSwitch ? "" : i + 1 < argc ? argv[i + 1] : nullptr;
        if (flag == m_flags.end() || !value || !flag->set(value)) {
            std::fprintf(stderr, "usage: %s %s\n", g_programName, m_usage.c_str());
            return false;
        }
        if (!flag->bSwitch)
            ++i;
    }
    return true;
}

// ---- Generated folders ----------------------------------------------------------------------

bool MakeDir(const std::string& path)
{
    // Makes one level only, so the parent must exist. EEXIST says that the name is taken, not that
    // it is a folder; the callers that open the path with O_DIRECTORY find that out there.
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "%s: cannot make %s: %s\n", g_programName, path.c_str(), std::strerror(errno));
    return false;
}

std::string MakeBenchFolder(const std::string& hostDir)
{
    const std::string base = hostDir + "/folvane-bench";
    return MakeDir(base) ? base : std::string{};
}

// The digits needed for the highest file index, at least 6. One million files end at index 999999
// and still fit 6 digits; one more file makes it 7. The cap of 19 ends the loop before limit would
// overflow.
int FlatFolder::Width() const
{
    int width = 6;
    for (unsigned long long limit = 1000000; width < 19 && files > limit; limit *= 10)
        ++width;
    return width;
}

std::string FlatFolder::FileName(unsigned long long index) const
{
    char name[64];
    // The extensions take turns by index, so the list must not be empty. The same index gives the
    // same name each time, which lets HoldsExactly check a folder made by an earlier run.
    const std::string& extension = extensions[index % extensions.size()];
    std::snprintf(name, sizeof name, "f%0*llu%s", Width(), index, extension.c_str());
    return name;
}

std::string FlatFolder::FolderName(unsigned long long index) const
{
    char name[64];
    std::snprintf(name, sizeof name, "d%0*llu", Width(), index);
    return name;
}

bool PrepareFlatFolder(const std::string& path, const FlatFolder& folder)
{
    if (!MakeDir(path))
        return false;
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", g_programName, path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    if (!HoldsExactly(dirFd, folder)) {
        std::fprintf(stderr, "%s: making %llu files and %llu folders in %s\n", g_programName, folder.files,
                     folder.folders, path.c_str());
        ok = EmptyFolder(dirFd, path);
        for (unsigned long long i = 0; ok && i < folder.files; ++i) {
            // The folder has just been emptied and the indexes give distinct names, so O_EXCL
            // turns an unexpected existing file into a failure instead of quietly reusing it.
            const int fd = ::openat(dirFd, folder.FileName(i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ok = fd >= 0 && ::close(fd) == 0;
        }
        for (unsigned long long i = 0; ok && i < folder.folders; ++i)
            ok = ::mkdirat(dirFd, folder.FolderName(i).c_str(), 0755) == 0;
        if (!ok)
            std::fprintf(stderr, "%s: cannot fill %s: %s\n", g_programName, path.c_str(), std::strerror(errno));
        ::syncfs(dirFd);
    }
    ::close(dirFd);
    return ok;
}

// Sums the levels below the top folder, which is not counted itself: fanout 3 and depth 2 give 3 +
// 9 = 12, and depth 0 gives 0.
unsigned long long Hierarchy::Folders() const
{
    unsigned long long folders = 0;
    for (unsigned long long level = 1, n = 1; level <= depth; ++level) {
        n *= fanout;
        folders += n;
    }
    return folders;
}

std::string Hierarchy::Name() const
{
    return "tree-" + std::to_string(fanout) + "x" + std::to_string(depth);
}

std::string PrepareHierarchy(const std::string& base, const Hierarchy& hierarchy)
{
    const std::string path = base + "/" + hierarchy.Name();
    const std::string marker = path + ".complete";
    struct stat st;
    // The marker lies beside the tree, not in it, so it does not add to the entries being
    // measured. It is written only after a successful fill, so an interrupted run leaves none and
    // the next one fills again. The tree's contents are not checked, so a changed layout needs
    // another name or the marker removed.
    if (::stat(marker.c_str(), &st) == 0 && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return path;

    std::fprintf(stderr, "%s: making %llu folders with three files each in %s\n", g_programName, hierarchy.Folders(),
                 path.c_str());
    if (!MakeDir(path))
        return {};
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", g_programName, path.c_str(), std::strerror(errno));
        return {};
    }
    // Half a million folders one after the other take minutes; the subtrees share nothing.
    bool ok = FillFiles(dirFd) && (hierarchy.depth == 0 || MakeSubfolders(dirFd, hierarchy.fanout));
    std::vector<std::thread> threads;
    // One result per subtree, sized before the threads start so that it never moves under them. It
    // holds char because vector<bool> packs its elements into shared words, and threads writing
    // neighbouring ones would race.
    std::vector<char> done(hierarchy.depth == 0 ? 0 : hierarchy.fanout, 0);
    for (unsigned long long i = 0; ok && i < done.size(); ++i) {
        // One thread for each direct subfolder, so the fanout is also the thread count. The index
        // is copied because the loop goes on changing it; the rest is captured by reference, which
        // holds because the threads are joined before the function returns.
        threads.emplace_back([&, i] {
            const int subFd = ::openat(dirFd, ("d" + std::to_string(i)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            done[i] = subFd >= 0 && Fill(subFd, hierarchy, 1);
            if (subFd >= 0)
                ::close(subFd);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ok = ok && std::all_of(done.begin(), done.end(), [](char d) { return d != 0; });
    ::syncfs(dirFd);
    ::close(dirFd);
    if (!ok) {
        std::fprintf(stderr, "%s: cannot fill %s: %s\n", g_programName, path.c_str(), std::strerror(errno));
        return {};
    }
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
    return path;
}

const char* FileSystemName(const std::string& path)
{
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) != 0)
        return "unknown file system";
    // The cases are the magic numbers that statfs reports. The cast to unsigned keeps one with its
    // top bit set, such as 0x9123683E, comparable where f_type is a signed 32-bit type.
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:
        return "ext4";
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    case 0x01021994:
        return "tmpfs, in memory";
    case 0x794C7630:
        return "overlayfs";
    case 0x2FC12FC1:
        return "zfs";
    case 0x6969:
        return "nfs";
    default:
        return "other file system";
    }
}

unsigned long long FreeBytes(const std::string& path)
{
    struct statvfs fs;
    if (::statvfs(path.c_str(), &fs) != 0)
        return 0;
    // f_bavail leaves out the blocks reserved for root, and it counts in units of f_frsize, not
    // f_bsize. A failed query gives 0, which makes RoomFor skip the work.
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

bool RoomFor(const std::string& path, unsigned long long bytes, const char* what)
{
    constexpr unsigned long long kSpare = 1ULL << 30;
    constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
    const unsigned long long free = FreeBytes(path);
    // One GiB stays free beyond the request: 2 GiB of data need 3 GiB free, and the message below
    // names the figure with the spare included.
    if (free >= bytes + kSpare)
        return true;
    std::fprintf(stderr, "%s: skipping %s: it needs %.1f GiB free in %s, which has %.1f GiB\n", g_programName, what,
                 static_cast<double>(bytes + kSpare) / kGiB, path.c_str(), static_cast<double>(free) / kGiB);
    return false;
}

namespace {

// Called by nftw for each entry; any result but 0 ends the walk, so RemoveTree stops at the first
// entry it cannot remove.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path) == 0 ? 0 : -1;
}

// nftw passes no caller data to its callback, so the count has to be global. CountEntries resets
// it at the start, and two counts must not run at the same time.
long long g_nEntries = 0;
int CountOne(const char*, const struct stat*, int, struct FTW*)
{
    ++g_nEntries;
    return 0;
}

}  // namespace

bool RemoveTree(const std::string& path)
{
    struct stat st;
    // A path that does not exist counts as removed. lstat looks at a link itself, so one with a
    // missing target is still found and removed.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    // FTW_DEPTH visits a folder after its contents, so it is empty when remove reaches it.
    // FTW_PHYS keeps the walk from following links out of the tree.
    if (::nftw(path.c_str(), RemoveOne, 64, FTW_DEPTH | FTW_PHYS) == 0)
        return true;
    std::fprintf(stderr, "%s: cannot remove %s: %s\n", g_programName, path.c_str(), std::strerror(errno));
    return false;
}

long long CountEntries(const std::string& path)
{
    g_nEntries = 0;
    if (::nftw(path.c_str(), CountOne, 64, FTW_PHYS) != 0)
        return -1;
    return g_nEntries - 1;  // not the folder itself
}

bool WriteFile(const std::string& path, unsigned long long bytes)
{
    // One MiB of letters, built on the first call and reused. The i / 4096 term shifts the pattern
    // from block to block: offset 0 holds 'a' and offset 4096 holds 'v'.
    static std::vector<char> chunk;
    if (chunk.empty()) {
        chunk.resize(1 << 20);
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (unsigned long long done = 0; ok && done < bytes;) {
        const std::size_t n = static_cast<std::size_t>(std::min<unsigned long long>(bytes - done, chunk.size()));
        // A short write counts as failure and is not continued. A size of 2.5 MiB takes two full
        // chunks and one of half a MiB; a size of 0 leaves an empty file.
        ok = ::write(fd, chunk.data(), n) == static_cast<ssize_t>(n);
        done += n;
    }
    // close comes first in the condition so that it runs after a failed write too, and its own
    // result counts because some file systems report a write error only then.
    return ::close(fd) == 0 && ok;
}

ProfileFolder::ProfileFolder()
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array, not
    // a pointer to a literal.
    char profileTemplate[] = "/tmp/folvane-bench-profile-XXXXXX";
    if (const char* pszDir = ::mkdtemp(profileTemplate))
        m_path = pszDir;
    else
        std::fprintf(stderr, "%s: cannot make a profile folder: %s\n", g_programName, std::strerror(errno));
}

ProfileFolder::~ProfileFolder()
{
    // An empty path means the constructor failed and there is nothing to remove. rmdir takes only
    // empty folders, so an unexpected file left inside keeps its folder in place.
    if (m_path.empty())
        return;
    // What the frame writes there: its one settings file.
    ::unlink((m_path + "/Tenmoor/Folvane.conf").c_str());
    ::rmdir((m_path + "/Tenmoor").c_str());
    ::rmdir(m_path.c_str());
}

// ---- Timing -----------------------------------------------------------------------------------

double Now()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds become milliseconds: 12 s and 345678900 ns give 12345.6789. The
    // monotonic clock does not jump when the system time is set.
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Wall time of one command in ms, process start included, or -1 if it could not start, was killed
// by a signal or returned a status other than 0. The first argument is the program, so the list
// must not be empty.
double RunTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const double start = Now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double ms = Now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

void SyncFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// Runs one side to its end and fills sample. With a report function the child's stdout is
// collected and handed over in the sample; without one it goes to /dev/null. The arguments are
// prepared before the clock starts, so their cost is not measured.
bool TimeProcess(const Side& side, Sample& sample)
{
    std::vector<char*> argv;
    for (const std::string& arg : side.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const bool capture = static_cast<bool>(side.report);
    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC closes both pipe ends in the started program. The copy that dup2 puts on stdout
    // does not inherit the flag, so that one stays open.
    if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "%s: pipe: %s\n", g_programName, std::strerror(errno));
        return false;
    }
    const double start = Now();
    sample.startMs = start;
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::fprintf(stderr, "%s: fork: %s\n", g_programName, std::strerror(errno));
        if (capture) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        return false;
    }
    if (pid == 0) {
        // This runs in the child, so the parent's environment is untouched. putenv keeps the
        // pointer it is given, and the strings last until execvp replaces the process.
        for (const std::string& assignment : side.env)
            ::putenv(const_cast<char*>(assignment.c_str()));
        const int out = capture ? pipeFds[1] : ::open("/dev/null", O_WRONLY);
        if (out >= 0)
            ::dup2(out, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        std::fprintf(stderr, "%s: cannot start %s: %s\n", g_programName, argv[0], std::strerror(errno));
        ::_exit(127);
    }
    sample.output.clear();
    // The parent closes its own write end first, or read would never see the end of the output.
    // Reading comes before the wait because a child that fills the pipe blocks until someone
    // empties it.
    if (capture) {
        ::close(pipeFds[1]);
        char buffer[256];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0)
                sample.output.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives this child's own usage; RUSAGE_CHILDREN would add up every child so far.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    sample.wallMs = Now() - start;
    // ms starts as the wall time, and every measured field is set before side.report gets the
    // sample at the end.
    sample.ms = sample.wallMs;
    sample.peakKb = usage.ru_maxrss;
    const auto msOf = [](const struct timeval& tv) { return tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0; };
    sample.cpuMs = msOf(usage.ru_utime) + msOf(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s did not finish cleanly (status %d)\n", g_programName, argv[0], status);
        return false;
    }
    return !capture || side.report(sample);
}

// Runs each side once and throws the figures away, so that costs of a first run, such as reading
// the programs from disk, fall outside the measured pairs.
bool WarmUp(const Side& ours, const Side& reference)
{
    Sample warm;
    return TimeProcess(ours, warm) && TimeProcess(reference, warm);
}

bool RunPairs(const Side& ours, const Side& reference, unsigned long long runs, Pairs& pairs)
{
    pairs.ours.assign(runs, Sample{});
    pairs.reference.assign(runs, Sample{});
    for (unsigned long long i = 0; i < runs; ++i) {
        // The order swaps from pair to pair: ours goes first in runs 0, 2 and 4, the reference in
        // 1, 3 and 5. Neither side gains from always following the other, and both results stay
        // under the same index, as MedianRatio needs.
        const bool ok = i % 2 == 0 ? TimeProcess(ours, pairs.ours[i]) && TimeProcess(reference, pairs.reference[i])
                                   : TimeProcess(reference, pairs.reference[i]) && TimeProcess(ours, pairs.ours[i]);
        if (!ok)
            return false;
    }
    return true;
}

// ---- Figures ----------------------------------------------------------------------------------

double Median(std::vector<double> values)
{
    // The list is taken by value because it is sorted here. An even count averages the middle two,
    // so 4, 1, 3, 2 give 2.5; an empty list gives 0.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Takes the ratio within each pair before the median, so a slow spell that hits both runs of a
// pair largely cancels out. Pairs of 10/20, 30/40 and 50/50 ms give 0.75. The chosen field applies
// to ours; the divisor is the reference's ms, which must not be 0.
double MedianRatio(const Pairs& pairs, double Sample::*field)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < pairs.ours.size() && i < pairs.reference.size(); ++i)
        ratios.push_back(pairs.ours[i].*field / pairs.reference[i].ms);
    return Median(ratios);
}

long ResidentKb()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    // statm counts in pages: with 4096-byte pages, 2500 resident pages are 10000 KiB.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

Memory ReadMemory()
{
    Memory memory;
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return memory;
    char line[256];
    // Each line is tried against both patterns, so their order in the file does not matter. A
    // value that is not found keeps the default from Memory.
    while (std::fgets(line, sizeof line, status)) {
        long kb = 0;
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            memory.peakKb = kb;
        else if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            memory.residentKb = kb;
    }
    std::fclose(status);
    return memory;
}

// Writing 5 to clear_refs sets the peak resident size back to the current one. Call it before the
// work to be measured and ReadMemory after it; on false, the peak still covers the time before.
bool ResetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

// The column widths here must match those in PrintRow, and processColumn adds its column in both.
void Table::PrintHeader() const
{
    std::printf("  %-*s %10s %10s %10s", labelWidth, "", "median ms", "min ms", "max ms");
    if (processColumn)
        std::printf(" %12s", "process ms");
    std::printf(" %10s\n", "peak MiB");
}

void Table::PrintRow(const char* label, const std::vector<Sample>& samples, double Sample::*field) const
{
    std::vector<double> ms, wall;
    long peakKb = 0;
    for (const Sample& s : samples) {
        ms.push_back(s.*field);
        wall.push_back(s.wallMs);
        // The times are shown as median, minimum and maximum, but the memory column takes the
        // largest peak of the runs.
        peakKb = std::max(peakKb, s.peakKb);
    }
    // min_element and max_element would return the end of an empty list, which must not be read,
    // so a row without samples prints zeros.
    if (ms.empty())
        ms.push_back(0);
    std::printf("  %-*s %10.2f %10.2f %10.2f", labelWidth, label, Median(ms), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()));
    if (processColumn)
        std::printf(" %12.2f", Median(wall));
    std::printf(" %10.1f\n", static_cast<double>(peakKb) / 1024.0);
}

}  // namespace bench
