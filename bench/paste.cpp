// Pasting: Folvane's Paste of a Copy and of a Cut of 20,000 files of 4 KiB, in the real
// frame, against `cp -r` and `mv` on the same files, in the same run.
//
//   paste [--runs K] [--dir HOSTDIR]
//
// The device root is HOSTDIR/folvane-bench/paste (HOSTDIR /var/tmp by default); it holds
// "src", a folder of 20,000 files of 4 KiB (made once), and "out", empty before each run.
// Each run is a child process of its own that first brings back its starting state untimed
// (out emptied, or the files moved back into src) and writes it to the disk. Our child then
// starts the whole frame on the offscreen platform, selects src in the tree and every row of
// the list, runs Copy or Cut, selects out, and times the Paste command from its start until
// the list shows out's rows painted: what a person waits for after the key press. The
// reference copies or moves the same files as a whole process: `cp -r src/. out/`, or
// `mv -t out` with every file named. The sides alternate, pair by pair.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include <cerrno>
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
#include "platform/win32/device.h"
#include "res/resource.h"
#include "tree/BrowserView.h"

namespace {

constexpr const char kOursChild[] = "--paste-ours";
constexpr const char kToolChild[] = "--paste-tool";
constexpr int kFiles = 20000;
constexpr int kFileBytes = 4096;

using bench::Now;
using bench::RunTool;
using bench::SyncFolder;

std::string FileName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "p%05d.dat", i);
    return name;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    return names;
}

// The starting state: every file in src, nothing in out.
bool Restore(const std::string& root)
{
    const std::string src = root + "/src";
    const std::string out = root + "/out";
    for (const std::string& name : Names(out)) {
        const std::string from = out + "/" + name;
        const std::string to = src + "/" + name;
        struct stat st;
        // A copy goes; a moved file goes back where it came from.
        if (::lstat(to.c_str(), &st) == 0 ? ::unlink(from.c_str()) != 0 : ::rename(from.c_str(), to.c_str()) != 0) {
            std::fprintf(stderr, "paste: cannot clear %s: %s\n", from.c_str(), std::strerror(errno));
            return false;
        }
    }
    SyncFolder(root);
    return Names(src).size() == static_cast<std::size_t>(kFiles);
}

HTREEITEM ChildItem(CTreeCtrl& tree, LPCWSTR pszName)
{
    WCHAR szLabel[MAX_PATH];
    for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h; h = tree.GetNextSiblingItem(h)) {
        if (tree.GetItemText(h, szLabel, MAX_PATH) && std::u16string(szLabel) == pszName)
            return h;
    }
    return nullptr;
}

// Our side, inside the started frame. Prints "pasteMs refillMs": the paste until painted,
// and for reference one more refill of the same folder alone.
int RunOurs(int argc, char** argv, bool bCut, const std::string& root)
{
    std::string error;
    if (!DeviceSetRoot(root, &error)) {
        std::fprintf(stderr, "paste: cannot open the device root: %s\n", error.c_str());
        return 4;
    }
    bench::UseOffscreenPlatform();
    QApplication app(argc, argv);
    if (!theApp.StartUp()) {
        std::fprintf(stderr, "paste: the main window did not start\n");
        return 4;
    }
    auto* pFrame = static_cast<CMainFrame*>(theApp.m_pMainWnd);
    CBrowserView* pTree = pFrame->m_pBrowserView;
    CFolderView* pList = pFrame->m_pFolderView;
    CTreeCtrl& tree = pTree->GetTreeCtrl();
    CListCtrl& list = pList->GetListCtrl();
    HTREEITEM hSrc = ChildItem(tree, u"src");
    HTREEITEM hOut = ChildItem(tree, u"out");
    if (!hSrc || !hOut) {
        std::fprintf(stderr, "paste: the tree lacks src or out\n");
        return 4;
    }
    tree.Select(hSrc, TVGN_CARET);
    QApplication::processEvents();
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    // The command goes to the pane with the focus, as a key press would.
    pList->SetFocus();
    QApplication::processEvents();
    pFrame->RouteCommand(bCut ? ID_EDIT_CUT : ID_EDIT_COPY, CN_COMMAND, nullptr, nullptr);
    tree.Select(hOut, TVGN_CARET);
    QApplication::processEvents();

    bench::PaintWatch watch(pList);
    QApplication::processEvents();
    watch.m_bPainted = false;

    const double start = Now();
    pFrame->RouteCommand(ID_EDIT_PASTE, CN_COMMAND, nullptr, nullptr);
    for (int i = 0; i < 100 && !watch.m_bPainted; ++i)
        QApplication::processEvents();
    const double ms = Now() - start;
    if (!watch.m_bPainted || list.GetItemCount() != kFiles) {
        std::fprintf(stderr, "paste: %d rows painted, expected %d\n", list.GetItemCount(), kFiles);
        return 3;
    }

    watch.m_bPainted = false;
    const double refillStart = Now();
    pList->FillList();
    for (int i = 0; i < 100 && !watch.m_bPainted; ++i)
        QApplication::processEvents();
    const double refillMs = Now() - refillStart;
    std::printf("%.3f %.3f\n", ms, refillMs);
    std::fflush(stdout);
    ::_exit(0);
}

int RunChild(int argc, char** argv, bool bOurs, const std::string& op, const std::string& root)
{
    const bool bCut = op == "move";
    if (!Restore(root)) {
        std::fprintf(stderr, "paste: cannot bring back the starting state in %s\n", root.c_str());
        return 3;
    }
    if (bOurs)
        return RunOurs(argc, argv, bCut, root);

    double ms = 0;
    if (bCut) {
        std::vector<std::string> args = {"mv", "-t", root + "/out"};
        for (int i = 0; i < kFiles; ++i)
            args.push_back(root + "/src/" + FileName(i));
        ms = RunTool(args);
    } else {
        ms = RunTool({"cp", "-r", root + "/src/.", root + "/out/"});
    }
    if (ms < 0 || Names(root + "/out").size() != static_cast<std::size_t>(kFiles))
        return 3;
    std::printf("%.3f 0\n", ms);
    return 0;
}

bool WriteFile(const std::string& path)
{
    static char chunk[kFileBytes];
    for (int i = 0; i < kFileBytes; ++i)
        chunk[i] = static_cast<char>('a' + (i * 7) % 26);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, chunk, sizeof chunk) == static_cast<ssize_t>(sizeof chunk);
    return ::close(fd) == 0 && ok;
}

bool Prepare(const std::string& root)
{
    if (!bench::MakeDir(root) || !bench::MakeDir(root + "/src") || !bench::MakeDir(root + "/out"))
        return false;
    if (!Restore(root) || Names(root + "/src").size() != static_cast<std::size_t>(kFiles)) {
        std::fprintf(stderr, "paste: making %d files in %s/src\n", kFiles, root.c_str());
        for (int i = 0; i < kFiles; ++i) {
            if (!WriteFile(root + "/src/" + FileName(i))) {
                std::fprintf(stderr, "paste: cannot write %s: %s\n", FileName(i).c_str(), std::strerror(errno));
                return false;
            }
        }
        SyncFolder(root);
    }
    return Names(root + "/src").size() == static_cast<std::size_t>(kFiles);
}

struct Report {
    double ms = 0;
    double refillMs = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMode(argc, argv, kOursChild, 2) || bench::ChildMode(argc, argv, kToolChild, 2))
        return RunChild(argc, argv, std::strcmp(argv[1], kOursChild) == 0, argv[2], argv[3]);
    bench::SetProgramName("paste");
    unsigned long long runs = 11;
    std::string dir = "/var/tmp";
    bench::Options options("[--runs K] [--dir HOSTDIR]");
    options.Count("--runs", runs, 1).Text("--dir", dir);
    if (!options.Parse(argc, argv))
        return 2;
    const std::string base = bench::MakeBenchFolder(dir);
    const std::string root = base + "/paste";
    const std::string self = bench::SelfPath();
    if (base.empty() || self.empty() || !Prepare(root))
        return 1;

    const bench::ProfileFolder profile;
    if (profile.Path().empty())
        return 1;
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", profile.Env()};
    const auto ownTime = [](bench::Sample& sample) {
        Report report;
        if (std::sscanf(sample.output.c_str(), "%lf %lf", &report.ms, &report.refillMs) != 2 || report.ms <= 0)
            return false;
        sample.ms = report.ms;
        return true;
    };

    struct Measure {
        const char* pszLabel;
        const char* pszTool;
        const char* pszOp;
        double target;
    };
    const Measure measures[] = {
        {"Paste of a Copy, until painted", "cp -r", "copy", 1.3},
        {"Paste of a Cut, until painted", "mv", "move", 1.2},
    };
    std::printf("paste: %d files of %d bytes in %s (%s)\n", kFiles, kFileBytes, root.c_str(),
                bench::FileSystemName(root));
    std::printf("%llu runs of each, interleaved, after one warm-up\n\n", runs);
    const bench::Table table{.labelWidth = 34, .processColumn = true};
    table.PrintHeader();
    int status = 0;
    for (const Measure& m : measures) {
        const bench::Side ours{{self, kOursChild, m.pszOp, root}, env, ownTime};
        const bench::Side tool{{self, kToolChild, m.pszOp, root}, env, ownTime};
        bench::Pairs pairs;
        if (!bench::WarmUp(ours, tool) || !bench::RunPairs(ours, tool, runs, pairs)) {
            status = 1;
            continue;
        }
        table.PrintRow(m.pszLabel, pairs.ours);
        table.PrintRow(m.pszTool, pairs.reference);
        std::vector<double> refills;
        for (const bench::Sample& sample : pairs.ours) {
            Report report;
            std::sscanf(sample.output.c_str(), "%lf %lf", &report.ms, &report.refillMs);
            refills.push_back(report.refillMs);
        }
        const double ratio = bench::MedianRatio(pairs);
        std::printf("  median of %llu paired ratios: %.2f (target %.2f)%s; of it, listing out's %d rows again "
                    "alone takes %.0f ms (median)\n",
                    runs, ratio, m.target, ratio <= m.target ? "" : "  MISSED", kFiles, bench::Median(refills));
        std::fflush(stdout);
    }
    Restore(root);
    return status;
}
