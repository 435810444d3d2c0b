// Deleting and cancelling in the real frame, as a person waits for it: the Delete command
// answered Yes, against `rm -rf` on the same data in the same run, and Cancel pressed in
// the progress window while one large file is copied.
//
//   frame_ops [--runs K] [--tree-runs K] [--cancel-runs K] [--cancel-gib N]
//             [--cancel-after MS] [--dir HOSTDIR] [--only files|tree|cancel]
//
//   files   Delete of 20,000 files of 4 KiB (every row of one folder), against `rm -rf`
//           with every file named.
//   tree    Delete of a folder holding 111,110 folders (fan-out 10, depth 5, three empty
//           files in each; the one row of its top folder is selected), against `rm -rf`.
//   cancel  Copy + Paste of one file of N GiB (8 by default): MS ms (1500) after the Paste
//           command, a timer looks for the progress window's Cancel button and clicks it;
//           timed from the press until the command has returned and the window takes
//           events again, and the partial file is looked for. No reference. Skipped, with a
//           message, when the disk lacks room for the file and its copy.
//
// The data is made once under HOSTDIR/folvane-bench (HOSTDIR /var/tmp by default): the
// hierarchy is the one tree_load uses, and frame_ops/ holds the rest. Each run is a child
// process of its own that first makes its starting state untimed (a fresh copy of what is
// deleted, or an empty out) and writes it to the disk. Our child starts the whole frame on
// the offscreen platform as the program starts it (its progress window included), waits
// for the tree to load, selects the folder and the rows, and times the command through the
// frame's routing until the list shows the rows gone, painted; the Delete question is
// answered Yes through the framework's presenter. While it runs, a 5 ms timer measures the
// longest time the window took no events (until half a second after the paint). The
// reference is the tool's whole process. The sides alternate, pair by pair.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "bench/harness/answer_watch.h"
#include "bench/harness/harness.h"
#include "bench/harness/paint_watch.h"
#include "bench/harness/window.h"
#include "list/FolderView.h"
#include "res/resource.h"

namespace {

constexpr const char kOursChild[] = "--frame-ops-ours";
constexpr const char kToolChild[] = "--frame-ops-tool";
constexpr const char kCancelChild[] = "--frame-ops-cancel";
constexpr int kFiles = 20000;
constexpr int kFileBytes = 4096;
constexpr unsigned long long kGiB = 1ULL << 30;
const bench::Hierarchy kTree{10, 5};
// A child that has not ended by then is stuck: its alarm ends it, and the run fails.
constexpr unsigned kChildBoundS = 900;
// The tree's load before the measurement.
constexpr int kLoadBoundMs = 600000;
// How long after the paint the window is still watched for not answering.
constexpr int kSettleMs = 500;
// The command returns once its work has ended and the list is refilled; the paint then
// comes at once, or the run fails.
constexpr int kPaintBoundMs = 60000;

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

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Where each measure's data lives, from the program's folder under the bench folder.
struct Places {
    explicit Places(const std::string& programFolder)
        : folder(programFolder),
          files(folder + "/files-source"),
          filesRoot(folder + "/delete-files"),
          tree(folder.substr(0, folder.rfind('/')) + "/" + kTree.Name()),
          treeRoot(folder + "/delete-tree"),
          cancelRoot(folder + "/cancel")
    {
    }
    std::string folder;      // the program's own, under the bench folder
    std::string files;       // the 20,000 files, copied into filesRoot/del for each run
    std::string filesRoot;   // a device root
    std::string tree;        // the hierarchy, copied into treeRoot for each run
    std::string treeRoot;    // a device root
    std::string cancelRoot;  // a device root: src/huge.bin and out
};

// ---- The delete children ---------------------------------------------------------------------

// The starting state: a fresh copy of what is deleted.
bool Restore(const Places& places, bool bTree)
{
    if (bTree) {
        const std::string copy = places.treeRoot + "/" + kTree.Name();
        if (!bench::RemoveTree(copy) || RunTool({"cp", "-r", places.tree, places.treeRoot + "/"}) < 0)
            return false;
    } else {
        const std::string del = places.filesRoot + "/del";
        if (Names(del).size() != static_cast<std::size_t>(kFiles) &&
            (!bench::RemoveTree(del) || !bench::MakeDir(del) || RunTool({"cp", "-r", places.files + "/.", del}) < 0))
            return false;
    }
    SyncFolder(bTree ? places.treeRoot : places.filesRoot);
    return true;
}

bool Deleted(const Places& places, bool bTree)
{
    const bool ok = bTree ? !Exists(places.treeRoot + "/" + kTree.Name()) : Names(places.filesRoot + "/del").empty();
    if (!ok)
        std::fprintf(stderr, "frame_ops: after the delete, %s is still there\n", bTree ? "the tree" : "some file");
    return ok;
}

// Our side. Prints "ms longestGapMs": the Delete command until the list shows the rows
// gone, painted, and the longest time the window took no events.
int RunOursDelete(const Places& places, bool bTree)
{
    bench::StartedFrame frame;
    if (!frame.Start(bTree ? places.treeRoot : places.filesRoot) || !frame.WaitUntilWhole(kLoadBoundMs))
        return 4;
    bench::AnsweringPresenter presenter;
    CFolderView* pList = frame.List();
    CListCtrl& list = pList->GetListCtrl();
    if (!bench::ShowFolder(frame, bTree ? u"\\" : u"\\del"))
        return 4;
    const int nSelected = bench::SelectRows(pList, bTree ? bench::Wide(kTree.Name().c_str()) : u"");
    if (nSelected != (bTree ? 1 : kFiles)) {
        std::fprintf(stderr, "frame_ops: %d rows selected\n", nSelected);
        return 4;
    }
    // The command goes to the pane with the focus, as the Delete key would.
    pList->SetFocus();
    QApplication::processEvents();

    bench::PaintWatch watch(pList, [&] { return list.GetItemCount() == 0; });
    bench::AnswerWatch answers;
    answers.Start();
    const double start = Now();
    frame.Frame()->RouteCommand(ID_FILE_DELETE, CN_COMMAND, nullptr, nullptr);
    const bool bPainted = bench::WaitFor([&] { return watch.m_bPainted; }, kPaintBoundMs);
    const double ms = Now() - start;
    bench::WaitFor([] { return false; }, kSettleMs);
    const double longestGapMs = answers.Stop();
    presenter.PrintReports();
    const auto nQuestions = std::count_if(presenter.boxes.begin(), presenter.boxes.end(),
                                          [](const bench::AnsweringPresenter::Box& box) { return box.bQuestion; });
    if (nQuestions != 1)
        std::fprintf(stderr, "frame_ops: the Delete asked %d questions, not one\n", static_cast<int>(nQuestions));
    if (!bPainted) {
        std::fprintf(stderr, "frame_ops: the list still shows %d rows\n", list.GetItemCount());
        return 3;
    }
    if (!Deleted(places, bTree))
        return 3;
    std::printf("%.3f %.3f\n", ms, longestGapMs);
    std::fflush(stdout);
    ::_exit(0);
}

int RunDeleteChild(bool bOurs, const std::string& op, const std::string& folder)
{
    ::alarm(kChildBoundS);
    const Places places(folder);
    const bool bTree = op == "tree";
    if (!Restore(places, bTree)) {
        std::fprintf(stderr, "frame_ops: cannot make the copy to delete\n");
        return 3;
    }
    if (bOurs)
        return RunOursDelete(places, bTree);
    double ms = 0;
    if (bTree) {
        ms = RunTool({"rm", "-rf", places.treeRoot + "/" + kTree.Name()});
    } else {
        std::vector<std::string> args = {"rm", "-rf"};
        for (int i = 0; i < kFiles; ++i)
            args.push_back(places.filesRoot + "/del/" + FileName(i));
        ms = RunTool(args);
    }
    if (ms < 0 || !Deleted(places, bTree))
        return 3;
    std::printf("%.3f 0\n", ms);
    return 0;
}

// ---- The cancel child ------------------------------------------------------------------------

// The progress window's Cancel button, once a person could press it.
QPushButton* CancelButton()
{
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (!pWindow->isVisible())
            continue;
        auto* pButton = pWindow->findChild<QPushButton*>(QStringLiteral("progressCancel"));
        if (pButton && pButton->isVisible() && pButton->isEnabled())
            return pButton;
    }
    return nullptr;
}

// What a stopped copy left in out: 0 nothing, 1 something short of the whole file, 2 the
// whole copy.
int Leftover(const std::string& out, unsigned long long bytes)
{
    int state = 0;
    for (const std::string& name : Names(out)) {
        struct stat st;
        const bool bWhole = ::lstat((out + "/" + name).c_str(), &st) == 0 && name == "huge.bin" &&
                            static_cast<unsigned long long>(st.st_size) == bytes;
        state = std::max(state, bWhole ? 2 : 1);
        if (!bWhole)
            std::fprintf(stderr, "frame_ops: the cancelled copy left %s (%lld bytes)\n", name.c_str(),
                         static_cast<long long>(st.st_size));
    }
    return state;
}

// argv: kCancelChild root bytes afterMs
// Prints "pressMs returnMs answerMs longestGapMs leftover", the times from the Paste
// command: the press (-1 when the command returned before one could be made), its return,
// the window taking events again; then what Leftover says of out.
int RunCancelChild(const std::string& root, const char* pszBytes, const char* pszAfterMs)
{
    ::alarm(kChildBoundS);
    const unsigned long long bytes = std::strtoull(pszBytes, nullptr, 10);
    const double afterMs = std::strtod(pszAfterMs, nullptr);
    const std::string out = root + "/out";
    for (const std::string& name : Names(out)) {
        if (!bench::RemoveTree(out + "/" + name))
            return 3;
    }
    SyncFolder(root);

    bench::StartedFrame frame;
    if (!frame.Start(root) || !frame.WaitUntilWhole(kLoadBoundMs))
        return 4;
    bench::AnsweringPresenter presenter;
    CFolderView* pList = frame.List();
    if (!bench::ShowFolder(frame, u"\\src") || bench::SelectRows(pList, u"huge.bin") != 1) {
        std::fprintf(stderr, "frame_ops: no row for huge.bin\n");
        return 4;
    }
    pList->SetFocus();
    QApplication::processEvents();
    frame.Frame()->RouteCommand(ID_EDIT_COPY, CN_COMMAND, nullptr, nullptr);
    if (!bench::ShowFolder(frame, u"\\out"))
        return 4;

    double start = 0;
    double pressAt = -1;
    bool bReturned = false;
    // A person presses as soon as the window lets them after the moment is due.
    QTimer press;
    press.setTimerType(Qt::PreciseTimer);
    press.setInterval(5);
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (bReturned || pressAt >= 0 || Now() - start < afterMs)
            return;
        if (QPushButton* pButton = CancelButton()) {
            pressAt = Now();
            pButton->click();
        }
    });
    bench::AnswerWatch answers;
    press.start();
    answers.Start();
    start = Now();
    frame.Frame()->RouteCommand(ID_EDIT_PASTE, CN_COMMAND, nullptr, nullptr);
    const double returnAt = Now();
    bReturned = true;
    double answerAt = -1;
    QTimer::singleShot(0, [&] { answerAt = Now(); });
    bench::WaitFor([&] { return answerAt >= 0; }, kPaintBoundMs);
    const double longestGapMs = answers.Stop();
    press.stop();
    presenter.PrintReports();
    const int leftover = Leftover(out, bytes);
    std::printf("%.3f %.3f %.3f %.3f %d\n", pressAt >= 0 ? pressAt - start : -1, returnAt - start, answerAt - start,
                longestGapMs, leftover);
    std::fflush(stdout);
    ::_exit(0);
}

// ---- The data ------------------------------------------------------------------------------

bool PrepareFiles(const Places& places)
{
    if (!bench::MakeDir(places.files) || !bench::MakeDir(places.filesRoot))
        return false;
    if (Names(places.files).size() == static_cast<std::size_t>(kFiles))
        return true;
    std::fprintf(stderr, "frame_ops: making %d files in %s\n", kFiles, places.files.c_str());
    for (int i = 0; i < kFiles; ++i) {
        if (!bench::WriteFile(places.files + "/" + FileName(i), kFileBytes)) {
            std::fprintf(stderr, "frame_ops: cannot write %s\n", FileName(i).c_str());
            return false;
        }
    }
    SyncFolder(places.files);
    return true;
}

// The large file, made once for its size: a marker beside the root says a making ended.
bool PrepareHuge(const Places& places, unsigned long long bytes)
{
    const std::string markerPrefix = "cancel.";
    const std::string marker = places.folder + "/" + markerPrefix + std::to_string(bytes) + ".complete";
    const std::string huge = places.cancelRoot + "/src/huge.bin";
    const bool bMade = Exists(marker);
    char what[64];
    std::snprintf(what, sizeof what, "the cancel inside one %llu GiB file", bytes / kGiB);
    if (!bench::MakeDir(places.cancelRoot) || !bench::MakeDir(places.cancelRoot + "/src") ||
        !bench::MakeDir(places.cancelRoot + "/out"))
        return false;
    // Room for the copy each run makes, and for the file itself when it is still to make.
    if (!bench::RoomFor(places.cancelRoot, bMade ? bytes : 2 * bytes, what))
        return false;
    if (bMade)
        return true;
    std::fprintf(stderr, "frame_ops: making %s\n", huge.c_str());
    for (const std::string& name : Names(places.cancelRoot + "/src"))
        ::unlink((places.cancelRoot + "/src/" + name).c_str());
    // A file of another size goes, and its marker with it.
    for (const std::string& name : Names(places.folder)) {
        if (name.rfind(markerPrefix, 0) == 0)
            ::unlink((places.folder + "/" + name).c_str());
    }
    bool ok = bench::WriteFile(huge, bytes);
    SyncFolder(places.cancelRoot);
    ok = ok && bench::WriteFile(marker, 0);
    if (!ok)
        std::fprintf(stderr, "frame_ops: cannot make %s\n", huge.c_str());
    return ok;
}

struct Summary {
    std::string label;
    std::string reference;
    double oursMs;
    double toolMs;
    double ratio;
    double gapMs;
    double worstGapMs;
};

double Worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMode(argc, argv, kOursChild, 2) || bench::ChildMode(argc, argv, kToolChild, 2))
        return RunDeleteChild(std::strcmp(argv[1], kOursChild) == 0, argv[2], argv[3]);
    if (bench::ChildMode(argc, argv, kCancelChild, 3))
        return RunCancelChild(argv[2], argv[3], argv[4]);
    bench::SetProgramName("frame_ops");
    unsigned long long runs = 5;
    unsigned long long treeRuns = 3;
    unsigned long long cancelRuns = 3;
    unsigned long long cancelGiB = 8;
    unsigned long long cancelAfterMs = 1500;
    std::string dir = "/var/tmp";
    std::string only;
    bench::Options options("[--runs K] [--tree-runs K] [--cancel-runs K] [--cancel-gib N] [--cancel-after MS] "
                           "[--dir HOSTDIR] [--only files|tree|cancel]");
    options.Count("--runs", runs, 1)
        .Count("--tree-runs", treeRuns, 1)
        .Count("--cancel-runs", cancelRuns, 1)
        .Count("--cancel-gib", cancelGiB, 1, 256)
        .Count("--cancel-after", cancelAfterMs, 0, 600000)
        .Text("--dir", dir)
        .Text("--only", only);
    if (!options.Parse(argc, argv))
        return 2;
    if (!only.empty() && only != "files" && only != "tree" && only != "cancel") {
        std::fprintf(stderr, "frame_ops: no measure named %s\n", only.c_str());
        return 2;
    }
    const std::string base = bench::MakeBenchFolder(dir);
    const std::string folder = base + "/frame_ops";
    const std::string self = bench::SelfPath();
    if (base.empty() || self.empty() || !bench::MakeDir(folder))
        return 1;
    const Places places(folder);
    const bench::ProfileFolder profile;
    if (profile.Path().empty())
        return 1;
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", profile.Env()};
    const auto ownTime = [](bench::Sample& sample) {
        sample.ms = std::strtod(sample.output.c_str(), nullptr);
        return sample.ms > 0;
    };
    const auto gapOf = [](const bench::Sample& sample) {
        const char* pszSecond = std::strchr(sample.output.c_str(), ' ');
        return pszSecond ? std::strtod(pszSecond, nullptr) : 0;
    };

    std::printf("frame_ops: in %s (%s)\n", folder.c_str(), bench::FileSystemName(folder));
    std::printf("Folvane: from the command until the list shows the result painted; the tool: its whole process.\n"
                "Paired runs, interleaved.\n\n");
    const bench::Table table{.labelWidth = 34, .processColumn = true};
    int status = 0;
    std::vector<Summary> summaries;

    // Every run of the tree copies it afresh, which warms the caches for both sides alike;
    // a warm-up would only add a minute.
    struct Delete {
        const char* pszOp;
        const char* pszLabel;
        unsigned long long runs;
        bool bWarmUp;
    };
    const Delete deletes[] = {
        {"files", "Delete, 20,000 files", runs, true},
        {"tree", "Delete, 111,110 folders", treeRuns, false},
    };
    bool bHeader = false;
    for (const Delete& d : deletes) {
        if (!only.empty() && only != d.pszOp)
            continue;
        const bool bTree = std::strcmp(d.pszOp, "tree") == 0;
        if (bTree ? bench::PrepareHierarchy(base, kTree).empty() || !bench::MakeDir(places.treeRoot)
                  : !PrepareFiles(places)) {
            status = 1;
            continue;
        }
        const bench::Side ours{{self, kOursChild, d.pszOp, folder}, env, ownTime};
        const bench::Side tool{{self, kToolChild, d.pszOp, folder}, env, ownTime};
        bench::Pairs pairs;
        if ((d.bWarmUp && !bench::WarmUp(ours, tool)) || !bench::RunPairs(ours, tool, d.runs, pairs)) {
            status = 1;
            continue;
        }
        if (!bHeader)
            table.PrintHeader();
        bHeader = true;
        table.PrintRow(d.pszLabel, pairs.ours);
        table.PrintRow("rm -rf", pairs.reference);
        std::vector<double> gaps, oursMs, toolMs;
        for (std::size_t i = 0; i < pairs.ours.size(); ++i) {
            gaps.push_back(gapOf(pairs.ours[i]));
            oursMs.push_back(pairs.ours[i].ms);
            toolMs.push_back(pairs.reference[i].ms);
        }
        const double ratio = bench::MedianRatio(pairs);
        const double gap = bench::Median(gaps);
        std::printf("  median of %llu paired ratios: %.2f%s\n", d.runs, ratio, d.bWarmUp ? "" : " (no warm-up)");
        std::printf("  the window took no events for up to %.0f ms (median of the runs' longest; the longest %.0f;"
                    " target <= 100)%s\n",
                    gap, Worst(gaps), gap <= 100 ? "" : "  MISSED");
        std::fflush(stdout);
        summaries.push_back(
            {d.pszLabel, "rm -rf", bench::Median(oursMs), bench::Median(toolMs), ratio, gap, Worst(gaps)});
    }

    if (only.empty() || only == "cancel") {
        const unsigned long long bytes = cancelGiB * kGiB;
        if (PrepareHuge(places, bytes)) {
            const bench::Side cancel{
                {self, kCancelChild, places.cancelRoot, std::to_string(bytes), std::to_string(cancelAfterMs)},
                env,
                [](bench::Sample&) { return true; }};
            struct Run {
                double pressMs = -1, returnMs = 0, answerMs = 0, gapMs = 0;
                int leftover = 0;
            };
            std::vector<Run> results;
            bench::Sample warm;
            bool ok = bench::TimeProcess(cancel, warm);
            for (unsigned long long i = 0; ok && i < cancelRuns; ++i) {
                bench::Sample sample;
                Run run;
                ok = bench::TimeProcess(cancel, sample) &&
                     std::sscanf(sample.output.c_str(), "%lf %lf %lf %lf %d", &run.pressMs, &run.returnMs,
                                 &run.answerMs, &run.gapMs, &run.leftover) == 5;
                if (ok)
                    results.push_back(run);
            }
            if (!ok) {
                std::fprintf(stderr, "frame_ops: a cancel run failed\n");
                status = 1;
            } else {
                std::printf("\n  Cancel inside one file of %llu GiB, pressed from %llu ms after Paste (%llu runs after"
                            " one warm-up)\n",
                            cancelGiB, cancelAfterMs, cancelRuns);
                std::vector<double> toReturn, toAnswer, pressAt, gaps, returns;
                int nGone = 0, nPartial = 0, nWhole = 0, nEarly = 0, nUnpressedWhole = 0;
                for (const Run& run : results) {
                    gaps.push_back(run.gapMs);
                    returns.push_back(run.returnMs);
                    if (run.pressMs >= 0) {
                        pressAt.push_back(run.pressMs);
                        toReturn.push_back(run.returnMs - run.pressMs);
                        toAnswer.push_back(run.answerMs - run.pressMs);
                        nGone += run.leftover == 0;
                        nPartial += run.leftover == 1;
                        nWhole += run.leftover == 2;
                    } else if (run.returnMs < static_cast<double>(cancelAfterMs)) {
                        ++nEarly;
                    } else {
                        nUnpressedWhole += run.leftover == 2;
                    }
                }
                const int nPressed = static_cast<int>(pressAt.size());
                const int nRuns = static_cast<int>(results.size());
                if (nPressed > 0) {
                    std::printf("  pressed in %d of %d runs, at %.0f ms after Paste (median)\n", nPressed, nRuns,
                                bench::Median(pressAt));
                    std::printf("  from the press until the command returned: %.0f ms (median, the longest %.0f)\n",
                                bench::Median(toReturn), Worst(toReturn));
                    std::printf("  from the press until the window took events again: %.0f ms (median, the longest"
                                " %.0f)\n",
                                bench::Median(toAnswer), Worst(toAnswer));
                    std::printf("  after the press the partial file was gone in %d, left in part in %d, whole in %d"
                                " of %d runs\n",
                                nGone, nPartial, nWhole, nPressed);
                }
                if (nEarly > 0)
                    std::printf("  in %d of %d runs the copy ended before the press was due: try a larger"
                                " --cancel-gib\n",
                                nEarly, nRuns);
                const int nUnpressed = nRuns - nPressed - nEarly;
                if (nUnpressed > 0)
                    std::printf("  no cancel in %d of %d runs: the Cancel button could not be pressed while the"
                                " command ran;\n  it returned %.0f ms after Paste (median), the whole copy made in %d"
                                " of them\n",
                                nUnpressed, nRuns, bench::Median(returns), nUnpressedWhole);
                std::printf("  the window took no events for up to %.0f ms (median of the runs' longest; the longest"
                            " %.0f; target <= 100)%s\n",
                            bench::Median(gaps), Worst(gaps), bench::Median(gaps) <= 100 ? "" : "  MISSED");
                char label[64];
                std::snprintf(label, sizeof label, "Cancel in a %llu GiB file", cancelGiB);
                summaries.push_back({label, nPressed > 0 ? "press to answer" : "no cancel",
                                     nPressed > 0 ? bench::Median(toAnswer) : bench::Median(returns), 0, 0,
                                     bench::Median(gaps), Worst(gaps)});
            }
        }
    }

    if (!summaries.empty()) {
        std::printf("\n  %-34s %12s %16s %7s %22s\n", "medians", "Folvane ms", "reference ms", "ratio",
                    "no answer ms (worst)");
        for (const Summary& s : summaries) {
            char reference[40];
            if (s.toolMs > 0)
                std::snprintf(reference, sizeof reference, "%.0f %s", s.toolMs, s.reference.c_str());
            else
                std::snprintf(reference, sizeof reference, "(%s)", s.reference.c_str());
            char ratio[16] = "-";
            if (s.ratio > 0)
                std::snprintf(ratio, sizeof ratio, "%.2f", s.ratio);
            std::printf("  %-34s %12.0f %16s %7s %14.0f (%5.0f)\n", s.label.c_str(), s.oursMs, reference, ratio,
                        s.gapMs, s.worstGapMs);
        }
    }
    return status;
}
