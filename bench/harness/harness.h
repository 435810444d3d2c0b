// What every benchmark in bench/ shares: its options, its generated folders, timing a
// child process, paired runs against a reference tool, and the printed table.
//
// A benchmark times Folvane's side as this same program executed again in a hidden child
// mode, and the reference tool as a plain command, each as a whole process from fork to
// its reaping:
//
//   int main(int argc, char** argv)
//   {
//       if (bench::ChildMode(argc, argv, kChildMode, 1))
//           return RunChild(argv[2]);            // the system's own code, then exit 0
//       bench::SetProgramName("copy_delete");
//       unsigned long long runs = 11;
//       std::string dir = "/var/tmp";
//       bench::Options options("[--runs K] [--dir HOSTDIR]");
//       options.Count("--runs", runs, 1).Text("--dir", dir);
//       if (!options.Parse(argc, argv))
//           return 2;
//       const std::string base = bench::MakeBenchFolder(dir);     // dir/folvane-bench
//       ... prepare the data under base, e.g. bench::PrepareFlatFolder ...
//       const bench::Side ours{{bench::SelfPath(), kChildMode, path}};
//       const bench::Side reference{{"cp", "-r", path, copy}};
//       bench::Pairs pairs;
//       if (!bench::WarmUp(ours, reference) || !bench::RunPairs(ours, reference, runs, pairs))
//           return 1;
//       const bench::Table table{.labelWidth = 24};
//       table.PrintHeader();
//       table.PrintRow("Folvane (...)", pairs.ours);
//       table.PrintRow("cp -r", pairs.reference);
//       std::printf("  median of the per-run ratios: %.2f\n", bench::MedianRatio(pairs));
//   }
//
// Every message goes to stderr and starts with the program's name; the table goes to stdout.
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// ---- Messages and the program itself -------------------------------------------------------

// The name that starts every message the harness prints ("bench" until set).
void SetProgramName(const char* name);
const char* ProgramName();

// This program's own path, to run it again in a child mode; empty if unknown.
std::string SelfPath();

// The reference lister built beside the benchmarks (getdents64 and one statx per entry):
// argv FOLDER EXPECTED, exit 0 when it found exactly EXPECTED entries.
std::string BareListerPath();

// True when argv is `program MODE` followed by exactly nArgs arguments (argv[2]...).
bool ChildMode(int argc, char** argv, const char* mode, int nArgs);

// ---- Options ------------------------------------------------------------------------------

// Flags that each take one value, bound to variables that hold their defaults.
class Options {
public:
    // `usage` is what the usage line shows after the program's name.
    explicit Options(std::string usage);

    // FLAG N: a whole number in [min, max].
    Options& Count(const char* flag, unsigned long long& value, unsigned long long min,
                   unsigned long long max = ULLONG_MAX);
    // FLAG TEXT: any text but the empty one.
    Options& Text(const char* flag, std::string& value);
    // FLAG alone, without a value: sets the value to true.
    Options& Switch(const char* flag, bool& value);

    // Reads argv[1...]. An unknown flag, a missing value or one out of range prints the
    // usage line and returns false.
    bool Parse(int argc, char** argv) const;

private:
    struct Flag {
        std::string name;
        std::function<bool(const char*)> set;
        bool bSwitch = false;
    };
    std::string m_usage;
    std::vector<Flag> m_flags;
};

// ---- Generated folders ----------------------------------------------------------------------

// Makes the folder unless it is there already; false, with a message, otherwise.
bool MakeDir(const std::string& path);

// HOSTDIR/folvane-bench, made if needed, where every benchmark keeps its data between runs
// (HOSTDIR is /var/tmp by default, on the disk where /tmp may be in memory); empty on error.
std::string MakeBenchFolder(const std::string& hostDir);

// A folder of `files` empty files f000000.txt, f000001.c, ... (the endings taken in turn)
// and `folders` empty subfolders d000000, ...; the digits widen past six as `files` needs.
struct FlatFolder {
    unsigned long long files = 0;
    unsigned long long folders = 0;
    std::vector<std::string> extensions = {".txt"};

    int Width() const;
    std::string FileName(unsigned long long index) const;
    std::string FolderName(unsigned long long index) const;
};

// Makes `path` (its parent must exist) hold exactly the folder's entries. When it holds
// them already it is left alone; otherwise it is emptied and filled, with a message, since
// that takes a while. False, with a message, on error.
bool PrepareFlatFolder(const std::string& path, const FlatFolder& folder);

// A hierarchy of folders: `fanout` subfolders d0, d1, ... in every folder down to `depth`,
// and three empty files f0.txt, f1.txt, f2.txt in each folder, the top included.
struct Hierarchy {
    unsigned long long fanout = 10;
    unsigned long long depth = 5;

    // The folders below the top.
    unsigned long long Folders() const;
    // Its folder's name under the bench folder: "tree-10x5".
    std::string Name() const;
};

// Makes (or finds already made) the hierarchy under base; returns its host path, or empty,
// with a message. A marker beside it says that a making ran to its end, so an interrupted
// one is made again. The subtrees of the top are made side by side, one thread each.
std::string PrepareHierarchy(const std::string& base, const Hierarchy& hierarchy);

// The kind of file system under path, for the report ("ext4", "tmpfs, in memory", ...).
const char* FileSystemName(const std::string& path);

// The bytes that a writer may still put on path's file system; 0 when unknown.
unsigned long long FreeBytes(const std::string& path);

// Whether `bytes` more fit on path's file system with a GiB to spare. Otherwise a message
// says that `what` is skipped, and how much it would need.
bool RoomFor(const std::string& path, unsigned long long bytes, const char* what);

// Removes a file or a folder with everything in it, never passing through a link; true too
// when there is nothing there. False, with a message, on error.
bool RemoveTree(const std::string& path);

// The entries below a folder, at every depth, not passing through links; -1 on error.
long long CountEntries(const std::string& path);

// Writes a file of `bytes` bytes of letters: real blocks, never a hole, and nothing that a
// file system could keep compressed to nothing. False on error.
bool WriteFile(const std::string& path, unsigned long long bytes);

// A profile folder of the benchmark's own for the children that start the frame, so that
// no run reads or writes the user's settings: XDG_CONFIG_HOME=Path() in a child's
// environment. Made by the constructor (Path() is empty, with a message, when it cannot
// be), removed with the profile in it by the destructor.
class ProfileFolder {
public:
    ProfileFolder();
    ~ProfileFolder();
    ProfileFolder(const ProfileFolder&) = delete;
    ProfileFolder& operator=(const ProfileFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The assignment for a child's environment.
    std::string Env() const { return "XDG_CONFIG_HOME=" + m_path; }

private:
    std::string m_path;
};

// ---- Timing -----------------------------------------------------------------------------------

// Milliseconds on the monotonic clock.
double Now();

// One timed run of a process.
struct Sample {
    double ms = 0;       // the figure compared: the whole process, unless a report replaces it
    double wallMs = 0;   // the whole process, fork to reaping
    long peakKb = 0;     // the child's peak resident set (wait4), unless a report replaces it;
                         // it includes the launcher's pages, which the child holds from fork
    double cpuMs = 0;    // the child's user and system time on every thread (wait4)
    double startMs = 0;  // Now() just before the fork, for a child that reports when it got somewhere
    std::string output;  // the child's standard output, when it has a report
};

// A process to time: args[0] is searched in PATH, env holds NAME=VALUE set on top of ours.
// Without `report` its standard output goes to /dev/null. With it, the output is kept in
// the sample and `report` reads the child's own figures from it (such as its own time into
// `ms`); false from the report fails the run, and it prints its own message.
struct Side {
    std::vector<std::string> args;
    std::vector<std::string> env = {};
    std::function<bool(Sample&)> report = {};
};

// Runs the side once and times it. False, with a message, if it could not start, did not
// exit 0 or its report failed.
bool TimeProcess(const Side& side, Sample& sample);

// The paired runs of two sides: ours[i] and reference[i] ran back to back.
struct Pairs {
    std::vector<Sample> ours;
    std::vector<Sample> reference;
};

// Runs a tool to its end, inside a child's own measurement: its time from fork to reaping,
// or a negative value when it could not start or did not exit 0.
double RunTool(const std::vector<std::string>& args);

// Writes everything so far to the disk of path's file system, so that no run pays for the
// one before.
void SyncFolder(const std::string& path);

// One untimed run of each side, ours first, so that both start on a warm cache.
bool WarmUp(const Side& ours, const Side& reference);

// `runs` pairs, interleaved: ours goes first in even runs, the reference in odd ones, so
// that drift in the machine hits both alike. False at the first run that fails.
bool RunPairs(const Side& ours, const Side& reference, unsigned long long runs, Pairs& pairs);

// ---- Figures ----------------------------------------------------------------------------------

double Median(std::vector<double> values);

// The median over the pairs of ours.*field / reference.ms.
double MedianRatio(const Pairs& pairs, double Sample::*field = &Sample::ms);

// This process's resident set now, in KiB: what a child's wait4 peak starts from.
long ResidentKb();

// The resident set and its high-water mark of this process, in KiB, from /proc/self/status.
// VmHWM is the peak of the process's own address space, made at exec, whereas a parent's
// maxrss keeps the launcher's resident set from the fork.
struct Memory {
    long residentKb = 0;
    long peakKb = 0;
};
Memory ReadMemory();
// Sets the high-water mark back to the resident set now; false where the kernel cannot.
bool ResetPeak();

// The table of samples: a label, then median, min and max ms, optionally the median of the
// whole process, and the largest peak in MiB.
struct Table {
    int labelWidth = 24;
    bool processColumn = false;  // "process ms": the median of wallMs

    void PrintHeader() const;
    // `field` picks the figure shown: ms (the default) or wallMs.
    void PrintRow(const char* label, const std::vector<Sample>& samples, double Sample::*field = &Sample::ms) const;
};

}  // namespace bench
