// Loading the folder tree: the tree pane's creation over a generated hierarchy (Folvane's
// own CBrowserView, in a splitter as the main frame makes it) until its background load has
// read every folder, against a walker of this program's own on the same folders, in the same
// run: openat and getdents64 on several threads, each entry's type from the listing and no
// status call, which is about what finding every folder costs at the least. Then a refresh
// from the root after one change against `find DIR -type d`.
//
//   tree_load [--fanout N] [--depth D] [--runs K] [--dir HOSTDIR] [--walker-threads T]
//             [--load-only]
//
// For reference it also times the same walk through CFileFinder alone, without a tree, so
// that the file system's share of the load shows (not with --load-only).
//
// The hierarchy has N subfolders in every folder down to depth D and three empty files in
// each folder (10 and 5 by default: 111,110 folders; 9 and 6 make 597,870), under
// HOSTDIR/folvane-bench (HOSTDIR is /var/tmp by default, which is on the disk where /tmp may
// be in memory). It is made once and reused. Each run is a whole process, timed from fork to
// its reaping, with its processor time (user and system, every thread) from wait4; ours also
// reports its own time from just before the pane's creation until the tree is complete:
// the creation reads the root's first level, and the rest is read on the platform's workers
// and merged as their posted messages are handled, so the child runs events until the load
// is over (IsLoading). For the refresh it times RefreshFolder(nullptr) on the complete tree.
// The runs alternate between the two sides so that drift in the machine hits both alike.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/harness/harness.h"
#include "bench/harness/window.h"
#include "fileops/FileFinder.h"
#include "platform/afx/framewnd.h"
#include "platform/afx/geometry.h"
#include "platform/afx/resources.h"
#include "platform/afx/splitter.h"
#include "platform/win32/device.h"
#include "res/resources.h"
#include "tree/BrowserView.h"

namespace {

constexpr const char kLoadChild[] = "--tree-load-child";
constexpr const char kRefreshChild[] = "--tree-refresh-child";
constexpr const char kWalkChild[] = "--tree-walk-child";
constexpr const char kWalkerChild[] = "--tree-walker-child";
constexpr const char kNewFolder[] = "bench-new";
// Far beyond any load this benchmark makes; a load that never ends fails the run.
constexpr int kLoadBoundMs = 600000;

using bench::Now;

// ---- The child that builds the tree through the system's own code -------------------------

// argv: mode rootHostFolder expectedFolders firstFolderName
// Prints "ms creationMs doneAt longestMs": the figure (the load until complete, or the
// refresh), the pane's creation alone, Now() when the figure was taken, so that the launcher
// can time the launch until then, and the longest the window went without answering during
// the load.
int RunTreeChild(bool bRefresh, const char* pszRoot, const char* pszExpected, const char* pszFirst)
{
    std::string error;
    if (!DeviceSetRoot(pszRoot, &error)) {
        std::fprintf(stderr, "tree_load: cannot open the device root: %s\n", error.c_str());
        return 4;
    }
    bench::UseOffscreenPlatform();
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
    const double creationMs = Now() - start;
    auto* pView = static_cast<CBrowserView*>(splitter.GetPane(0, 0));
    // The load's reads are merged between turns of the loop: the longest time between two
    // turns is the longest the window did not answer.
    double longestMs = Now() - start;
    double lastTurn = Now();
    QTimer wake;
    wake.start(1);
    while (pView->IsLoading() && Now() - start < kLoadBoundMs) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double now = Now();
        longestMs = std::max(longestMs, now - lastTurn);
        lastTurn = now;
    }
    wake.stop();
    if (pView->IsLoading()) {
        std::fprintf(stderr, "tree_load: the tree was still loading after %d s\n", kLoadBoundMs / 1000);
        return 3;
    }
    double ms = Now() - start;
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
    std::printf("%.3f %.3f %.3f %.3f\n", ms, creationMs, Now(), longestMs);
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
        if ((pData->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            finder.BuildPath(szChild, folder.c_str(), pData->cFileName)) {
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

// ---- The reference walker: what finding every folder costs at the least -------------------

// Folders waiting to be listed, as open descriptors, taken last in first out so that the
// open ones stay few; the walk is over when none waits and no thread is listing.
class Walker {
public:
    explicit Walker(int rootFd) { m_waiting.push_back(rootFd); }

    void Run()
    {
        static thread_local char buffer[32 * 1024];
        std::vector<int> found;
        for (;;) {
            int fd;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_waiting.empty() || m_nBusy == 0; });
                if (m_waiting.empty())
                    return;
                fd = m_waiting.back();
                m_waiting.pop_back();
                ++m_nBusy;
            }
            unsigned long long nFolders = 0;
            for (;;) {
                const long n = ::getdents64(fd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                for (long at = 0; at < n;) {
                    const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                    at += entry->d_reclen;
                    const char* name = entry->d_name;
                    if (entry->d_type != DT_DIR ||
                        (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
                        continue;
                    ++nFolders;
                    const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub >= 0)
                        found.push_back(sub);
                }
            }
            ::close(fd);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waiting.insert(m_waiting.end(), found.begin(), found.end());
            found.clear();
            m_nFolders += nFolders;
            --m_nBusy;
            m_wake.notify_all();
        }
    }

    unsigned long long Folders() const { return m_nFolders; }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<int> m_waiting;
    unsigned m_nBusy = 0;
    unsigned long long m_nFolders = 0;
};

// argv: mode hostFolder expectedFolders threads
int RunWalkerChild(const char* pszRoot, const char* pszExpected, const char* pszThreads)
{
    // Every folder waiting is an open descriptor.
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    const int rootFd = ::open(pszRoot, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        std::perror("tree_load: walker");
        return 4;
    }
    Walker walker(rootFd);
    const unsigned long nThreads = std::strtoul(pszThreads, nullptr, 10);
    std::vector<std::thread> threads;
    for (unsigned long i = 0; i < nThreads; ++i)
        threads.emplace_back([&walker] { walker.Run(); });
    for (std::thread& thread : threads)
        thread.join();
    if (walker.Folders() != std::strtoull(pszExpected, nullptr, 10)) {
        std::fprintf(stderr, "tree_load: the walker found %llu folders, expected %s\n", walker.Folders(), pszExpected);
        return 3;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMode(argc, argv, kLoadChild, 3) || bench::ChildMode(argc, argv, kRefreshChild, 3))
        return RunTreeChild(std::strcmp(argv[1], kRefreshChild) == 0, argv[2], argv[3], argv[4]);
    if (bench::ChildMode(argc, argv, kWalkChild, 2))
        return RunWalkChild(argv[2], argv[3]);
    if (bench::ChildMode(argc, argv, kWalkerChild, 3))
        return RunWalkerChild(argv[2], argv[3], argv[4]);

    bench::SetProgramName("tree_load");
    bench::Hierarchy layout{10, 5};
    unsigned long long runs = 11;
    std::string dir = "/var/tmp";
    unsigned long long walkerThreads = 8;
    bool bLoadOnly = false;
    bench::Options options("[--fanout N] [--depth D] [--runs K] [--dir HOSTDIR] [--walker-threads T] [--load-only]");
    options.Count("--fanout", layout.fanout, 1, 1000)
        .Count("--depth", layout.depth, 1, 12)
        .Count("--runs", runs, 1, 1000)
        .Text("--dir", dir)
        .Count("--walker-threads", walkerThreads, 1, 256)
        .Switch("--load-only", bLoadOnly);
    if (!options.Parse(argc, argv))
        return 2;
    if (layout.Folders() > 5000000) {
        std::fprintf(stderr, "tree_load: %llu folders is more than this benchmark makes\n", layout.Folders());
        return 2;
    }
    const std::string base = bench::MakeBenchFolder(dir);
    // A new folder left behind by an interrupted refresh run goes first, or every later
    // run would count one folder too many.
    if (!base.empty())
        ::rmdir((base + "/" + layout.Name() + "/d0/d0/" + kNewFolder).c_str());
    const std::string root = base.empty() ? base : bench::PrepareHierarchy(base, layout);
    const std::string self = bench::SelfPath();
    if (root.empty() || self.empty())
        return 1;
    const std::string expected = std::to_string(layout.Folders());

    // Ours report their own time on stdout.
    const auto ownTime = [](bench::Sample& sample) {
        sample.ms = std::strtod(sample.output.c_str(), nullptr);
        return true;
    };
    const bench::Side load{{self, kLoadChild, root, expected, "d0"}, {}, ownTime};
    const bench::Side refresh{{self, kRefreshChild, root, expected, "d0"}, {}, ownTime};
    const bench::Side walk{{self, kWalkChild, root, expected}, {}, ownTime};
    const bench::Side find{{"find", root, "-type", "d"}};
    const bench::Side walker{{self, kWalkerChild, root, expected, std::to_string(walkerThreads)}};

    const long launcherKb = bench::ResidentKb();
    bench::Pairs loads, refreshes, walks;
    if (!bench::WarmUp(load, walker) || !bench::RunPairs(load, walker, runs, loads))
        return 1;
    if (!bLoadOnly && (!bench::RunPairs(refresh, find, runs, refreshes) || !bench::RunPairs(walk, find, runs, walks)))
        return 1;

    std::printf("tree_load: %llu folders (fan-out %llu, depth %llu), three files in each, in %s (%s)\n",
                layout.Folders(), layout.fanout, layout.depth, root.c_str(), bench::FileSystemName(root));
    std::printf("%llu paired runs of each, interleaved, after one warm-up. The tree pane is a CBrowserView made from\n"
                "its class record in a one-pane splitter, as the main frame makes it, on the offscreen platform.\n\n",
                runs);
    const bench::Table table{.labelWidth = 40};
    table.PrintHeader();
    // The creation alone, the root's first level, for the share of the load it holds.
    std::vector<bench::Sample> creations = loads.ours;
    for (bench::Sample& sample : creations) {
        const char* pszSecond = std::strchr(sample.output.c_str(), ' ');
        sample.ms = pszSecond ? std::strtod(pszSecond, nullptr) : 0;
    }
    const auto cpu = [](std::vector<bench::Sample> samples) {
        for (bench::Sample& sample : samples)
            sample.ms = sample.cpuMs;
        return samples;
    };
    // From the fork until the tree was whole: what a person waits for, without the exit.
    std::vector<bench::Sample> launches = loads.ours;
    for (bench::Sample& sample : launches) {
        const char* pszThird = std::strchr(sample.output.c_str(), ' ');
        pszThird = pszThird ? std::strchr(pszThird + 1, ' ') : nullptr;
        sample.ms = pszThird ? std::strtod(pszThird, nullptr) - sample.startMs : sample.wallMs;
    }
    // The fourth figure: the longest turn of the loop during the load.
    std::vector<bench::Sample> turns = loads.ours;
    for (bench::Sample& sample : turns) {
        const char* p = sample.output.c_str();
        for (int i = 0; i < 3 && p; ++i) {
            p = std::strchr(p, ' ');
            p = p ? p + 1 : nullptr;
        }
        sample.ms = p ? std::strtod(p, nullptr) : 0;
    }
    std::printf("  (a) loading the tree\n");
    table.PrintRow("Folvane, launch until complete", launches);
    table.PrintRow("Folvane, until complete (its own time)", loads.ours);
    table.PrintRow("  of it, pane creation (first level)", creations);
    table.PrintRow("  longest the window did not answer", turns);
    table.PrintRow("Folvane, whole process", loads.ours, &bench::Sample::wallMs);
    table.PrintRow("Folvane, processor time", cpu(loads.ours));
    const std::string walkerLabel = "walker, " + std::to_string(walkerThreads) + " threads, whole process";
    table.PrintRow(walkerLabel.c_str(), loads.reference, &bench::Sample::wallMs);
    table.PrintRow("walker, processor time", cpu(loads.reference));
    if (!bLoadOnly) {
        std::printf("  (c) refresh from the root after one new folder\n");
        table.PrintRow("Folvane, RefreshFolder (its own time)", refreshes.ours);
        table.PrintRow("find DIR -type d", refreshes.reference);
        std::printf("  (r) for reference: the same walk through CFileFinder, no tree\n");
        table.PrintRow("CFileFinder walk (its own time)", walks.ours);
        table.PrintRow("find DIR -type d", walks.reference);
    }
    std::vector<double> loadLaunch;
    for (const bench::Sample& sample : launches)
        loadLaunch.push_back(sample.ms);
    const auto [least, most] = std::minmax_element(loadLaunch.begin(), loadLaunch.end());
    std::printf("\n  median of the per-run ratios:\n");
    std::printf("    loading, launch until complete / walker %.2f\n",
                bench::MedianRatio(bench::Pairs{launches, loads.reference}));
    std::printf("    loading, whole process / walker    %.2f\n", bench::MedianRatio(loads, &bench::Sample::wallMs));
    std::printf("    loading, processor time / walker's %.2f\n",
                bench::MedianRatio(bench::Pairs{cpu(loads.ours), cpu(loads.reference)}));
    std::printf("  spread of the load, launch until complete: max / min %.2f\n", *most / *least);
    if (!bLoadOnly) {
        std::printf("    refresh, RefreshFolder / find      %.2f\n", bench::MedianRatio(refreshes));
        std::printf("    reference, CFileFinder walk / find %.2f\n", bench::MedianRatio(walks));
    }
    std::printf("  (a child's peak includes the %.1f MiB it holds from this launcher at fork)\n",
                static_cast<double>(launcherKb) / 1024.0);
    return 0;
}
