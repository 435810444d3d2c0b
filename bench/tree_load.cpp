// Loading the folder tree: the tree pane's creation over a generated hierarchy (Folvane's
// own CBrowserView, in a splitter as the main frame makes it) until its background load has
// read every folder, against `find DIR -type d` on the same folders, in the same run; then
// a refresh from the root after one change against `find` again.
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
// reports its own time from just before the pane's creation until the tree is complete:
// the creation reads the root's first level, and the rest is read on the platform's workers
// and merged as their posted messages are handled, so the child runs events until the load
// is over (IsLoading). For the refresh it times RefreshFolder(nullptr) on the complete tree.
// The runs alternate between the two sides so that drift in the machine hits both alike.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
constexpr const char kNewFolder[] = "bench-new";
// Far beyond any load this benchmark makes; a load that never ends fails the run.
constexpr int kLoadBoundMs = 600000;

using bench::Now;

// ---- The child that builds the tree through the system's own code -------------------------

// argv: mode rootHostFolder expectedFolders firstFolderName
// Prints "ms creationMs": the figure (the load until complete, or the refresh), and the
// pane's creation alone.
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
    if (!bench::WaitFor([pView] { return !pView->IsLoading(); }, kLoadBoundMs)) {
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
    std::printf("%.3f %.3f\n", ms, creationMs);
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

}  // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMode(argc, argv, kLoadChild, 3) || bench::ChildMode(argc, argv, kRefreshChild, 3))
        return RunTreeChild(std::strcmp(argv[1], kRefreshChild) == 0, argv[2], argv[3], argv[4]);
    if (bench::ChildMode(argc, argv, kWalkChild, 2))
        return RunWalkChild(argv[2], argv[3]);

    bench::SetProgramName("tree_load");
    bench::Hierarchy layout{10, 5};
    unsigned long long runs = 11;
    std::string dir = "/var/tmp";
    bench::Options options("[--fanout N] [--depth D] [--runs K] [--dir HOSTDIR]");
    options.Count("--fanout", layout.fanout, 1, 1000)
        .Count("--depth", layout.depth, 1, 12)
        .Count("--runs", runs, 1, 1000)
        .Text("--dir", dir);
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

    const long launcherKb = bench::ResidentKb();
    bench::Pairs loads, refreshes, walks;
    if (!bench::WarmUp(load, find) || !bench::RunPairs(load, find, runs, loads) ||
        !bench::RunPairs(refresh, find, runs, refreshes) || !bench::RunPairs(walk, find, runs, walks))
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
    std::printf("  (a) loading the tree\n");
    table.PrintRow("Folvane, until complete (its own time)", loads.ours);
    table.PrintRow("  of it, pane creation (first level)", creations);
    table.PrintRow("Folvane, whole process", loads.ours, &bench::Sample::wallMs);
    table.PrintRow("find DIR -type d", loads.reference);
    std::printf("  (c) refresh from the root after one new folder\n");
    table.PrintRow("Folvane, RefreshFolder (its own time)", refreshes.ours);
    table.PrintRow("find DIR -type d", refreshes.reference);
    std::printf("  (r) for reference: the same walk through CFileFinder, no tree\n");
    table.PrintRow("CFileFinder walk (its own time)", walks.ours);
    table.PrintRow("find DIR -type d", walks.reference);
    std::printf("\n  median of the per-run ratios against find:\n");
    std::printf("    loading, until complete / find     %.2f\n", bench::MedianRatio(loads));
    std::printf("    loading, whole process / find      %.2f\n", bench::MedianRatio(loads, &bench::Sample::wallMs));
    std::printf("    refresh, RefreshFolder / find      %.2f\n", bench::MedianRatio(refreshes));
    std::printf("    reference, CFileFinder walk / find %.2f\n", bench::MedianRatio(walks));
    std::printf("  (a child's peak includes the %.1f MiB it holds from this launcher at fork)\n",
                static_cast<double>(launcherKb) / 1024.0);
    return 0;
}
