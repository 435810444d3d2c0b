// Listing one large folder: Folvane's own enumeration (CFileFinder over the device, as the
// folder view fills its list) against `ls -f -l` on the same folder, in the same run.
//
//   enumerate [--entries N] [--runs K] [--dir HOSTDIR]
//
// The folder holds N empty files and N/100 empty subfolders, under HOSTDIR/folvane-bench
// (HOSTDIR is /var/tmp by default, which is on the disk where /tmp may be in memory). It is
// made once and reused while it holds the right entries. Each run is a whole process, timed
// from fork to its reaping, so that both sides pay for starting, listing and exiting; the
// runs alternate between the two sides so that drift in the machine hits both alike.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileops/FileFinder.h"
#include "platform/win32/device.h"

namespace {

constexpr const char kChildMode[] = "--enumerate-child";

// ---- The child that lists the folder through the system's own code -----------------------

// argv: kChildMode rootHostFolder folderName expectedCount
int RunEnumerateChild(const char* pszRoot, const char* pszFolder, const char* pszExpected)
{
    std::string error;
    if (!DeviceSetRoot(pszRoot, &error)) {
        std::fprintf(stderr, "enumerate: cannot open the device root: %s\n", error.c_str());
        return 4;
    }
    // The folder's name is the benchmark's own and plain ASCII, so UTF-8 to UTF-16 is a
    // widening of each byte.
    std::u16string folder = u"\\";
    for (const char* p = pszFolder; *p; ++p)
        folder += static_cast<char16_t>(static_cast<unsigned char>(*p));

    unsigned long long count = 0;
    CFileFinder finder;
    WIN32_FIND_DATAW* pData = nullptr;
    if (finder.FindFirst(&pData, folder.c_str(), nullptr)) {
        do {
            ++count;
        } while (finder.FindNext(&pData));
    }
    delete pData;

    const unsigned long long expected = std::strtoull(pszExpected, nullptr, 10);
    if (count != expected) {
        std::fprintf(stderr, "enumerate: CFileFinder found %llu entries, expected %llu (last error %lu)\n",
                     count, expected, static_cast<unsigned long>(GetLastError()));
        return 3;
    }
    return 0;
}

// ---- Options ------------------------------------------------------------------------------

struct Options {
    unsigned long long entries = 100000;
    unsigned long long runs = 11;
    std::string dir = "/var/tmp";
};

bool ParseCount(const char* text, unsigned long long min, unsigned long long& out)
{
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || text[0] == '-' || value < min)
        return false;
    out = value;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = false;
        if (arg == "--entries" && value)
            ok = ParseCount(value, 0, options.entries);
        else if (arg == "--runs" && value)
            ok = ParseCount(value, 1, options.runs);
        else if (arg == "--dir" && value)
            ok = (options.dir = value, !options.dir.empty());
        if (!ok) {
            std::fprintf(stderr, "usage: enumerate [--entries N] [--runs K] [--dir HOSTDIR]\n");
            return false;
        }
        ++i;
    }
    return true;
}

// ---- The folder ---------------------------------------------------------------------------

struct Layout {
    unsigned long long files;
    unsigned long long folders;
    int width;  // digits in a name
};

std::string EntryName(char prefix, unsigned long long index, int width, const char* suffix)
{
    char name[64];
    std::snprintf(name, sizeof name, "%c%0*llu%s", prefix, width, index, suffix);
    return name;
}

// The entry's type, asking the file system where the folder listing does not say.
unsigned char EntryType(int dirFd, const struct dirent* entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type;
    struct stat st;
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    return S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
}

bool MakeDir(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "enumerate: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// Counts what the folder holds now: files and folders of the layout's names, and the rest.
void CountEntries(int dirFd, const Layout& layout, unsigned long long& files,
                  unsigned long long& folders, unsigned long long& others)
{
    files = folders = others = 0;
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (!dir)
        return;
    while (struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const std::size_t len = std::strlen(name);
        const std::size_t width = static_cast<std::size_t>(layout.width);
        const unsigned char type = EntryType(dirFd, entry);
        const bool file = name[0] == 'f' && len == 1 + width + 4 && type == DT_REG;
        const bool folder = name[0] == 'd' && len == 1 + width && type == DT_DIR;
        (file ? files : folder ? folders : others)++;
    }
    ::closedir(dir);
}

bool EmptyFolder(int dirFd, const std::string& path)
{
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (!dir)
        return false;
    bool ok = true;
    while (struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Only this benchmark writes here, and its subfolders stay empty.
        if (::unlinkat(dirFd, name, EntryType(dirFd, entry) == DT_DIR ? AT_REMOVEDIR : 0) != 0) {
            std::fprintf(stderr, "enumerate: cannot clear %s/%s: %s\n", path.c_str(), name,
                         std::strerror(errno));
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

// Makes (or finds already made) the folder of the layout; returns its host path, or empty.
std::string PrepareFolder(const Options& options, const Layout& layout)
{
    const std::string base = options.dir + "/folvane-bench";
    const std::string path = base + "/enumerate-" + std::to_string(options.entries);
    if (!MakeDir(base) || !MakeDir(path))
        return {};
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        std::fprintf(stderr, "enumerate: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return {};
    }
    unsigned long long files, folders, others;
    CountEntries(dirFd, layout, files, folders, others);
    bool ok = true;
    if (files != layout.files || folders != layout.folders || others != 0) {
        std::fprintf(stderr, "enumerate: making %llu files and %llu folders in %s\n", layout.files,
                     layout.folders, path.c_str());
        ok = EmptyFolder(dirFd, path);
        for (unsigned long long i = 0; ok && i < layout.files; ++i) {
            const std::string name = EntryName('f', i, layout.width, ".txt");
            const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ok = fd >= 0 && ::close(fd) == 0;
        }
        for (unsigned long long i = 0; ok && i < layout.folders; ++i)
            ok = ::mkdirat(dirFd, EntryName('d', i, layout.width, "").c_str(), 0755) == 0;
        if (!ok)
            std::fprintf(stderr, "enumerate: cannot fill %s: %s\n", path.c_str(), std::strerror(errno));
        ::syncfs(dirFd);
    }
    ::close(dirFd);
    return ok ? path : std::string{};
}

const char* FileSystemName(const std::string& path)
{
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) != 0)
        return "unknown file system";
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: return "ext4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x01021994: return "tmpfs, in memory";
    case 0x794C7630: return "overlayfs";
    case 0x2FC12FC1: return "zfs";
    case 0x6969: return "nfs";
    default: return "other file system";
    }
}

// ---- Timing -------------------------------------------------------------------------------

struct Sample {
    double ms = 0;
    long peakKb = 0;  // the child's own peak resident set
};

double Now()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Runs argv[0] (searched in PATH) with stdout to /dev/null; false if it could not start or
// did not exit 0.
bool TimeProcess(const std::vector<std::string>& args, Sample& sample)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const double start = Now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::fprintf(stderr, "enumerate: fork: %s\n", std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        std::fprintf(stderr, "enumerate: cannot start %s: %s\n", argv[0], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives this child's own usage; RUSAGE_CHILDREN would add up every child so far.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    sample.ms = Now() - start;
    sample.peakKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "enumerate: %s did not finish cleanly (status %d)\n", argv[0], status);
        return false;
    }
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintRow(const char* label, const std::vector<Sample>& samples)
{
    std::vector<double> ms;
    long peakKb = 0;
    for (const Sample& s : samples) {
        ms.push_back(s.ms);
        peakKb = std::max(peakKb, s.peakKb);
    }
    std::printf("  %-24s %10.2f %10.2f %10.2f %10.1f\n", label, Median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                static_cast<double>(peakKb) / 1024.0);
}

// This process's resident size now, in KiB. A child's peak starts from it, since at fork
// the child holds every page its parent had.
long ResidentKb()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

std::string SelfPath()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = 0;
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kChildMode) == 0)
        return RunEnumerateChild(argv[2], argv[3], argv[4]);

    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;

    Layout layout{options.entries, options.entries / 100, 6};
    while (layout.width < 19 && options.entries > 0) {
        unsigned long long limit = 1;
        for (int i = 0; i < layout.width; ++i)
            limit *= 10;
        if (options.entries <= limit)
            break;
        ++layout.width;
    }
    const std::string folder = PrepareFolder(options, layout);
    const std::string self = SelfPath();
    if (folder.empty() || self.empty())
        return 1;
    const std::string parent = folder.substr(0, folder.rfind('/'));
    const std::string name = folder.substr(folder.rfind('/') + 1);
    const std::string expected = std::to_string(layout.files + layout.folders);

    const std::vector<std::string> ours = {self, kChildMode, parent, name, expected};
    const std::vector<std::string> reference = {"ls", "-f", "-l", folder};

    const long launcherKb = ResidentKb();
    Sample warm;
    if (!TimeProcess(ours, warm) || !TimeProcess(reference, warm))
        return 1;
    std::vector<Sample> oursSamples(options.runs), referenceSamples(options.runs);
    std::vector<double> ratios;
    for (unsigned long long i = 0; i < options.runs; ++i) {
        // Alternate which side goes first, so that neither always follows the other.
        const bool oursFirst = i % 2 == 0;
        bool ok = oursFirst ? TimeProcess(ours, oursSamples[i]) && TimeProcess(reference, referenceSamples[i])
                            : TimeProcess(reference, referenceSamples[i]) && TimeProcess(ours, oursSamples[i]);
        if (!ok)
            return 1;
        ratios.push_back(oursSamples[i].ms / referenceSamples[i].ms);
    }

    std::printf("enumerate: %llu files and %llu folders in %s (%s)\n", layout.files, layout.folders,
                folder.c_str(), FileSystemName(folder));
    std::printf("%llu runs of each, interleaved, after one warm-up; wall clock of the whole process\n\n",
                options.runs);
    std::printf("  %-24s %10s %10s %10s %10s\n", "", "median ms", "min ms", "max ms", "peak MiB");
    PrintRow("Folvane (CFileFinder)", oursSamples);
    PrintRow("ls -f -l", referenceSamples);
    std::printf("\n  Folvane / ls, median of the per-run ratios: %.2f\n", Median(ratios));
    std::printf("  (a child's peak includes the %.1f MiB it holds from this launcher at fork)\n",
                static_cast<double>(launcherKb) / 1024.0);
    return 0;
}
