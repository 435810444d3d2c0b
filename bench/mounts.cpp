// Folvane on a slow FUSE mount (slowfs, bench/slowfs: a passthrough that adds a delay to every
// call and counts the calls), as on a network share: each figure against its target.
//
//   mounts [--runs K] [--delay-us N] [--dir HOSTDIR] [--skip-big]
//          [--only launch|rows|calls|change|close|f5|cap]
//
// The hierarchies are launch's (fan-out 10, depth 4 and 5: 11,110 and 111,110 folders, three
// empty files in each folder, made once under HOSTDIR/folvane-bench), each served through
// slowfs with 2 ms per call (--delay-us) and the kernel's own caches of one second.
//
// launch  The program started as its main routine starts it, until its panes have painted and
//         the running loop handles input (launch's child), on the mount, against the same
//         launch on a local root of 10 folders; paired runs, whole processes. Target <= 1.5x.
// rows    The launch of launch's `rows` child on a root of 100,000 files and 1,000 folders
//         (list_folder's folder) served through slowfs: until the list has painted its first
//         rows and the loop handles input, a whole process. Target <= 0.5 s.
// calls   The calls that slowfs answers from the launch until 10 s after it, on 111,110
//         folders, the window active. Target <= 500.
// change  In the started window on the mount (11,110 folders), \d3 selected and expanded, the
//         window active and left alone for 12 s (the polls back off meanwhile): a folder and
//         a file made on the backing side, past the mount, until both panes have painted
//         them. Target <= 5 s.
// close   The built program on the mount (11,110 folders) with \d3's listing hung: SIGTERM
//         until the program has ended (its main thread gone; the kernel waits out the hung
//         call of its worker). Target <= 1 s.
// cap     A person's expanding \d3 on the mount (11,110 folders) until its ten subfolders,
//         shown now, are read, with 1, 2, 4, 8 and 16 requests to the mount at a time: what
//         the cap costs a person, against how hard the share is asked. No target.
// f5      F5 on the local 111,110 folders once the tree is whole, nothing changed: the status
//         call of every folder that F5 now makes whatever the watches say. No target; the
//         100 ms that the window may be held is the measure.
//
// Skips, saying why, where /dev/fuse cannot be opened, slowfs was not built or cannot mount.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "bench/harness/harness.h"
#include "bench/harness/paint_watch.h"
#include "bench/harness/window.h"
#include "bench/slowfs/slowfs_control.h"
#include "list/FolderView.h"
#include "res/resource.h"
#include "tree/BrowserView.h"
#include "tree/TreeLoad.h"

extern char** environ;

namespace {

constexpr const char kStayChild[] = "--mounts-stay-child";
constexpr const char kChangeChild[] = "--mounts-change-child";
constexpr const char kRefreshChild[] = "--mounts-refresh-child";
constexpr const char kExpandChild[] = "--mounts-expand-child";
constexpr unsigned kChildBoundS = 300;
constexpr int kChangeBoundMs = 10000;

using bench::Now;

void Pause(int ms)
{
    const timespec step = {ms / 1000, (ms % 1000) * 1000 * 1000L};
    ::nanosleep(&step, nullptr);
}

bool IsMounted(const std::string& mountPoint)
{
    std::ifstream mountInfo("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mountInfo, line)) {
        if (line.find(" " + mountPoint + " ") != std::string::npos && line.find(" - fuse.slowfs ") != std::string::npos)
            return true;
    }
    return false;
}

// One slowfs mount for the run.
class Mount {
public:
    ~Mount() { Unmount(); }

    bool Start(const std::string& slowfs, const std::string& backing, const std::string& mountPoint, unsigned delayUs,
               std::string& why)
    {
        m_mountPoint = mountPoint;
        m_control = mountPoint + ".control";
        if (IsMounted(mountPoint))
            ::umount2(mountPoint.c_str(), MNT_DETACH);
        if (!bench::MakeDir(mountPoint))
            return false;
        std::vector<std::string> args = {
            slowfs,     "--backing", backing, "--control", m_control, "--delay-us", std::to_string(delayUs),
            mountPoint, "-f"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, slowfs.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            why = "slowfs could not be started";
            m_pid = -1;
            return false;
        }
        for (int nWaited = 0; nWaited < 10000; nWaited += 5) {
            if (IsMounted(mountPoint)) {
                m_pControl = MapSlowFsControl(m_control.c_str(), false);
                return m_pControl != nullptr;
            }
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                why = "slowfs could not mount here (no permission to mount FUSE?)";
                return false;
            }
            Pause(5);
        }
        why = "slowfs did not mount within 10 s";
        return false;
    }

    void Unmount()
    {
        if (m_pControl)
            m_pControl->szHang[0] = 0;
        if (!m_mountPoint.empty() && IsMounted(m_mountPoint))
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        m_mountPoint.clear();
    }

    SlowFsControl& Control() const { return *m_pControl; }

private:
    std::string m_mountPoint;
    std::string m_control;
    SlowFsControl* m_pControl = nullptr;
    pid_t m_pid = -1;
};

// ---- Children --------------------------------------------------------------------------------

void Activate(bench::StartedFrame& frame)
{
    auto* pWidget = static_cast<QWidget*>(frame.Frame()->GetWidget());
    pWidget->activateWindow();
    QApplication::processEvents();
}

// argv: kStayChild root: the started window, active, for 10 s; prints nothing.
int RunStayChild(const char* pszRoot)
{
    ::alarm(kChildBoundS);
    bench::StartedFrame frame;
    if (!frame.Start(pszRoot))
        return 4;
    Activate(frame);
    bench::WaitFor([] { return false; }, 10000);
    ::_exit(0);
}

// argv: kChangeChild root backing: prints "ms" from the change made on the backing side until
// both panes painted it, -1 when not within the bound.
int RunChangeChild(const char* pszRoot, const std::string& backing)
{
    ::alarm(kChildBoundS);
    const std::string made = backing + "/d3/bench-made";
    const std::string madeFile = backing + "/d3/bench-made.txt";
    ::unlink(madeFile.c_str());
    ::rmdir(made.c_str());
    // Untouched for long, as a share's folder is: its time is to be trusted.
    const struct timespec old[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ::utimensat(AT_FDCWD, (backing + "/d3").c_str(), old, 0);
    bench::StartedFrame frame;
    if (!frame.Start(pszRoot))
        return 4;
    Activate(frame);
    CTreeCtrl& tree = frame.Tree()->GetTreeCtrl();
    CFolderView* pList = frame.List();
    if (!bench::WaitFor([&] { return bench::FindTreeItem(tree, u"\\d3") != nullptr; }, 30000))
        return 4;
    HTREEITEM hFolder = bench::FindTreeItem(tree, u"\\d3");
    tree.Select(hFolder, TVGN_CARET);
    tree.Expand(hFolder, TVE_EXPAND);
    // Left alone for a while: the reads of what it shows are done, and the polls, finding
    // nothing, have backed off as far as they go.
    bench::WaitFor([&] { return !frame.Tree()->IsLoading(); }, 30000);
    bench::WaitFor([] { return false; }, 12000);

    const auto treeHas = [&] { return bench::FindTreeItem(tree, u"\\d3\\bench-made") != nullptr; };
    const auto listHas = [&] {
        return bench::FindListRow(pList, u"bench-made") >= 0 && bench::FindListRow(pList, u"bench-made.txt") >= 0;
    };
    bench::PaintWatch treeWatch(frame.Tree(), treeHas);
    bench::PaintWatch listWatch(pList, listHas);
    const double start = Now();
    const int fd = ::mkdir(made.c_str(), 0755) == 0
                       ? ::open(madeFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)
                       : -1;
    if (fd < 0 || ::close(fd) != 0)
        return 4;
    const bool bShown = bench::WaitFor([&] { return treeWatch.m_bPainted && listWatch.m_bPainted; }, kChangeBoundMs);
    const double ms = bShown ? Now() - start : -1;
    ::unlink(madeFile.c_str());
    ::rmdir(made.c_str());
    std::printf("%.3f\n", ms);
    std::fflush(stdout);
    ::_exit(0);
}

// argv: kRefreshChild root: prints "ms" of F5 in the started window once its tree is whole,
// nothing changed: every folder's time checked, none read again.
int RunRefreshChild(const char* pszRoot)
{
    ::alarm(kChildBoundS);
    bench::StartedFrame frame;
    if (!frame.Start(pszRoot))
        return 4;
    if (!bench::WaitFor([&] { return !frame.Tree()->IsLoading(); }, 600000))
        return 4;
    QApplication::processEvents();
    const double start = Now();
    frame.Frame()->RouteCommand(ID_VIEW_REFRESH, CN_COMMAND, nullptr, nullptr);
    std::printf("%.3f\n", Now() - start);
    std::fflush(stdout);
    ::_exit(0);
}

// argv: kExpandChild root cap: prints "ms" from a person's expanding \d3 (selected and read
// before) until the reads of its ten subfolders, shown now, are back, with cap requests to
// the mount at a time.
int RunExpandChild(const char* pszRoot, const char* pszCap)
{
    ::alarm(kChildBoundS);
    bench::StartedFrame frame;
    if (!frame.Start(pszRoot))
        return 4;
    CBrowserView* pTree = frame.Tree();
    pTree->m_pLoad->nPerMount = std::atoi(pszCap);
    CTreeCtrl& tree = pTree->GetTreeCtrl();
    if (!bench::WaitFor([&] { return !pTree->IsLoading() && bench::FindTreeItem(tree, u"\\d3"); }, 60000))
        return 4;
    HTREEITEM hFolder = bench::FindTreeItem(tree, u"\\d3");
    tree.Select(hFolder, TVGN_CARET);
    if (!bench::WaitFor([&] { return !pTree->IsLoading(); }, 60000))
        return 4;
    auto* pWidget = static_cast<QWidget*>(pTree->GetWidget());
    pWidget->setFocus();
    QApplication::processEvents();
    const double start = Now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &release);
    const bool bRead = bench::WaitFor(
        [&] {
            for (HTREEITEM h = tree.GetChildItem(hFolder); h; h = tree.GetNextSiblingItem(h)) {
                if (pTree->IsItemUnread(h))
                    return false;
            }
            return tree.GetChildItem(hFolder) != nullptr;
        },
        60000);
    std::printf("%.3f\n", bRead ? Now() - start : -1.0);
    std::fflush(stdout);
    ::_exit(0);
}

// ---- Measures ---------------------------------------------------------------------------------

// Whether the process has ended: its main thread gone (what is left waits in the kernel).
bool HasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    return text.empty() || (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

// One close of the built program with \d3 hung; the ms from SIGTERM to its end, or -1.
double TimeHungClose(const std::string& program, const std::string& root, Mount& mount,
                     const std::vector<std::string>& env)
{
    std::strcpy(mount.Control().szHang, "/d3");
    const std::uint32_t nHeldBefore = mount.Control().nHeld.load();
    std::vector<std::string> envText;
    for (char** p = environ; *p; ++p)
        envText.push_back(*p);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {program, "--root", root};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    bool bHeld = false;
    for (int nWaited = 0; nWaited < 60000 && !bHeld; nWaited += 2) {
        bHeld = mount.Control().nHeld.load() > nHeldBefore;
        if (!bHeld)
            Pause(2);
    }
    // The window takes input by then; a moment more so that the hang is a running program's.
    Pause(300);
    const double start = Now();
    ::kill(pid, SIGTERM);
    double ms = -1;
    for (int nWaited = 0; nWaited < 10000; ++nWaited) {
        if (HasEnded(pid)) {
            ms = Now() - start;
            break;
        }
        Pause(1);
    }
    mount.Control().szHang[0] = 0;
    int status = 0;
    if (ms < 0)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    if (!bHeld || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "mounts: the hung close %s\n",
                     !bHeld ? "never reached the hung folder" : "did not end with status 0");
        return -1;
    }
    return ms;
}

std::string Dirname(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void Verdict(const char* pszWhat, double value, double target, const char* pszUnit)
{
    std::printf("  %s: %.2f%s (target <= %.2f%s)%s\n", pszWhat, value, pszUnit, target, pszUnit,
                value <= target ? "" : "  MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMode(argc, argv, kStayChild, 1))
        return RunStayChild(argv[2]);
    if (bench::ChildMode(argc, argv, kChangeChild, 2))
        return RunChangeChild(argv[2], argv[3]);
    if (bench::ChildMode(argc, argv, kRefreshChild, 1))
        return RunRefreshChild(argv[2]);
    if (bench::ChildMode(argc, argv, kExpandChild, 2))
        return RunExpandChild(argv[2], argv[3]);

    bench::SetProgramName("mounts");
    unsigned long long runs = 5;
    unsigned long long delayUs = 2000;
    std::string dir = "/var/tmp";
    std::string only;
    bool bSkipBig = false;
    bench::Options options(
        "[--runs K] [--delay-us N] [--dir HOSTDIR] [--skip-big] [--only launch|rows|calls|change|close|f5|cap]");
    options.Count("--runs", runs, 1, 1000)
        .Count("--delay-us", delayUs, 0, 1000000)
        .Text("--dir", dir)
        .Text("--only", only)
        .Switch("--skip-big", bSkipBig);
    if (!options.Parse(argc, argv))
        return 2;
    const auto wanted = [&](const char* pszMeasure) { return only.empty() || only == pszMeasure; };

    const std::string self = bench::SelfPath();
    const std::string binDir = Dirname(self);
    const std::string slowfs = binDir + "/slowfs/slowfs";
    const std::string program = binDir + "/../app/folvane";
    const std::string launch = binDir + "/launch";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        std::printf("mounts: skipped: /dev/fuse cannot be opened (%s)\n", std::strerror(errno));
        return 0;
    }
    if (::access(slowfs.c_str(), X_OK) != 0) {
        std::printf("mounts: skipped: slowfs was not built (no libfuse3 development files)\n");
        return 0;
    }
    const std::string base = bench::MakeBenchFolder(dir);
    if (base.empty())
        return 1;
    const bench::Hierarchy small{10, 1}, mid{10, 4}, big{10, 5};
    const std::string smallRoot = bench::PrepareHierarchy(base, small);
    const std::string midRoot = bench::PrepareHierarchy(base, mid);
    const bool bBig = !bSkipBig && (wanted("launch") || wanted("calls") || wanted("f5"));
    const std::string bigRoot = bBig ? bench::PrepareHierarchy(base, big) : std::string("-");
    if (smallRoot.empty() || midRoot.empty() || bigRoot.empty())
        return 1;

    Mount midMount;
    Mount bigMount;
    const std::string midPoint = base + "/mnt-" + mid.Name();
    const std::string bigPoint = base + "/mnt-" + big.Name();
    std::string why;
    if (!midMount.Start(slowfs, midRoot, midPoint, static_cast<unsigned>(delayUs), why) ||
        (bBig && !bigMount.Start(slowfs, bigRoot, bigPoint, static_cast<unsigned>(delayUs), why))) {
        std::printf("mounts: skipped: %s\n", why.c_str());
        return 0;
    }
    const bench::ProfileFolder profile;
    if (profile.Path().empty())
        return 1;
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", profile.Env()};
    std::printf("mounts: slowfs with %llu us per call over %s (%s), the kernel's caches of one second;\n"
                "hierarchies of 11,110 and 111,110 folders (10x4, 10x5); the program on the offscreen platform.\n"
                "Medians of %llu runs.\n\n",
                delayUs, base.c_str(), bench::FileSystemName(base), runs);
    const bench::Table table{.labelWidth = 44};
    bool bFailed = false;

    if (wanted("launch")) {
        const auto launchSide = [&](const std::string& root) {
            return bench::Side{{launch, "--launch-child", "painted", root, "0"}, env};
        };
        table.PrintHeader();
        const bench::Side local = launchSide(smallRoot);
        std::vector<std::pair<std::string, std::string>> cases = {{"11,110 folders on the mount", midPoint}};
        if (bBig)
            cases.push_back({"111,110 folders on the mount", bigPoint});
        for (const auto& [label, root] : cases) {
            bench::Pairs pairs;
            const bench::Side ours = launchSide(root);
            if (!bench::WarmUp(ours, local) || !bench::RunPairs(ours, local, runs, pairs)) {
                bFailed = true;
                continue;
            }
            table.PrintRow(("launch, " + label).c_str(), pairs.ours);
            table.PrintRow("launch, 10 local folders", pairs.reference);
            Verdict(("launch until input, " + label + " / local, median ratio").c_str(), bench::MedianRatio(pairs), 1.5,
                    "x");
        }
        std::printf("\n");
    }

    if (wanted("rows")) {
        const bench::FlatFolder layout{.files = 100000,
                                       .folders = 1000,
                                       .extensions = {".txt", ".c", ".h", ".png", ".jpg", ".pdf", ".html", ".zip"}};
        const std::string parent = base + "/list-100000";
        const std::string flatRoot = parent + "/entries";
        const std::string flatPoint = base + "/mnt-list-100000";
        Mount flatMount;
        if (!bench::MakeDir(parent) || !bench::PrepareFlatFolder(flatRoot, layout) ||
            !flatMount.Start(slowfs, flatRoot, flatPoint, static_cast<unsigned>(delayUs), why)) {
            std::printf("mounts: the rows measure was skipped: %s\n", why.empty() ? "no folder" : why.c_str());
        } else {
            std::vector<double> whole, own;
            for (unsigned long long i = 0; i < runs; ++i) {
                Pause(1100);  // the kernel's caches of the run before have lapsed
                bench::Sample sample;
                const bench::Side side{
                    {launch, "--launch-child", "rows", flatPoint, "0"}, env, [](bench::Sample&) { return true; }};
                double readyMs = 0, wholeMs = 0, rowsMs = 0;
                long peakKb = 0;
                int nLoading = 0;
                if (!bench::TimeProcess(side, sample) ||
                    std::sscanf(sample.output.c_str(), "%lf %lf %ld %d %lf", &readyMs, &wholeMs, &peakKb, &nLoading,
                                &rowsMs) != 5) {
                    bFailed = true;
                    break;
                }
                whole.push_back(sample.wallMs);
                own.push_back(rowsMs);
            }
            if (!whole.empty()) {
                std::printf("launch on 100,000 files on the mount, until input and the first rows: %.0f ms from main\n",
                            bench::Median(own));
                Verdict("  ... as a whole process (median)", bench::Median(whole) / 1000.0, 0.5, " s");
            }
        }
        std::printf("\n");
    }

    if (wanted("calls") && bBig) {
        std::vector<double> calls;
        for (unsigned long long i = 0; i < runs; ++i) {
            const std::uint64_t nBefore = bigMount.Control().nCalls.load();
            bench::Sample sample;
            if (!bench::TimeProcess(bench::Side{{self, kStayChild, bigPoint}, env}, sample)) {
                bFailed = true;
                break;
            }
            calls.push_back(static_cast<double>(bigMount.Control().nCalls.load() - nBefore));
        }
        if (!calls.empty())
            Verdict("calls in the first 10 s after launch, 111,110 folders (median)", bench::Median(calls), 500, "");
    }

    if (wanted("change")) {
        std::vector<double> ms;
        int nNotShown = 0;
        for (unsigned long long i = 0; i < runs; ++i) {
            bench::Sample sample;
            if (!bench::TimeProcess(bench::Side{{self, kChangeChild, midPoint, midRoot},
                                                env,
                                                [](bench::Sample& s) { return !s.output.empty(); }},
                                    sample)) {
                bFailed = true;
                break;
            }
            const double value = std::strtod(sample.output.c_str(), nullptr);
            if (value < 0)
                ++nNotShown;
            ms.push_back(value < 0 ? INFINITY : value);
        }
        if (!ms.empty()) {
            Verdict("a folder made on the backing side until both panes show it (median)", bench::Median(ms) / 1000, 5,
                    " s");
            if (nNotShown)
                std::printf("  not shown within %d s in %d runs\n", kChangeBoundMs / 1000, nNotShown);
        }
    }

    if (wanted("close")) {
        std::vector<double> ms;
        for (unsigned long long i = 0; i < runs; ++i) {
            const double value = TimeHungClose(program, midPoint, midMount, env);
            if (value < 0) {
                bFailed = true;
                break;
            }
            ms.push_back(value);
        }
        if (!ms.empty())
            Verdict("SIGTERM until the program has ended, \\d3 hung (median)", bench::Median(ms), 1000, " ms");
    }

    if (wanted("cap")) {
        for (const char* pszCap : {"1", "2", "4", "8", "16"}) {
            std::vector<double> ms;
            for (unsigned long long i = 0; i < runs; ++i) {
                bench::Sample sample;
                if (!bench::TimeProcess(bench::Side{{self, kExpandChild, midPoint, pszCap},
                                                    env,
                                                    [](bench::Sample& s) { return !s.output.empty(); }},
                                        sample)) {
                    bFailed = true;
                    break;
                }
                ms.push_back(std::strtod(sample.output.c_str(), nullptr));
            }
            if (!ms.empty())
                std::printf("  expanding \\d3 until its 10 subfolders are read, %2s at a time (median): %.1f ms\n",
                            pszCap, bench::Median(ms));
        }
    }

    if (wanted("f5") && bBig) {
        std::vector<double> ms;
        for (unsigned long long i = 0; i < runs; ++i) {
            bench::Sample sample;
            if (!bench::TimeProcess(bench::Side{{self, kRefreshChild, bigRoot},
                                                env,
                                                [](bench::Sample& s) { return !s.output.empty(); }},
                                    sample)) {
                bFailed = true;
                break;
            }
            ms.push_back(std::strtod(sample.output.c_str(), nullptr));
        }
        if (!ms.empty())
            std::printf("  F5 on 111,110 local folders, nothing changed (median): %.1f ms\n", bench::Median(ms));
    }
    return bFailed ? 1 : 0;
}
