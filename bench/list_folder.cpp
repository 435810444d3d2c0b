// Listing one large folder in the list pane: the real frame's CFolderView refilling from a
// folder of many files (FillList until every row is in, sorted, folders first, and
// painted) against `ls -l` on the same folder, in the same run. The child also reports
// when the first rows were painted, and the longest the window went without answering.
//
//   list_folder [--entries N] [--runs K] [--dir HOSTDIR] [--call-delay-us U] [--style S] [--refresh]
//
// The device root is HOSTDIR/folvane-bench/list-N; it holds one folder, "entries", with N
// empty files (under eight extensions, so that the type lookups are those of a real
// folder) and N/100 empty subfolders. It is made once and reused while it holds the right
// entries. Each of our runs is a fresh process (this program executed again) that starts
// the whole frame through theApp.StartUp, on the offscreen platform with a profile of its
// own, then times the refill inside itself and reports that time and its memory. Each
// `ls -l` run is a whole process, timed from fork to its reaping. The two sides alternate.
//
// Memory is read from the child's own /proc/self/status (bench::ReadMemory): VmHWM is the
// peak of its own address space, made at exec, whereas getrusage's maxrss would keep the
// launcher's resident set from the fork. The child reports the program's peak over its whole life
// up to the end of the listing, and the growth of the listing alone: the high-water mark
// is reset to the resident set just before FillList, and the peak after it less that
// resident set is what the listing added.
//
// --call-delay-us makes the folder behave as one on a slow mount: the device sleeps U
// microseconds in each call it makes of the file system for one entry (a fault setting of
// the benchmarks), as a share on a LAN answers a call in about 2 ms (U = 2000).
//
// --style lists in another view: S is the list pane's stored "Style" (256 large icons, 258
// small icons, 259 list; the default is the details view). The children's pictures of
// pictures go to a cache folder of their own in the profile's folder.
//
// --refresh then also times F5 after a file is made in the folder, with the folder started
// as the root: until the new row is painted, and the longest turn of the loop meanwhile.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/BrowserApp.h"
#include "app/MainFrame.h"
#include "bench/harness/harness.h"
#include "bench/harness/paint_watch.h"
#include "bench/harness/window.h"
#include "list/FolderView.h"
#include "platform/afx/icon_theme.h"
#include "platform/win32/device.h"
#include "platform/win32/faults.h"
#include "res/resource.h"

namespace {

constexpr const char kChildMode[] = "--list-child";
constexpr const char kRefreshChild[] = "--refresh-child";
constexpr const char kFolderName[] = "entries";

using bench::Now;
using bench::ReadMemory;

// ---- The child that lists the folder in the real list pane --------------------------------

// argv: kChildMode rootHostFolder expectedRows callDelayUs
// Prints "ms peakKb rows baseKb listingPeakKb firstMs longestMs" on stdout: peakKb is the program's peak up to
// the end of the listing, baseKb the resident set just before the fill, listingPeakKb the
// peak during the fill (0 when the mark could not be reset).

int RunListChild(int argc, char** argv)
{
    const char* pszRoot = argv[2];
    const long long expected = std::strtoll(argv[3], nullptr, 10);
    const int nCallDelayUs = static_cast<int>(std::strtol(argv[4], nullptr, 10));

    std::string error;
    if (!DeviceSetRoot(pszRoot, &error)) {
        std::fprintf(stderr, "list_folder: cannot open the device root: %s\n", error.c_str());
        return 4;
    }
    bench::UseOffscreenPlatform();
    QApplication app(argc, argv);
    // The type icons from the icon theme, as the program finds it.
    AfxUseDesktopIconTheme();
    if (!theApp.StartUp()) {
        std::fprintf(stderr, "list_folder: the main window did not start\n");
        return 4;
    }
    CMainFrame* pFrame = static_cast<CMainFrame*>(theApp.m_pMainWnd);
    CFolderView* pView = pFrame->m_pFolderView;
    if (!pView) {
        std::fprintf(stderr, "list_folder: no list pane\n");
        return 4;
    }
    // Let the window settle with the root listed, as a person would see it before choosing.
    QApplication::processEvents();

    // The first paint that shows rows, and the paint once all are in.
    bench::PaintWatch firstRows(pView, [pView] { return pView->GetListCtrl().GetItemCount() > 0; });
    bench::PaintWatch watch(pView, [pView] { return !pView->IsFilling(); });

    std::u16string folder = u"\\";
    for (const char* p = kFolderName; *p; ++p)
        folder += static_cast<char16_t>(*p);

    // Only the folder timed is slow: the root listed at the start is not.
    DeviceFaultSettings().nListingCallDelayUs = nCallDelayUs;
    const bench::Memory before = ReadMemory();
    const bool bReset = bench::ResetPeak();
    const double start = Now();
    pView->FillList(folder.c_str());
    // The fill comes in slices between which the loop runs: the longest time between two
    // turns of the loop is the longest the window did not answer.
    double firstMs = -1;
    double longestMs = Now() - start;
    double lastTurn = Now();
    QTimer wake;
    wake.start(1);
    while (!watch.m_bPainted && Now() - start < 600000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double now = Now();
        longestMs = std::max(longestMs, now - lastTurn);
        lastTurn = now;
        if (firstMs < 0 && firstRows.m_bPainted)
            firstMs = now - start;
    }
    const double ms = Now() - start;

    const bench::Memory after = ReadMemory();
    const int rows = pView->GetListCtrl().GetItemCount();
    if (!watch.m_bPainted) {
        std::fprintf(stderr, "list_folder: the rows were never painted\n");
        return 3;
    }
    if (rows != expected) {
        std::fprintf(stderr, "list_folder: %d rows, expected %lld\n", rows, expected);
        return 3;
    }
    std::printf("%.3f %ld %d %ld %ld %.3f %.3f\n", ms, std::max(before.peakKb, after.peakKb), rows, before.residentKb,
                bReset ? after.peakKb : 0L, firstMs, longestMs);
    std::fflush(stdout);
    // The measurement is taken; tearing 100,000 rows down is not part of it.
    ::_exit(0);
}

// ---- The child that presses F5 on the folder as the root, after a change -----------------------

// argv: kRefreshChild folderHostPath
// Starts the frame with the folder as its root, waits until the tree is whole and the list
// filled, makes a file in the folder as another program would, and routes F5. Prints
// "ms longestMs": until the list is filled again and painted, and the longest turn of the
// event loop meanwhile.
int RunRefreshChild(char** argv)
{
    const std::string folder = argv[2];
    bench::StartedFrame frame;
    if (!frame.Start(folder) || !frame.WaitUntilWhole(600000))
        return 4;
    CFolderView* pView = frame.List();
    if (!bench::WaitFor([pView] { return !pView->IsFilling(); }, 600000))
        return 4;
    const std::string made = folder + "/bench-refresh.txt";
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return 4;
    ::close(fd);
    const int nBefore = pView->GetListCtrl().GetItemCount();
    bench::PaintWatch watch(
        pView, [pView, nBefore] { return !pView->IsFilling() && pView->GetListCtrl().GetItemCount() == nBefore + 1; });
    const double start = Now();
    frame.Frame()->RouteCommand(ID_VIEW_REFRESH, CN_COMMAND, nullptr, nullptr);
    double longestMs = Now() - start;
    double lastTurn = Now();
    QTimer wake;
    wake.start(1);
    while (!watch.m_bPainted && Now() - start < 600000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double now = Now();
        longestMs = std::max(longestMs, now - lastTurn);
        lastTurn = now;
    }
    const double ms = Now() - start;
    ::unlink(made.c_str());
    if (!watch.m_bPainted) {
        std::fprintf(stderr, "list_folder: the new row was never painted\n");
        return 3;
    }
    std::printf("%.3f %.3f\n", ms, longestMs);
    std::fflush(stdout);
    ::_exit(0);
}

// ---- The child's report ---------------------------------------------------------------------

struct Report {
    double ms = 0;
    long peakKb = 0;
    int rows = 0;
    long baseKb = 0;
    long listingPeakKb = 0;
    double firstMs = 0;    // until the first rows were painted
    double longestMs = 0;  // the longest the loop did not turn while the rows came
};

bool ParseReport(const std::string& output, Report& report)
{
    return std::sscanf(output.c_str(), "%lf %ld %d %ld %ld %lf %lf", &report.ms, &report.peakKb, &report.rows,
                       &report.baseKb, &report.listingPeakKb, &report.firstMs, &report.longestMs) == 7;
}

// Our side: the child's own figures replace the outside ones.
bool ReadOurs(bench::Sample& sample)
{
    Report report;
    if (!ParseReport(sample.output, report)) {
        std::fprintf(stderr, "list_folder: the child reported nothing readable\n");
        return false;
    }
    sample.ms = report.ms;
    sample.peakKb = report.peakKb;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMode(argc, argv, kChildMode, 3))
        return RunListChild(argc, argv);
    if (bench::ChildMode(argc, argv, kRefreshChild, 1))
        return RunRefreshChild(argv);

    bench::SetProgramName("list_folder");
    unsigned long long entries = 100000;
    unsigned long long runs = 11;
    unsigned long long callDelayUs = 0;
    unsigned long long style = 0;
    std::string dir = "/var/tmp";
    bool bRefresh = false;
    bench::Options options("[--entries N] [--runs K] [--dir HOSTDIR] [--call-delay-us U] [--style S] [--refresh]");
    options.Switch("--refresh", bRefresh)
        .Count("--entries", entries, 1)
        .Count("--runs", runs, 1)
        .Text("--dir", dir)
        .Count("--call-delay-us", callDelayUs, 0, 1000000)
        .Count("--style", style, 0, 0xFFFF);
    if (!options.Parse(argc, argv))
        return 2;

    // Eight extensions, so that the type lookups are those of a real folder.
    const bench::FlatFolder layout{.files = entries,
                                   .folders = entries / 100,
                                   .extensions = {".txt", ".c", ".h", ".png", ".jpg", ".pdf", ".html", ".zip"}};
    const std::string base = bench::MakeBenchFolder(dir);
    const std::string root = base + "/list-" + std::to_string(entries);
    const std::string folder = root + "/" + kFolderName;
    if (base.empty() || !bench::MakeDir(root) || !bench::PrepareFlatFolder(folder, layout))
        return 1;
    const std::string self = bench::SelfPath();
    if (self.empty())
        return 1;

    // The children keep their settings in a profile of their own, never the user's.
    const bench::ProfileFolder profile;
    if (profile.Path().empty())
        return 1;
    if (style > 0) {
        const std::string company = profile.Path() + "/Tenmoor";
        std::FILE* pConf = bench::MakeDir(company) ? std::fopen((company + "/Folvane.conf").c_str(), "w") : nullptr;
        if (!pConf)
            return 1;
        std::fprintf(pConf, "[FolderView]\nStyle=%llu\n", style);
        std::fclose(pConf);
    }
    const std::string expected = std::to_string(layout.files + layout.folders);
    const bench::Side ours{{self, kChildMode, root, expected, std::to_string(callDelayUs)},
                           {"QT_QPA_PLATFORM=offscreen", profile.Env(), "XDG_CACHE_HOME=" + profile.Path() + "/cache"},
                           ReadOurs};
    const bench::Side reference{{"ls", "-l", folder}};

    bench::Pairs pairs;
    if (!bench::WarmUp(ours, reference) || !bench::RunPairs(ours, reference, runs, pairs))
        return 1;

    std::printf("list_folder: %llu files and %llu folders in %s (%s)\n", layout.files, layout.folders, folder.c_str(),
                bench::FileSystemName(folder));
    std::printf("%llu runs of each, interleaved, after one warm-up\n", runs);
    if (style > 0)
        std::printf("Folvane lists in the view of the stored style %llu\n", style);
    if (callDelayUs > 0)
        std::printf("Folvane's device sleeps %llu us in each call it makes for one entry (a slow mount); ls does not\n",
                    callDelayUs);
    std::printf("Folvane: FillList until sorted and painted, inside a started frame; ls: the whole process\n\n");
    const bench::Table table{.labelWidth = 30, .processColumn = true};
    table.PrintHeader();
    table.PrintRow("Folvane (CFolderView::FillList)", pairs.ours);
    table.PrintRow("ls -l", pairs.reference);
    std::printf("\n  Folvane / ls, median of the per-run ratios: %.2f (target <= 1.0)\n", bench::MedianRatio(pairs));
    std::vector<Report> reports(pairs.ours.size());
    for (std::size_t i = 0; i < reports.size(); ++i)
        ParseReport(pairs.ours[i].output, reports[i]);
    auto largest = [&](long Report::*field) {
        long kb = 0;
        for (const Report& report : reports)
            kb = std::max(kb, report.*field);
        return static_cast<double>(kb) / 1024.0;
    };
    bool bGrowthKnown = true;
    std::vector<double> growth;
    for (const Report& report : reports) {
        bGrowthKnown = bGrowthKnown && report.listingPeakKb > 0;
        growth.push_back(static_cast<double>(report.listingPeakKb - report.baseKb) / 1024.0);
    }
    std::printf("  Folvane peak memory: %.1f MiB (target <= 80), the program's own peak, Qt and the frame\n"
                "  included, up to the end of the listing (VmHWM of the child; the largest run)\n",
                largest(&Report::peakKb));
    std::printf("  the started frame held %.1f MiB just before the fill", largest(&Report::baseKb));
    if (bGrowthKnown)
        std::printf("; the listing added at most %.1f MiB to it (median %.1f)\n",
                    *std::max_element(growth.begin(), growth.end()), bench::Median(growth));
    else
        std::printf("; the growth is unknown (this kernel cannot reset the peak)\n");
    std::printf("  (ls's peak is its maxrss, which keeps this launcher's share from the fork)\n");
    std::vector<double> first, longest;
    for (const Report& report : reports) {
        first.push_back(report.firstMs);
        longest.push_back(report.longestMs);
    }
    std::printf("  first rows painted after %.1f ms (median); the window went at most %.1f ms without answering\n"
                "  (median of each run's longest turn of the event loop; the largest %.1f ms; target <= 100)\n",
                bench::Median(first), bench::Median(longest), *std::max_element(longest.begin(), longest.end()));
    if (!bRefresh)
        return 0;

    // F5 after a change, with the folder as the root: the tree reads it again, and the
    // list fills again beside the window. No reference: the figure is the window's.
    std::vector<double> refreshMs, refreshLongest;
    for (unsigned long long i = 0; i < runs; ++i) {
        bench::Sample sample;
        const bench::Side refresh{{self, kRefreshChild, folder},
                                  {"QT_QPA_PLATFORM=offscreen", profile.Env()},
                                  [](bench::Sample&) { return true; }};
        if (!bench::TimeProcess(refresh, sample))
            return 1;
        double ms = 0, longestMs = 0;
        if (std::sscanf(sample.output.c_str(), "%lf %lf", &ms, &longestMs) != 2) {
            std::fprintf(stderr, "list_folder: the refresh child reported nothing readable\n");
            return 1;
        }
        refreshMs.push_back(ms);
        refreshLongest.push_back(longestMs);
    }
    std::printf("\n  F5 after a file was made in the folder, started as the root: the new row painted after\n"
                "  %.1f ms (median of %llu); the window went at most %.1f ms without answering (median; the\n"
                "  largest %.1f ms; target <= 100)\n",
                bench::Median(refreshMs), runs, bench::Median(refreshLongest),
                *std::max_element(refreshLongest.begin(), refreshLongest.end()));
    return 0;
}
