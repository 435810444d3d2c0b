// Pasting in the real frame, as a person waits for it: a Copy or a Cut, then Paste into an
// empty folder, against the tool that does the same on the same data, in the same run.
//
//   paste [--runs K] [--dir HOSTDIR] [--only copy|folders|move|big]
//
//   copy     Copy + Paste of 20,000 files of 4 KiB (every row of one folder), against
//            `cp -r src/. out/`.
//   folders  Copy + Paste of one folder holding 2,000 folders of 10 files of 4 KiB (the one
//            row of that top folder is selected), against `cp -r top out/`.
//   move     Cut + Paste of the 20,000 files, on one file system, against `mv -t out` with
//            every file named.
//   big      Copy + Paste of one file of 2 GiB, against `cp`. Skipped, with a message, when
//            the disk lacks room for it and its copy.
//
// The device root is HOSTDIR/folvane-bench/paste (HOSTDIR /var/tmp by default); it holds
// "src" (the 20,000 files), "folders/top", "big/big2g.bin", each made once, and "out",
// empty before each run. Each run is a child process of its own that first brings back its
// starting state untimed (out emptied, or the files moved back into src) and writes it to
// the disk. Our child then starts the whole frame on the offscreen platform as the program
// starts it (its progress window included), waits for the tree to load, selects the
// folder in the tree and the rows in the list, runs Copy or Cut, selects out, and times the
// Paste command from its start until the list shows out's rows painted: what a person waits
// for after the key press. While it runs, a 5 ms timer measures the longest time the
// window took no events (until half a second after the paint, so that what the paste
// leaves to do counts too). The reference is the tool's whole process. The sides
// alternate, pair by pair.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cerrno>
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

constexpr const char kOursChild[] = "--paste-ours";
constexpr const char kToolChild[] = "--paste-tool";
constexpr int kFiles = 20000;
constexpr int kFileBytes = 4096;
constexpr int kFolders = 2000;
constexpr int kFilesPerFolder = 10;
constexpr unsigned long long kBigBytes = 2ULL << 30;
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

bool IsFileName(const std::string& name)
{
    return name.size() == 10 && name[0] == 'p' && name.compare(6, 4, ".dat") == 0;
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

// One measure: what is selected where, what it is pasted as, and what out holds after.
struct Case {
    const char* pszOp;
    const char* pszLabel;
    const char* pszTool;
    const char* pszFolder;   // the folder under the root whose rows are copied or cut
    const char16_t* pszRow;  // the one row selected; null: every row
    bool bCut;
    int nRows;      // the rows out shows once pasted
    double target;  // the ratio aimed at; 0 for none
};

const Case kCases[] = {
    {"copy", "Copy + Paste, 20,000 files", "cp -r", "src", nullptr, false, kFiles, 0.6},
    {"folders", "Copy + Paste, 2,000 folders", "cp -r", "folders", u"top", false, 1, 0.6},
    {"move", "Cut + Paste, 20,000 files", "mv", "src", nullptr, true, kFiles, 1.1},
    {"big", "Copy + Paste, one 2 GiB file", "cp", "big", u"big2g.bin", false, 1, 1.0},
};

const Case* FindCase(const std::string& op)
{
    for (const Case& c : kCases) {
        if (op == c.pszOp)
            return &c;
    }
    return nullptr;
}

// The starting state: every file in src, nothing in out.
bool Restore(const std::string& root)
{
    const std::string src = root + "/src";
    const std::string out = root + "/out";
    for (const std::string& name : Names(out)) {
        const std::string from = out + "/" + name;
        const std::string to = src + "/" + name;
        // A moved file goes back where it came from; anything else is a copy, and goes.
        if (IsFileName(name) && !Exists(to)) {
            if (::rename(from.c_str(), to.c_str()) != 0) {
                std::fprintf(stderr, "paste: cannot move %s back: %s\n", from.c_str(), std::strerror(errno));
                return false;
            }
        } else if (!bench::RemoveTree(from)) {
            return false;
        }
    }
    SyncFolder(root);
    return Names(src).size() == static_cast<std::size_t>(kFiles);
}

// Whether out holds the whole paste; a message says what is wrong otherwise.
bool Pasted(const std::string& root, const Case& c)
{
    const std::string out = root + "/out";
    const std::string op = c.pszOp;
    bool ok = false;
    if (op == "copy" || op == "move")
        ok = Names(out).size() == static_cast<std::size_t>(kFiles) && (op == "copy" || Names(root + "/src").empty());
    else if (op == "folders")
        ok = bench::CountEntries(out + "/top") == kFolders * (kFilesPerFolder + 1);
    else {
        struct stat st;
        ok = ::stat((out + "/big2g.bin").c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_size) == kBigBytes;
    }
    if (!ok)
        std::fprintf(stderr, "paste: after the %s, out does not hold the whole paste\n", c.pszOp);
    return ok;
}

// Our side, inside the started frame. Prints "pasteMs refillMs longestGapMs": the paste
// until painted, for reference one more refill of the same folder alone, and the longest
// time the window took no events.
int RunOurs(const Case& c, const std::string& root)
{
    bench::StartedFrame frame;
    if (!frame.Start(root) || !frame.WaitUntilWhole(kLoadBoundMs))
        return 4;
    bench::AnsweringPresenter presenter;
    CMainFrame* pFrame = frame.Frame();
    CFolderView* pList = frame.List();
    CListCtrl& list = pList->GetListCtrl();
    if (!bench::ShowFolder(frame, bench::Wide("\\") + bench::Wide(c.pszFolder)))
        return 4;
    const int nSelected = bench::SelectRows(pList, c.pszRow ? c.pszRow : u"");
    if (nSelected != (c.pszRow ? 1 : kFiles)) {
        std::fprintf(stderr, "paste: %d rows selected in %s\n", nSelected, c.pszFolder);
        return 4;
    }
    // The command goes to the pane with the focus, as a key press would.
    pList->SetFocus();
    QApplication::processEvents();
    pFrame->RouteCommand(c.bCut ? ID_EDIT_CUT : ID_EDIT_COPY, CN_COMMAND, nullptr, nullptr);
    if (!bench::ShowFolder(frame, u"\\out"))
        return 4;

    bench::PaintWatch watch(pList, [&] { return list.GetItemCount() == c.nRows; });
    bench::AnswerWatch answers;
    answers.Start();
    const double start = Now();
    pFrame->RouteCommand(ID_EDIT_PASTE, CN_COMMAND, nullptr, nullptr);
    const bool bPainted = bench::WaitFor([&] { return watch.m_bPainted; }, kPaintBoundMs);
    const double ms = Now() - start;
    bench::WaitFor([] { return false; }, kSettleMs);
    const double longestGapMs = answers.Stop();
    presenter.PrintReports();
    if (!bPainted || list.GetItemCount() != c.nRows) {
        std::fprintf(stderr, "paste: %d rows painted, expected %d\n", list.GetItemCount(), c.nRows);
        return 3;
    }
    if (!Pasted(root, c))
        return 3;

    watch.m_bPainted = false;
    const double refillStart = Now();
    pList->FillList();
    bench::WaitFor([&] { return watch.m_bPainted; }, kPaintBoundMs);
    const double refillMs = Now() - refillStart;
    std::printf("%.3f %.3f %.3f\n", ms, refillMs, longestGapMs);
    std::fflush(stdout);
    ::_exit(0);
}

int RunChild(bool bOurs, const std::string& op, const std::string& root)
{
    ::alarm(kChildBoundS);
    const Case* pCase = FindCase(op);
    if (!pCase)
        return 2;
    if (!Restore(root)) {
        std::fprintf(stderr, "paste: cannot bring back the starting state in %s\n", root.c_str());
        return 3;
    }
    if (bOurs)
        return RunOurs(*pCase, root);

    double ms = 0;
    const std::string out = root + "/out";
    if (op == "move") {
        std::vector<std::string> args = {"mv", "-t", out};
        for (int i = 0; i < kFiles; ++i)
            args.push_back(root + "/src/" + FileName(i));
        ms = RunTool(args);
    } else if (op == "copy") {
        ms = RunTool({"cp", "-r", root + "/src/.", out + "/"});
    } else if (op == "folders") {
        ms = RunTool({"cp", "-r", root + "/folders/top", out + "/"});
    } else {
        ms = RunTool({"cp", root + "/big/big2g.bin", out + "/"});
    }
    if (ms < 0 || !Pasted(root, *pCase))
        return 3;
    std::printf("%.3f 0 0\n", ms);
    return 0;
}

// ---- The data ------------------------------------------------------------------------------

bool PrepareFiles(const std::string& root)
{
    if (!bench::MakeDir(root) || !bench::MakeDir(root + "/src") || !bench::MakeDir(root + "/out"))
        return false;
    if (!Restore(root) || Names(root + "/src").size() != static_cast<std::size_t>(kFiles)) {
        std::fprintf(stderr, "paste: making %d files in %s/src\n", kFiles, root.c_str());
        for (int i = 0; i < kFiles; ++i) {
            if (!bench::WriteFile(root + "/src/" + FileName(i), kFileBytes)) {
                std::fprintf(stderr, "paste: cannot write %s: %s\n", FileName(i).c_str(), std::strerror(errno));
                return false;
            }
        }
        SyncFolder(root);
    }
    return Names(root + "/src").size() == static_cast<std::size_t>(kFiles);
}

// The folders, or the big file, made once: a marker beside the root says a making ended.
bool PrepareOnce(const std::string& root, const std::string& op)
{
    const std::string marker = root + "." + op + ".complete";
    if (Exists(marker))
        return true;
    const std::string path = root + "/" + (op == "folders" ? "folders" : "big");
    if (op == "big" && !bench::RoomFor(root, 2 * kBigBytes, "the copy of one 2 GiB file"))
        return false;
    std::fprintf(stderr, "paste: making %s\n", path.c_str());
    bool ok = bench::RemoveTree(path) && bench::MakeDir(path);
    if (op == "folders") {
        ok = ok && bench::MakeDir(path + "/top");
        for (int d = 0; ok && d < kFolders; ++d) {
            char folder[32];
            std::snprintf(folder, sizeof folder, "/top/d%04d", d);
            ok = bench::MakeDir(path + folder);
            for (int f = 0; ok && f < kFilesPerFolder; ++f)
                ok = bench::WriteFile(path + folder + "/f" + std::to_string(f) + ".dat", kFileBytes);
        }
    } else {
        ok = ok && bench::WriteFile(path + "/big2g.bin", kBigBytes);
    }
    SyncFolder(root);
    if (ok)
        ok = bench::WriteFile(marker, 0);
    if (!ok)
        std::fprintf(stderr, "paste: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return ok;
}

struct Report {
    double ms = 0;
    double refillMs = 0;
    double gapMs = 0;
};

bool ParseReport(const bench::Sample& sample, Report& report)
{
    return std::sscanf(sample.output.c_str(), "%lf %lf %lf", &report.ms, &report.refillMs, &report.gapMs) == 3;
}

struct Summary {
    const Case* pCase;
    double oursMs;
    double toolMs;
    double ratio;
    double gapMs;
    double worstGapMs;
};

}  // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMode(argc, argv, kOursChild, 2) || bench::ChildMode(argc, argv, kToolChild, 2))
        return RunChild(std::strcmp(argv[1], kOursChild) == 0, argv[2], argv[3]);
    bench::SetProgramName("paste");
    unsigned long long runs = 5;
    std::string dir = "/var/tmp";
    std::string only;
    bench::Options options("[--runs K] [--dir HOSTDIR] [--only copy|folders|move|big]");
    options.Count("--runs", runs, 1).Text("--dir", dir).Text("--only", only);
    if (!options.Parse(argc, argv))
        return 2;
    if (!only.empty() && !FindCase(only)) {
        std::fprintf(stderr, "paste: no measure named %s\n", only.c_str());
        return 2;
    }
    const std::string base = bench::MakeBenchFolder(dir);
    const std::string root = base + "/paste";
    const std::string self = bench::SelfPath();
    if (base.empty() || self.empty() || !PrepareFiles(root))
        return 1;

    const bench::ProfileFolder profile;
    if (profile.Path().empty())
        return 1;
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", profile.Env()};
    const auto ownTime = [](bench::Sample& sample) {
        Report report;
        if (!ParseReport(sample, report) || report.ms <= 0)
            return false;
        sample.ms = report.ms;
        return true;
    };

    std::printf("paste: in %s (%s); %d files of %d bytes, %d folders of %d such files, one file of 2 GiB\n",
                root.c_str(), bench::FileSystemName(root), kFiles, kFileBytes, kFolders, kFilesPerFolder);
    std::printf("%llu runs of each, interleaved, after one warm-up. Folvane: from the Paste command until out's\n"
                "rows are painted; the tool: its whole process\n\n",
                runs);
    const bench::Table table{.labelWidth = 34, .processColumn = true};
    table.PrintHeader();
    int status = 0;
    std::vector<Summary> summaries;
    for (const Case& c : kCases) {
        if (!only.empty() && only != c.pszOp)
            continue;
        if (std::strcmp(c.pszOp, "folders") == 0 || std::strcmp(c.pszOp, "big") == 0) {
            if (!PrepareOnce(root, c.pszOp))
                continue;
            // Room for the copy each run makes.
            if (std::strcmp(c.pszOp, "big") == 0 && !bench::RoomFor(root, kBigBytes, "the copy of one 2 GiB file"))
                continue;
        }
        const bench::Side ours{{self, kOursChild, c.pszOp, root}, env, ownTime};
        const bench::Side tool{{self, kToolChild, c.pszOp, root}, env, ownTime};
        bench::Pairs pairs;
        if (!bench::WarmUp(ours, tool) || !bench::RunPairs(ours, tool, runs, pairs)) {
            status = 1;
            continue;
        }
        table.PrintRow(c.pszLabel, pairs.ours);
        table.PrintRow(c.pszTool, pairs.reference);
        std::vector<double> refills, gaps;
        for (const bench::Sample& sample : pairs.ours) {
            Report report;
            ParseReport(sample, report);
            refills.push_back(report.refillMs);
            gaps.push_back(report.gapMs);
        }
        const double ratio = bench::MedianRatio(pairs);
        const double gap = bench::Median(gaps);
        const double worstGap = *std::max_element(gaps.begin(), gaps.end());
        std::printf("  median of %llu paired ratios: %.2f", runs, ratio);
        if (c.target > 0)
            std::printf(" (target %.2f)%s", c.target, ratio <= c.target ? "" : "  MISSED");
        std::printf("; of it, listing out again alone takes %.0f ms (median)\n", bench::Median(refills));
        std::printf("  the window took no events for up to %.0f ms (median of the runs' longest; the longest %.0f;"
                    " target <= 100)%s\n",
                    gap, worstGap, gap <= 100 ? "" : "  MISSED");
        std::fflush(stdout);
        std::vector<double> oursMs, toolMs;
        for (std::size_t i = 0; i < pairs.ours.size(); ++i) {
            oursMs.push_back(pairs.ours[i].ms);
            toolMs.push_back(pairs.reference[i].ms);
        }
        summaries.push_back({&c, bench::Median(oursMs), bench::Median(toolMs), ratio, gap, worstGap});
    }
    Restore(root);

    if (!summaries.empty()) {
        std::printf("\n  %-34s %12s %16s %7s %22s\n", "medians", "Folvane ms", "reference ms", "ratio",
                    "no answer ms (worst)");
        for (const Summary& s : summaries) {
            char reference[40];
            std::snprintf(reference, sizeof reference, "%.0f %s", s.toolMs, s.pCase->pszTool);
            std::printf("  %-34s %12.0f %16s %7.2f %14.0f (%5.0f)\n", s.pCase->pszLabel, s.oursMs, reference, s.ratio,
                        s.gapMs, s.worstGapMs);
        }
    }
    return status;
}
