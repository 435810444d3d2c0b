// Loading the folder tree: the tree pane's creation over a generated hierarchy (Folvane's
// own CBrowserView, in a splitter as the main frame makes it) against `find DIR -type d`
// on the same folders, in the same run; then a refresh from the root after one change
// against `find` again.
//
//   tree_load [--fanout N] [--depth D] [--runs K] [--dir HOSTDIR]
//
// For reference it also times the same walk through CFileFinder alone, without a tree, so
// that the file system's share of the load shows.
//
// The hierarchy has N subfolders in every folder down to depth D and three empty files in
// each folder (10 and 5 by default: 111,110 folders), under HOSTDIR/folvane-bench (HOSTDIR
// is /var/tmp by default, which is on the disk where /tmp may be in memory). It is made
// once and reused. Each run is a whole process, timed from fork to its reaping; ours also
// reports its own time from just before the pane's creation until the tree is complete
// (or, for the refresh, around RefreshFolder(nullptr)). The runs alternate between the two
// sides so that drift in the machine hits both alike.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileops/FileFinder.h"
#include "platform/afx/afx.h"
#include "platform/win32/device.h"
#include "res/resources.h"
#include "tree/BrowserView.h"

namespace {

constexpr const char kLoadChild[] = "--tree-load-child";
constexpr const char kRefreshChild[] = "--tree-refresh-child";
constexpr const char kWalkChild[] = "--tree-walk-child";
constexpr const char kNewFolder[] = "bench-new";

double Now()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// ---- The child that builds the tree through the system's own code -------------------------

// argv: mode rootHostFolder expectedFolders firstFolderName
int RunTreeChild(bool bRefresh, const char* pszRoot, const char* pszExpected, const char* pszFirst)
{
    std::string error;
    if (!DeviceSetRoot(pszRoot, &error)) {
        std::fprintf(stderr, "tree_load: cannot open the device root: %s\n", error.c_str());
        return 4;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Where Qt would put it anyway, without its warning on every run.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = "/tmp/runtime-" + std::to_string(::getuid());
        if (::mkdir(runtime.c_str(), 0700) == 0 || errno == EEXIST)
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    int argc = 1;
    char arg0[] = "tree_load";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    AfxSetResources(&g_folvaneResources);

    // A window with a one-pane splitter, and the pane from its class record, as the main
    // frame makes its tree pane.
    CWnd parent;
    if (!parent.Create(nullptr, u"tree_load", 0, CRect(0, 0, 640, 480), nullptr, 0))
        return 5;
    CSplitterWnd splitter;
    if (!splitter.CreateStatic(&parent, 1, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return 5;
    CCreateContext context;

    const double start = Now();
    if (!splitter.CreateView(0, 0, RUNTIME_CLASS(CBrowserView), CSize(200, 0), &context))
        return 5;
    double ms = Now() - start;
    auto* pView = static_cast<CBrowserView*>(splitter.GetPane(0, 0));
    unsigned long long expected = std::strtoull(pszExpected, nullptr, 10);

    if (bRefresh) {
        // One change: a new folder at depth 3.
        const std::string folder = std::string(pszRoot) + "/" + pszFirst + "/" + pszFirst + "/" + kNewFolder;
        if (::mkdir(folder.c_str(), 0755) != 0) {
            std::fprintf(stderr, "tree_load: cannot make %s: %s\n", folder.c_str(), std::strerror(errno));
            return 4;
        }
        const double refreshStart = Now();
        pView->RefreshFolder(nullptr);
        ms = Now() - refreshStart;
        ::rmdir(folder.c_str());
        ++expected;
    }

    // The root item and one item per folder.
    const unsigned long long count = pView->GetTreeCtrl().GetCount();
    if (count != expected + 1) {
        std::fprintf(stderr, "tree_load: the tree holds %llu items, expected %llu\n", count, expected + 1);
        return 3;
    }
    std::printf("%.3f\n", ms);
    std::fflush(stdout);
    // Taking 111,000 items down is no part of loading them; the process just ends.
    ::_exit(0);
}

// The same walk through CFileFinder without a tree: the file system's share of the load.
unsigned long long WalkFolder(const std::u16string& folder)
{
    unsigned long long count = 0;
    CFileFinder finder;
    WIN32_FIND_DATAW* pData = nullptr;
    WCHAR szChild[MAX_PATH];
    for (BOOL bFound = finder.FindFirst(&pData, folder.c_str()); bFound; bFound = finder.FindNext(&pData)) {
        if ((pData->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && finder.BuildPath(szChild, folder.c_str(), pData->cFileName)) {
            ++count;
            count += WalkFolder(szChild);
        }
    }
    delete pData;
    return count;
}

int RunWalkChild(const char* pszRoot, const char* pszExpected)
{
    std::string error;
    if (!DeviceSetRoot(pszRoot, &error)) {
        std::fprintf(stderr, "tree_load: cannot open the device root: %s\n", error.c_str());
        return 4;
    }
    const double start = Now();
    const unsigned long long count = WalkFolder(u"\\");
    const double ms = Now() - start;
    const unsigned long long expected = std::strtoull(pszExpected, nullptr, 10);
    if (count != expected) {
        std::fprintf(stderr, "tree_load: CFileFinder found %llu folders, expected %llu\n", count, expected);
        return 3;
    }
    std::printf("%.3f\n", ms);
    std::fflush(stdout);
    ::_exit(0);
}

// ---- Options ------------------------------------------------------------------------------

struct Options {
    unsigned long long fanout = 10;
    unsigned long long depth = 5;
    unsigned long long runs = 11;
    std::string dir = "/var/tmp";
};

bool ParseCount(const char* text, unsigned long long min, unsigned long long max, unsigned long long& out)
{
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || text[0] == '-' || value < min || value > max)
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
        if (arg == "--fanout" && value)
            ok = ParseCount(value, 1, 1000, options.fanout);
        else if (arg == "--depth" && value)
            ok = ParseCount(value, 1, 12, options.depth);
        else if (arg == "--runs" && value)
            ok = ParseCount(value, 1, 1000, options.runs);
        else if (arg == "--dir" && value)
            ok = (options.dir = value, !options.dir.empty());
        if (!ok) {
            std::fprintf(stderr, "usage: tree_load [--fanout N] [--depth D] [--runs K] [--dir HOSTDIR]\n");
            return false;
        }
        ++i;
    }
    return true;
}

// ---- The hierarchy ------------------------------------------------------------------------

struct Layout {
    unsigned long long fanout;
    unsigned long long depth;
    unsigned long long folders;  // below the top
};

bool MakeDir(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "tree_load: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// Fills one folder: three files, then its subfolders, each filled the same way.
bool Fill(int dirFd, const Layout& layout, unsigned long long level)
{
    for (int i = 0; i < 3; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::close(fd) != 0)
            return false;
    }
    if (level == layout.depth)
        return true;
    for (unsigned long long i = 0; i < layout.fanout; ++i) {
        const std::string name = "d" + std::to_string(i);
        if (::mkdirat(dirFd, name.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        const int subFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (subFd < 0)
            return false;
        const bool ok = Fill(subFd, layout, level + 1);
        ::close(subFd);
        if (!ok)
            return false;
    }
    return true;
}

// Makes (or finds already made) the hierarchy; returns its host path, or empty. A marker
// beside it says that a making ran to its end.
std::string PrepareHierarchy(const Options& options, const Layout& layout)
{
    const std::string base = options.dir + "/folvane-bench";
    const std::string name = "tree-" + std::to_string(layout.fanout) + "x" + std::to_string(layout.depth);
    const std::string path = base + "/" + name;
    const std::string marker = base + "/" + name + ".complete";
    if (!MakeDir(base))
        return {};
    struct stat st;
    if (::stat(marker.c_str(), &st) == 0 && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return path;

    std::fprintf(stderr, "tree_load: making %llu folders with three files each in %s\n", layout.folders, path.c_str());
    if (!MakeDir(path))
        return {};
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        std::fprintf(stderr, "tree_load: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return {};
    }
    // A new folder left behind by an interrupted refresh run goes first.
    const std::string stray = path + "/d0/d0/" + kNewFolder;
    ::rmdir(stray.c_str());
    const bool ok = Fill(dirFd, layout, 0);
    ::syncfs(dirFd);
    ::close(dirFd);
    if (!ok) {
        std::fprintf(stderr, "tree_load: cannot fill %s: %s\n", path.c_str(), std::strerror(errno));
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
    double ms = 0;       // the whole process
    double innerMs = 0;  // what our child reports of itself
    long peakKb = 0;     // the child's own peak resident set
};

// Runs argv[0] (searched in PATH); with bReport its standard output is the inner time,
// otherwise it goes to /dev/null. False if it could not start or did not exit 0.
bool TimeProcess(const std::vector<std::string>& args, bool bReport, Sample& sample)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (bReport && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "tree_load: pipe: %s\n", std::strerror(errno));
        return false;
    }
    const double start = Now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::fprintf(stderr, "tree_load: fork: %s\n", std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        const int out = bReport ? pipeFds[1] : ::open("/dev/null", O_WRONLY);
        if (out >= 0)
            ::dup2(out, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        std::fprintf(stderr, "tree_load: cannot start %s: %s\n", argv[0], std::strerror(errno));
        ::_exit(127);
    }
    std::string report;
    if (bReport) {
        ::close(pipeFds[1]);
        char buf[256];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0)
                report.append(buf, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives this child's own usage; RUSAGE_CHILDREN would add up every child so far.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    sample.ms = Now() - start;
    sample.peakKb = usage.ru_maxrss;
    sample.innerMs = bReport ? std::strtod(report.c_str(), nullptr) : sample.ms;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "tree_load: %s did not finish cleanly (status %d)\n", argv[0], status);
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

void PrintRow(const char* label, const std::vector<Sample>& samples, bool bInner)
{
    std::vector<double> ms;
    long peakKb = 0;
    for (const Sample& s : samples) {
        ms.push_back(bInner ? s.innerMs : s.ms);
        peakKb = std::max(peakKb, s.peakKb);
    }
    std::printf("  %-40s %10.2f %10.2f %10.2f %10.1f\n", label, Median(ms), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()), static_cast<double>(peakKb) / 1024.0);
}

double MedianRatio(const std::vector<Sample>& ours, const std::vector<Sample>& reference, bool bInner)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i)
        ratios.push_back((bInner ? ours[i].innerMs : ours[i].ms) / reference[i].ms);
    return Median(ratios);
}

// Paired runs, interleaved: which side goes first alternates.
bool RunPairs(const std::vector<std::string>& ours, const std::vector<std::string>& reference, unsigned long long runs,
              std::vector<Sample>& oursSamples, std::vector<Sample>& referenceSamples)
{
    oursSamples.assign(runs, Sample{});
    referenceSamples.assign(runs, Sample{});
    for (unsigned long long i = 0; i < runs; ++i) {
        const bool oursFirst = i % 2 == 0;
        const bool ok = oursFirst ? TimeProcess(ours, true, oursSamples[i]) && TimeProcess(reference, false, referenceSamples[i])
                                  : TimeProcess(reference, false, referenceSamples[i]) && TimeProcess(ours, true, oursSamples[i]);
        if (!ok)
            return false;
    }
    return true;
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
    if (argc == 5 && (std::strcmp(argv[1], kLoadChild) == 0 || std::strcmp(argv[1], kRefreshChild) == 0))
        return RunTreeChild(std::strcmp(argv[1], kRefreshChild) == 0, argv[2], argv[3], argv[4]);
    if (argc == 4 && std::strcmp(argv[1], kWalkChild) == 0)
        return RunWalkChild(argv[2], argv[3]);

    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    Layout layout{options.fanout, options.depth, 0};
    for (unsigned long long level = 1, n = 1; level <= layout.depth; ++level) {
        n *= layout.fanout;
        layout.folders += n;
    }
    if (layout.folders > 5000000) {
        std::fprintf(stderr, "tree_load: %llu folders is more than this benchmark makes\n", layout.folders);
        return 2;
    }
    const std::string root = PrepareHierarchy(options, layout);
    const std::string self = SelfPath();
    if (root.empty() || self.empty())
        return 1;
    const std::string expected = std::to_string(layout.folders);

    const std::vector<std::string> load = {self, kLoadChild, root, expected, "d0"};
    const std::vector<std::string> refresh = {self, kRefreshChild, root, expected, "d0"};
    const std::vector<std::string> find = {"find", root, "-type", "d"};
    const std::vector<std::string> walk = {self, kWalkChild, root, expected};

    const long launcherKb = ResidentKb();
    Sample warm;
    if (!TimeProcess(load, true, warm) || !TimeProcess(find, false, warm))
        return 1;
    std::vector<Sample> loadSamples, findSamples, refreshSamples, findSamples2, walkSamples, findSamples3;
    if (!RunPairs(load, find, options.runs, loadSamples, findSamples) ||
        !RunPairs(refresh, find, options.runs, refreshSamples, findSamples2) ||
        !RunPairs(walk, find, options.runs, walkSamples, findSamples3))
        return 1;

    std::printf("tree_load: %llu folders (fan-out %llu, depth %llu), three files in each, in %s (%s)\n", layout.folders,
                layout.fanout, layout.depth, root.c_str(), FileSystemName(root));
    std::printf("%llu paired runs of each, interleaved, after one warm-up. The tree pane is a CBrowserView made from\n"
                "its class record in a one-pane splitter, as the main frame makes it, on the offscreen platform.\n\n",
                options.runs);
    std::printf("  %-40s %10s %10s %10s %10s\n", "", "median ms", "min ms", "max ms", "peak MiB");
    std::printf("  (a) loading the tree\n");
    PrintRow("Folvane, pane creation (its own time)", loadSamples, true);
    PrintRow("Folvane, whole process", loadSamples, false);
    PrintRow("find DIR -type d", findSamples, false);
    std::printf("  (c) refresh from the root after one new folder\n");
    PrintRow("Folvane, RefreshFolder (its own time)", refreshSamples, true);
    PrintRow("find DIR -type d", findSamples2, false);
    std::printf("  (r) for reference: the same walk through CFileFinder, no tree\n");
    PrintRow("CFileFinder walk (its own time)", walkSamples, true);
    PrintRow("find DIR -type d", findSamples3, false);
    std::printf("\n  median of the per-run ratios against find:\n");
    std::printf("    loading, pane creation / find    %.2f\n", MedianRatio(loadSamples, findSamples, true));
    std::printf("    loading, whole process / find    %.2f\n", MedianRatio(loadSamples, findSamples, false));
    std::printf("    refresh, RefreshFolder / find    %.2f\n", MedianRatio(refreshSamples, findSamples2, true));
    std::printf("    reference, CFileFinder walk / find %.2f\n", MedianRatio(walkSamples, findSamples3, true));
    std::printf("  (a child's peak includes the %.1f MiB it holds from this launcher at fork)\n",
                static_cast<double>(launcherKb) / 1024.0);
    return 0;
}
