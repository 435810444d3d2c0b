// Starting the program on a large hierarchy, and what a person then waits for in the
// started window: each figure against a reference in the same run, in paired runs.
//
//   launch [--runs K] [--big-runs K] [--command-runs K] [--dir HOSTDIR] [--skip-big]
//          [--only painted|whole|memory|newfolder|change|rows|listed]
//
// The hierarchies (made once under HOSTDIR/folvane-bench, HOSTDIR /var/tmp by default, and
// reused): 10 folders (fan-out 10, depth 1), 111,110 folders (10, 5) and 597,870 folders
// (9, 6), three empty files in each folder.
//
// painted  The program started as its main routine starts it (AfxWinMain with --root, on the
//          offscreen platform, a profile of its own), until the tree's and the list's views
//          have painted once and a zero timer posted after those paints has fired in the
//          running event loop: the window is on screen and takes input. The child then
//          ends at once. Timed as a whole process, fork to reaping, on 111,110 and 597,870
//          folders, each against the same launch on 10 folders.
// whole    The same launch until the tree's background load is over (IsLoading), on
//          111,110 folders, against `find DIR -type d`, both whole processes. The child
//          also reports its own times from its main until painted and until whole.
// memory   The launch until whole on 597,870 folders, against find as above: the child's
//          peak resident set, its own VmHWM, and wait4's maxrss, which also holds this
//          launcher's pages from the fork.
// newfolder  In the started window on 111,110 folders, once the tree is whole: the New
//          Folder command through the frame's routing, from the command until the new row
//          is in the list and the new item in the tree, each pane painted with it; the
//          label edit that it opens is then ended as Enter ends it. Against F5 (Refresh)
//          on 10 folders after a folder of the same name was made there with mkdir, timed
//          the same way (F5 with nothing changed repaints the list alone).
// change   In the started window on 111,110 folders, once the tree is whole and \d3 is
//          selected and expanded: this process makes a folder and a file in d3 with plain
//          system calls, as another program would, and times until the tree holds the
//          folder and the list both rows, each pane painted with them; at most 5 s, else
//          "not shown". No reference.
// rows     The launch of `painted` on a root that holds one large folder's entries, whose
//          list fills beside the window: until the list has painted its first rows, on a
//          root of 100,000 files (and 1,000 folders), and until the window takes input, on
//          a root of 1,000,000 files (and 10,000 folders), each against the same launch on
//          a root of 10 files (--skip-big leaves the million out). The roots are list_folder's
//          folders, shared with it.
// listed   The same launch on the root of 100,000 files (and 1,000 folders), until every
//          row is in the list and the list has painted with all of them (a zero timer
//          posted after that paint has fired), against the bare lister (bench/lister:
//          getdents64 and one statx per entry) on the same folder as a whole process. Ours
//          is timed from the fork until the moment it reports, after that paint: what a
//          person waits for ends there, and taking the process down after it (its threads,
//          its watches) is shown apart.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/BrowserApp.h"
#include "app/MainFrame.h"
#include "bench/harness/harness.h"
#include "bench/harness/paint_watch.h"
#include "bench/harness/window.h"
#include "list/FolderView.h"
#include "platform/afx/app_main.h"
#include "res/resource.h"
#include "tree/BrowserView.h"

namespace {

constexpr const char kLaunchChild[] = "--launch-child";
constexpr const char kCommandChild[] = "--launch-command-child";
constexpr const char kChangeChild[] = "--launch-change-child";

// A child that has not ended by then is stuck: its alarm ends it, and the run fails.
constexpr unsigned kChildBoundS = 900;
// How long a change may take to show before it counts as not shown.
constexpr int kNewFolderBoundMs = 10000;
constexpr int kChangeBoundMs = 5000;
constexpr int kLoadBoundMs = 600000;

constexpr const char kMadeName[] = "bench-made";
constexpr const char kMadeFileName[] = "bench-made.txt";

using bench::Now;

// What the New Folder and change runs make in a hierarchy and take away again; an
// interrupted run leaves them, and they would show from the start of the next.
void RemoveLeftovers(const std::string& root)
{
    ::rmdir((root + "/New Folder").c_str());
    ::unlink((root + "/d3/" + kMadeFileName).c_str());
    ::rmdir((root + "/d3/" + kMadeName).c_str());
}

// ---- The launch child -----------------------------------------------------------------------

// Whether the object is the viewport of a row view inside the pane's widget.
bool IsViewportOf(const CWnd* pPane, QObject* pObject)
{
    auto* pViewport = qobject_cast<QWidget*>(pObject);
    auto* pView = pViewport ? qobject_cast<QAbstractItemView*>(pViewport->parentWidget()) : nullptr;
    auto* pWidget = pPane ? static_cast<QWidget*>(pPane->GetWidget()) : nullptr;
    return pView && pWidget && pView->viewport() == pViewport && (pWidget == pView || pWidget->isAncestorOf(pView));
}

// Watches the whole application from its construction on, since the frame's first paint
// may come inside StartUp, before any object of the frame could be watched by itself.
class LaunchWatch : public QObject {
public:
    LaunchWatch(double start, bool bWhole, bool bRows, bool bListed, unsigned long long expected)
        : m_start(start),
          m_bWhole(bWhole),
          m_bRows(bRows),
          m_bListed(bListed),
          m_expected(expected)
    {
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // The list's first paint with rows in it, which may come well after the window
        // takes input: the list fills beside it.
        if (pEvent->type() == QEvent::Paint && m_rowsMs == 0) {
            const auto* pFrame = static_cast<CMainFrame*>(theApp.m_pMainWnd);
            if (pFrame && pFrame->m_pFolderView && IsViewportOf(pFrame->m_pFolderView, pWatched) &&
                pFrame->m_pFolderView->GetListCtrl().GetItemCount() > 0) {
                m_rowsMs = Now() - m_start;
                if (m_bRows && m_readyMs != 0)
                    End();
            }
        }
        // The list painted with every row in it: what `listed` waits for, whatever the tree.
        if (m_bListed && pEvent->type() == QEvent::Paint && !m_bListedPosted) {
            const auto* pFrame = static_cast<CMainFrame*>(theApp.m_pMainWnd);
            if (pFrame && pFrame->m_pFolderView && IsViewportOf(pFrame->m_pFolderView, pWatched) &&
                static_cast<unsigned long long>(pFrame->m_pFolderView->GetListCtrl().GetItemCount()) == m_expected) {
                m_bListedPosted = true;
                QTimer::singleShot(0, this, [this] {
                    m_listedMs = Now() - m_start;
                    End();
                });
            }
        }
        if (pEvent->type() == QEvent::Paint && !m_bPassPosted) {
            const auto* pFrame = static_cast<CMainFrame*>(theApp.m_pMainWnd);
            if (pFrame && IsViewportOf(pFrame->m_pBrowserView, pWatched))
                m_bTreePainted = true;
            if (pFrame && IsViewportOf(pFrame->m_pFolderView, pWatched))
                m_bListPainted = true;
            if (m_bTreePainted && m_bListPainted) {
                m_bPassPosted = true;
                QTimer::singleShot(0, this, [this] { OnPass(); });
            }
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    // The zero timer after both paints: once it fires inside the running loop, input that
    // came meanwhile is being handled.
    void OnPass()
    {
        if (QThread::currentThread()->loopLevel() == 0) {
            QTimer::singleShot(0, this, [this] { OnPass(); });
            return;
        }
        m_readyMs = Now() - m_start;
        m_bLoadingAtReady = Tree()->IsLoading();
        if (m_bListed)
            return;
        if (m_bRows) {
            if (m_rowsMs != 0)
                End();
            return;
        }
        if (!m_bWhole) {
            End();
            return;
        }
        // Checked after every pass of the loop, so that the end of the load is seen when
        // it comes.
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { CheckWhole(); });
        CheckWhole();
    }

    void CheckWhole()
    {
        if (Tree()->IsLoading())
            return;
        m_wholeMs = Now() - m_start;
        // The root item and one item per folder, or the load did not end where it should.
        const unsigned long long count = Tree()->GetTreeCtrl().GetCount();
        if (count != m_expected + 1) {
            std::fprintf(stderr, "launch: the tree holds %llu items, expected %llu\n", count, m_expected + 1);
            ::_exit(3);
        }
        End();
    }

    static CBrowserView* Tree() { return static_cast<CMainFrame*>(theApp.m_pMainWnd)->m_pBrowserView; }

    void End()
    {
        std::printf("%.3f %.3f %ld %d %.3f %.3f %.3f %.3f\n", m_readyMs, m_wholeMs, bench::ReadMemory().peakKb,
                    m_bLoadingAtReady ? 1 : 0, m_rowsMs, m_listedMs, m_start, Now());
        std::fflush(stdout);
        // What a person waits for ends here; taking the window down is no part of it.
        ::_exit(0);
    }

    double m_start;
    bool m_bWhole;
    bool m_bRows;
    bool m_bListed;
    unsigned long long m_expected;
    bool m_bTreePainted = false;
    bool m_bListPainted = false;
    bool m_bPassPosted = false;
    bool m_bListedPosted = false;
    bool m_bLoadingAtReady = false;
    double m_readyMs = 0;
    double m_wholeMs = 0;
    double m_rowsMs = 0;
    double m_listedMs = 0;
};

double g_launchStart = 0;
bool g_bLaunchWhole = false;
bool g_bLaunchRows = false;
bool g_bLaunchListed = false;
unsigned long long g_launchExpected = 0;

void InstallLaunchWatch()
{
    auto* pWatch = new LaunchWatch(g_launchStart, g_bLaunchWhole, g_bLaunchRows, g_bLaunchListed, g_launchExpected);
    pWatch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(pWatch);
}

// argv: kLaunchChild painted|whole|rows|listed rootHostFolder expected (folders in the tree;
// rows in the list for listed)
// Prints "readyMs wholeMs peakKb loadingAtReady rowsMs listedMs": its own times from its main
// until the window takes input and until the tree is whole (0 when not waited for), its
// VmHWM, whether the tree was still loading when the window took input, its time until the
// list painted its first rows (0 when that came after the end; rows waits for both), and
// until the list painted with every row (listed alone); then the clock at its main and at
// this report, for where the whole process's time goes outside them.
int RunLaunchChild(const char* pszMode, const char* pszRoot, const char* pszExpected)
{
    g_launchStart = Now();
    ::alarm(kChildBoundS);
    g_bLaunchWhole = std::strcmp(pszMode, "whole") == 0;
    g_bLaunchRows = std::strcmp(pszMode, "rows") == 0;
    g_bLaunchListed = std::strcmp(pszMode, "listed") == 0;
    g_launchExpected = std::strtoull(pszExpected, nullptr, 10);
    bench::UseOffscreenPlatform();
    qAddPreRoutine(InstallLaunchWatch);
    static char szProgram[] = "folvane";
    static char szRootOption[] = "--root";
    char* argv[] = {szProgram, szRootOption, const_cast<char*>(pszRoot), nullptr};
    const int status = AfxWinMain(3, argv);
    std::fprintf(stderr, "launch: the program ended (status %d) before its window took input\n", status);
    return status ? status : 3;
}

// ---- The children that time a command or a change in the started window -------------------

// Starts the frame on the root and waits until its tree is whole; false, with a message,
// when it does not.
bool StartWhole(bench::StartedFrame& frame, const char* pszRoot)
{
    if (!frame.Start(pszRoot))
        return false;
    if (!bench::WaitFor([&] { return !frame.Tree()->IsLoading(); }, kLoadBoundMs)) {
        std::fprintf(stderr, "launch: the tree was still loading after %d s\n", kLoadBoundMs / 1000);
        return false;
    }
    // Whatever the load left to paint goes before the measurement starts.
    QApplication::processEvents();
    QApplication::processEvents();
    return true;
}

// The open label editor of the pane, or null.
QLineEdit* LabelEditor(const CWnd* pPane)
{
    for (QLineEdit* pEdit : static_cast<QWidget*>(pPane->GetWidget())->findChildren<QLineEdit*>()) {
        if (pEdit->isVisible())
            return pEdit;
    }
    return nullptr;
}

// A key press and release at the widget, through the application as the keyboard's would
// go, so that the frame's key filter sees it first.
void PressKey(QWidget* pWidget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &release);
}

// argv: kCommandChild new|refresh rootHostFolder
// Prints "ms commandMs": from the command until both panes have painted "New Folder" (-1
// when not within the bound), and the command's own call.
int RunCommandChild(const char* pszCommand, const std::string& root)
{
    ::alarm(kChildBoundS);
    const bool bNewFolder = std::strcmp(pszCommand, "new") == 0;
    const std::string newFolder = root + "/New Folder";
    RemoveLeftovers(root);

    bench::StartedFrame frame;
    if (!StartWhole(frame, root.c_str()))
        return 4;
    CMainFrame* pFrame = frame.Frame();
    CFolderView* pList = frame.List();
    const CTreeCtrl& tree = frame.Tree()->GetTreeCtrl();
    // The command reaches the list from the pane with the focus, as from a menu.
    pList->SetFocus();
    QApplication::processEvents();

    // F5 with nothing changed repaints the list alone: the reference refreshes after a
    // folder of the same name was made behind the window's back, so that both panes have
    // the same to show as after New Folder.
    if (!bNewFolder && ::mkdir(newFolder.c_str(), 0755) != 0) {
        std::fprintf(stderr, "launch: cannot make %s: %s\n", newFolder.c_str(), std::strerror(errno));
        return 4;
    }
    bench::PaintWatch treeWatch(frame.Tree(),
                                [&tree] { return bench::FindTreeItem(tree, u"\\New Folder") != nullptr; });
    bench::PaintWatch listWatch(pList, [pList] { return bench::FindListRow(pList, u"New Folder") >= 0; });

    const double start = Now();
    pFrame->RouteCommand(bNewFolder ? ID_FILE_NEW : ID_VIEW_REFRESH, CN_COMMAND, nullptr, nullptr);
    const double commandMs = Now() - start;
    const bool bShown = bench::WaitFor([&] { return treeWatch.m_bPainted && listWatch.m_bPainted; }, kNewFolderBoundMs);
    const double ms = bShown ? Now() - start : -1;

    if (bNewFolder) {
        // The new name stands as a person's Enter leaves it.
        QLineEdit* pEditor = LabelEditor(pList);
        if (pEditor)
            PressKey(pEditor, Qt::Key_Return);
        QApplication::processEvents();
        struct stat st;
        const bool bMade = ::stat(newFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        ::rmdir(newFolder.c_str());
        if (!pEditor || pList->GetListCtrl().IsEditingLabel() || !bMade) {
            std::fprintf(stderr, "launch: New Folder made %s, %s\n", bMade ? "the folder" : "no folder",
                         pEditor ? "and its label edit did not end at Enter" : "and opened no label edit");
            return 3;
        }
    } else {
        ::rmdir(newFolder.c_str());
    }
    std::printf("%.3f %.3f\n", ms, commandMs);
    std::fflush(stdout);
    ::_exit(0);
}

// argv: kChangeChild rootHostFolder
// Prints "ms treeHas listHas": from the change until both panes have painted it (-1 when not
// within the bound), and whether each pane held it at the end.
int RunChangeChild(const std::string& root)
{
    ::alarm(kChildBoundS);
    const std::string folder = root + "/d3";
    const std::string made = folder + "/" + kMadeName;
    const std::string madeFile = folder + "/" + kMadeFileName;
    RemoveLeftovers(root);

    bench::StartedFrame frame;
    if (!StartWhole(frame, root.c_str()))
        return 4;
    CTreeCtrl& tree = frame.Tree()->GetTreeCtrl();
    CFolderView* pList = frame.List();
    HTREEITEM hFolder = bench::FindTreeItem(tree, u"\\d3");
    if (!hFolder) {
        std::fprintf(stderr, "launch: the tree has no \\d3\n");
        return 4;
    }
    // As a person opens it: the list shows it, and its subfolders show in the tree.
    tree.Select(hFolder, TVGN_CARET);
    tree.Expand(hFolder, TVE_EXPAND);
    QApplication::processEvents();
    QApplication::processEvents();

    const std::u16string madeItem = u"\\d3\\" + bench::Wide(kMadeName);
    const auto treeHas = [&] { return bench::FindTreeItem(tree, madeItem) != nullptr; };
    const auto listHas = [&] {
        return bench::FindListRow(pList, bench::Wide(kMadeName)) >= 0 &&
               bench::FindListRow(pList, bench::Wide(kMadeFileName)) >= 0;
    };
    bench::PaintWatch treeWatch(frame.Tree(), treeHas);
    bench::PaintWatch listWatch(pList, listHas);

    const double start = Now();
    const int fd = ::mkdir(made.c_str(), 0755) == 0
                       ? ::open(madeFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)
                       : -1;
    if (fd < 0 || ::close(fd) != 0) {
        std::fprintf(stderr, "launch: cannot make %s: %s\n", made.c_str(), std::strerror(errno));
        return 4;
    }
    const bool bShown = bench::WaitFor([&] { return treeWatch.m_bPainted && listWatch.m_bPainted; }, kChangeBoundMs);
    const double ms = bShown ? Now() - start : -1;
    const bool bTreeHas = treeHas();
    const bool bListHas = listHas();
    ::unlink(madeFile.c_str());
    ::rmdir(made.c_str());
    std::printf("%.3f %d %d\n", ms, bTreeHas ? 1 : 0, bListHas ? 1 : 0);
    std::fflush(stdout);
    ::_exit(0);
}

// ---- The report -----------------------------------------------------------------------------

// The n-th number (from 0) of a child's report line.
double Field(const bench::Sample& sample, int n)
{
    const char* p = sample.output.c_str();
    for (int i = 0; i < n && p; ++i) {
        p = std::strchr(p, ' ');
        if (p)
            ++p;
    }
    return p ? std::strtod(p, nullptr) : 0;
}

// The samples with their figure taken from field n of the report.
std::vector<bench::Sample> WithField(std::vector<bench::Sample> samples, int n)
{
    for (bench::Sample& sample : samples)
        sample.ms = Field(sample, n);
    return samples;
}

// Checks that a child reported a line of at least `fields` numbers.
std::function<bool(bench::Sample&)> Report(int fields)
{
    return [fields](bench::Sample& sample) {
        double values[8];
        const int n = std::sscanf(sample.output.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &values[0], &values[1],
                                  &values[2], &values[3], &values[4], &values[5], &values[6], &values[7]);
        if (n < fields) {
            std::fprintf(stderr, "launch: the child reported nothing readable\n");
            return false;
        }
        return true;
    };
}

// A report whose first field is the figure, negative when the change was not shown within
// the bound: that run counts as longer than any shown.
std::function<bool(bench::Sample&)> ShownReport(int fields)
{
    return [fields](bench::Sample& sample) {
        if (!Report(fields)(sample))
            return false;
        sample.ms = Field(sample, 0);
        if (sample.ms < 0)
            sample.ms = INFINITY;
        return true;
    };
}

void PrintRatio(const char* pszWhat, double ratio, double target)
{
    if (std::isinf(ratio))
        std::printf("  %s: not shown within the bound in most runs (target %.2f)\n", pszWhat, target);
    else
        std::printf("  %s, median of the paired ratios: %.2f (target <= %.2f)%s\n", pszWhat, ratio, target,
                    ratio <= target ? "" : "  MISSED");
}

int CountNotShown(const std::vector<bench::Sample>& samples)
{
    return static_cast<int>(
        std::count_if(samples.begin(), samples.end(), [](const bench::Sample& s) { return std::isinf(s.ms); }));
}

double MiB(double kb)
{
    return kb / 1024.0;
}

std::string Thousands(unsigned long long n)
{
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMode(argc, argv, kLaunchChild, 3))
        return RunLaunchChild(argv[2], argv[3], argv[4]);
    if (bench::ChildMode(argc, argv, kCommandChild, 2))
        return RunCommandChild(argv[2], argv[3]);
    if (bench::ChildMode(argc, argv, kChangeChild, 1))
        return RunChangeChild(argv[2]);

    bench::SetProgramName("launch");
    unsigned long long runs = 11;
    unsigned long long bigRuns = 3;
    unsigned long long commandRuns = 5;
    std::string dir = "/var/tmp";
    std::string only;
    bool bSkipBig = false;
    bench::Options options("[--runs K] [--big-runs K] [--command-runs K] [--dir HOSTDIR] [--skip-big] "
                           "[--only painted|whole|memory|newfolder|change|rows|listed]");
    options.Count("--runs", runs, 1, 1000)
        .Count("--big-runs", bigRuns, 1, 1000)
        .Count("--command-runs", commandRuns, 1, 1000)
        .Text("--dir", dir)
        .Text("--only", only)
        .Switch("--skip-big", bSkipBig);
    if (!options.Parse(argc, argv))
        return 2;
    const char* const kMeasures[] = {"painted", "whole", "memory", "newfolder", "change", "rows", "listed"};
    if (!only.empty() && std::find_if(std::begin(kMeasures), std::end(kMeasures),
                                      [&](const char* m) { return only == m; }) == std::end(kMeasures)) {
        std::fprintf(stderr, "launch: no measure named %s\n", only.c_str());
        return 2;
    }
    const auto wanted = [&](const char* pszMeasure) { return only.empty() || only == pszMeasure; };
    const bool bBig = !bSkipBig && (wanted("painted") || wanted("memory"));

    const bench::Hierarchy small{10, 1}, mid{10, 5}, big{9, 6};
    const std::string base = bench::MakeBenchFolder(dir);
    const std::string self = bench::SelfPath();
    if (base.empty() || self.empty())
        return 1;
    const std::string smallRoot = bench::PrepareHierarchy(base, small);
    const std::string midRoot = bench::PrepareHierarchy(base, mid);
    const std::string bigRoot = bBig ? bench::PrepareHierarchy(base, big) : std::string("-");
    if (smallRoot.empty() || midRoot.empty() || bigRoot.empty())
        return 1;
    RemoveLeftovers(smallRoot);
    RemoveLeftovers(midRoot);

    const bench::ProfileFolder profile;
    if (profile.Path().empty())
        return 1;
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", profile.Env()};
    const auto launchSide = [&](const char* pszMode, const std::string& root, const bench::Hierarchy& h) {
        return bench::Side{{self, kLaunchChild, pszMode, root, std::to_string(h.Folders())}, env, Report(5)};
    };
    const auto findSide = [](const std::string& root) { return bench::Side{{"find", root, "-type", "d"}}; };

    std::printf("launch: hierarchies of %s, %s and %s folders (fan-out and depth 10x1, 10x5, 9x6), three files in\n"
                "each folder, under %s (%s); the program on the offscreen platform, a profile of its own.\n"
                "Paired runs, interleaved, after one warm-up of each side; whole processes are timed from fork to\n"
                "reaping.\n\n",
                Thousands(small.Folders()).c_str(), Thousands(mid.Folders()).c_str(), Thousands(big.Folders()).c_str(),
                base.c_str(), bench::FileSystemName(base));
    const bench::Table table{.labelWidth = 44};
    const long launcherKb = bench::ResidentKb();
    int status = 0;

    if (wanted("painted")) {
        std::printf("(1) launch until the window is painted and takes input, %llu runs\n", runs);
        table.PrintHeader();
        const bench::Side reference = launchSide("painted", smallRoot, small);
        bool bReferenceShown = false;
        for (const auto& [pHierarchy, pRoot] : {std::pair{&mid, &midRoot}, std::pair{&big, &bigRoot}}) {
            if (pHierarchy == &big && !bBig)
                continue;
            const bench::Side ours = launchSide("painted", *pRoot, *pHierarchy);
            bench::Pairs pairs;
            if (!bench::WarmUp(ours, reference) || !bench::RunPairs(ours, reference, runs, pairs)) {
                status = 1;
                continue;
            }
            const std::string label = "Folvane, " + Thousands(pHierarchy->Folders()) + " folders";
            table.PrintRow(label.c_str(), pairs.ours);
            table.PrintRow("  its own time from main", WithField(pairs.ours, 0));
            if (!bReferenceShown) {
                table.PrintRow("Folvane, 10 folders (the reference)", pairs.reference);
                table.PrintRow("  its own time from main", WithField(pairs.reference, 0));
                bReferenceShown = true;
            }
            const auto loading = std::count_if(pairs.ours.begin(), pairs.ours.end(),
                                               [](const bench::Sample& s) { return Field(s, 3) != 0; });
            std::printf("  the tree was still loading when the window took input in %lld of %llu runs\n",
                        static_cast<long long>(loading), runs);
            PrintRatio(("whole process, " + Thousands(pHierarchy->Folders()) + " / 10 folders").c_str(),
                       bench::MedianRatio(pairs), 1.5);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    // list_folder's folders: the same names and layout, so that each is made once.
    const auto flatRoot = [&](unsigned long long files) {
        const bench::FlatFolder layout{.files = files,
                                       .folders = files / 100,
                                       .extensions = {".txt", ".c", ".h", ".png", ".jpg", ".pdf", ".html", ".zip"}};
        const std::string parent = base + "/list-" + std::to_string(files);
        const std::string root = parent + "/entries";
        return bench::MakeDir(parent) && bench::PrepareFlatFolder(root, layout) ? root : std::string();
    };

    if (wanted("listed")) {
        constexpr unsigned long long kFiles = 100000;
        const std::string root = flatRoot(kFiles);
        if (root.empty())
            return 1;
        const std::string expected = std::to_string(kFiles + kFiles / 100);
        std::printf("(7) launch on a root of %s files and %s folders until every row is in the list and painted,\n"
                    "against the bare lister (getdents64 and one statx per entry) on the same folder, %llu runs\n",
                    Thousands(kFiles).c_str(), Thousands(kFiles / 100).c_str(), runs);
        table.PrintHeader();
        const auto untilReport = [](bench::Sample& sample) {
            if (!Report(8)(sample))
                return false;
            sample.ms = Field(sample, 7) - sample.startMs;
            return true;
        };
        const bench::Side ours{{self, kLaunchChild, "listed", root, expected}, env, untilReport};
        const bench::Side reference{{bench::BareListerPath(), root, expected}};
        bench::Pairs pairs;
        if (bench::WarmUp(ours, reference) && bench::RunPairs(ours, reference, runs, pairs)) {
            table.PrintRow("Folvane, fork until every row is painted", pairs.ours);
            table.PrintRow("  its own time from main until input", WithField(pairs.ours, 0));
            table.PrintRow("  its own time from main until first rows", WithField(pairs.ours, 4));
            table.PrintRow("  its own time from main until all rows", WithField(pairs.ours, 5));
            // Outside its own time: from the fork until its main, and from its report until reaped.
            std::vector<bench::Sample> before = pairs.ours, after = pairs.ours;
            for (std::size_t i = 0; i < pairs.ours.size(); ++i) {
                before[i].ms = Field(pairs.ours[i], 6) - pairs.ours[i].startMs;
                after[i].ms = pairs.ours[i].startMs + pairs.ours[i].wallMs - Field(pairs.ours[i], 7);
            }
            table.PrintRow("  from the fork until its main", before);
            table.PrintRow("  from its report until reaped (not counted)", after);
            table.PrintRow("bare lister", pairs.reference);
            PrintRatio("fork until painted / bare lister", bench::MedianRatio(pairs), 1.5);
        } else {
            status = 1;
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    if (wanted("rows")) {
        const bench::Hierarchy none{0, 0};
        const std::string tinyRoot = flatRoot(10);
        const std::string rowsRoot = flatRoot(100000);
        const bool bHuge = !bSkipBig;
        const std::string hugeRoot = bHuge ? flatRoot(1000000) : std::string("-");
        if (tinyRoot.empty() || rowsRoot.empty() || hugeRoot.empty())
            return 1;
        const bench::Side reference = launchSide("rows", tinyRoot, none);
        for (const auto& [files, pRoot] : {std::pair{100000ULL, &rowsRoot}, std::pair{1000000ULL, &hugeRoot}}) {
            if (files == 1000000 && !bHuge)
                continue;
            std::printf("(6) launch on a root of %s files and %s folders, against a root of 10 files, %llu runs\n",
                        Thousands(files).c_str(), Thousands(files / 100).c_str(), files == 1000000 ? bigRuns : runs);
            table.PrintHeader();
            const bench::Side ours = launchSide("rows", *pRoot, none);
            bench::Pairs pairs;
            if (!bench::WarmUp(ours, reference) ||
                !bench::RunPairs(ours, reference, files == 1000000 ? bigRuns : runs, pairs)) {
                status = 1;
                continue;
            }
            table.PrintRow("Folvane, until the first rows are painted", pairs.ours);
            table.PrintRow("  its own time from main until input", WithField(pairs.ours, 0));
            table.PrintRow("  its own time from main until rows", WithField(pairs.ours, 4));
            table.PrintRow("Folvane, 10 files (the reference)", pairs.reference);
            table.PrintRow("  its own time from main until input", WithField(pairs.reference, 0));
            table.PrintRow("  its own time from main until rows", WithField(pairs.reference, 4));
            std::vector<double> input, rows;
            for (std::size_t i = 0; i < pairs.ours.size() && i < pairs.reference.size(); ++i) {
                input.push_back(Field(pairs.ours[i], 0) / Field(pairs.reference[i], 0));
                rows.push_back(Field(pairs.ours[i], 4));
            }
            std::printf("  first rows painted after %.0f ms from main (median; target <= 300)\n", bench::Median(rows));
            PrintRatio(("until input from main, " + Thousands(files) + " / 10 files").c_str(), bench::Median(input),
                       1.5);
            std::printf(
                "  whole process until input and the first rows, median of the paired ratios: %.2f (no target)\n",
                bench::MedianRatio(pairs));
            std::printf("\n");
            std::fflush(stdout);
        }
    }

    if (wanted("whole")) {
        std::printf("(2) launch until the tree is whole, %s folders, %llu runs\n", Thousands(mid.Folders()).c_str(),
                    runs);
        table.PrintHeader();
        const bench::Side ours = launchSide("whole", midRoot, mid);
        const bench::Side reference = findSide(midRoot);
        bench::Pairs pairs;
        if (bench::WarmUp(ours, reference) && bench::RunPairs(ours, reference, runs, pairs)) {
            table.PrintRow("Folvane, whole process", pairs.ours);
            table.PrintRow("  its own time from main until painted", WithField(pairs.ours, 0));
            table.PrintRow("  its own time from main until whole", WithField(pairs.ours, 1));
            table.PrintRow("find DIR -type d", pairs.reference);
            PrintRatio("whole process / find", bench::MedianRatio(pairs), 0.7);
        } else {
            status = 1;
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    if (wanted("memory") && !bBig)
        std::printf("(3) peak memory on %s folders: left out (--skip-big)\n\n", Thousands(big.Folders()).c_str());
    if (wanted("memory") && bBig) {
        std::printf("(3) peak memory of the launch until whole, %s folders, %llu runs\n",
                    Thousands(big.Folders()).c_str(), bigRuns);
        table.PrintHeader();
        const bench::Side ours = launchSide("whole", bigRoot, big);
        const bench::Side reference = findSide(bigRoot);
        bench::Pairs pairs;
        if (bench::WarmUp(ours, reference) && bench::RunPairs(ours, reference, bigRuns, pairs)) {
            table.PrintRow("Folvane, whole process", pairs.ours);
            table.PrintRow("  its own time from main until painted", WithField(pairs.ours, 0));
            table.PrintRow("  its own time from main until whole", WithField(pairs.ours, 1));
            table.PrintRow("find DIR -type d", pairs.reference);
            std::printf("  whole process / find, median of the paired ratios: %.2f (no target)\n",
                        bench::MedianRatio(pairs));
            std::vector<double> hwm;
            long maxrssKb = 0;
            for (const bench::Sample& sample : pairs.ours) {
                hwm.push_back(Field(sample, 2));
                maxrssKb = std::max(maxrssKb, sample.peakKb);
            }
            const double peak = *std::max_element(hwm.begin(), hwm.end());
            std::printf("  Folvane's peak resident set (its own VmHWM): median %.1f MiB, largest %.1f MiB "
                        "(target <= 150)%s\n",
                        MiB(bench::Median(hwm)), MiB(peak), MiB(peak) <= 150 ? "" : "  MISSED");
            std::printf(
                "  wait4's maxrss, largest: %.1f MiB (never less than the %.1f MiB this launcher held at fork)\n",
                MiB(static_cast<double>(maxrssKb)), MiB(static_cast<double>(launcherKb)));
        } else {
            status = 1;
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    if (wanted("newfolder")) {
        std::printf("(4) New Folder on %s folders, from the command until both panes have painted it, %llu runs\n",
                    Thousands(mid.Folders()).c_str(), commandRuns);
        table.PrintHeader();
        const bench::Side ours{{self, kCommandChild, "new", midRoot}, env, ShownReport(2)};
        const bench::Side reference{{self, kCommandChild, "refresh", smallRoot}, env, ShownReport(2)};
        bench::Pairs pairs;
        if (bench::WarmUp(ours, reference) && bench::RunPairs(ours, reference, commandRuns, pairs)) {
            table.PrintRow("Folvane, New Folder until painted", pairs.ours);
            table.PrintRow("  of it, the command's own call", WithField(pairs.ours, 1));
            table.PrintRow("Folvane, F5 on 10 folders until painted", pairs.reference);
            if (const int nNotShown = CountNotShown(pairs.ours))
                std::printf("  New Folder: not shown within %d s in %d of %llu runs\n", kNewFolderBoundMs / 1000,
                            nNotShown, commandRuns);
            PrintRatio("New Folder / F5", bench::MedianRatio(pairs), 2.0);
        } else {
            status = 1;
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    if (wanted("change")) {
        std::printf("(5) a folder and a file made in the selected folder by another program, on %s folders, until\n"
                    "both panes have painted them, %llu runs\n",
                    Thousands(mid.Folders()).c_str(), commandRuns);
        const bench::Side ours{{self, kChangeChild, midRoot}, env, ShownReport(3)};
        std::vector<bench::Sample> samples(commandRuns);
        bool ok = bench::RunTool({"find", midRoot, "-type", "d", "-quit"}) >= 0;
        for (bench::Sample& sample : samples)
            ok = ok && bench::TimeProcess(ours, sample);
        if (ok) {
            const int nNotShown = CountNotShown(samples);
            const double median = bench::Median([&] {
                std::vector<double> ms;
                for (const bench::Sample& s : samples)
                    ms.push_back(s.ms);
                return ms;
            }());
            if (nNotShown < static_cast<int>(samples.size())) {
                table.PrintHeader();
                table.PrintRow("Folvane, until both panes show it", samples);
            }
            if (std::isinf(median))
                std::printf("  not shown within %d s (in %d of %llu runs; target <= 0.5 s)\n", kChangeBoundMs / 1000,
                            nNotShown, commandRuns);
            else
                std::printf("  median %.0f ms (target <= 500 ms)%s; not shown within %d s in %d of %llu runs\n", median,
                            median <= 500 ? "" : "  MISSED", kChangeBoundMs / 1000, nNotShown, commandRuns);
        } else {
            status = 1;
        }
        std::fflush(stdout);
    }
    return status;
}
