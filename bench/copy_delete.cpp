// Copying and deleting: Folvane's CopyFiles and DeleteFiles against `cp -r`, `cp` and
// `rm -rf` on the same data, in the same run, on the disk and on a tmpfs.
//
//   copy_delete [--runs K] [--tree-runs K] [--dir HOSTDIR] [--only NAME]
//
// The data (made once, kept under HOSTDIR/folvane-bench/copy_delete, HOSTDIR /var/tmp and
// /dev/shm by default): 20,000 files of 4 KiB in 20 folders of 1,000; one file of 1 GiB; a
// tree of 111,110 folders (fan-out 10, depth 5) with three empty files in each. Each run is
// a child process of its own that first makes its starting state untimed (removes an
// earlier copy, or makes the copy that is to be deleted), writes everything back to the
// disk, and then times only the operation: ours in-process through CFileOps on the device,
// the reference as the tool's whole process. The sides alternate, pair by pair.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/harness/harness.h"
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "platform/win32/device.h"

namespace {

constexpr const char kOursChild[] = "--copy-delete-ours";
constexpr const char kToolChild[] = "--copy-delete-tool";

using bench::Now;
using bench::RunTool;
using bench::SyncFolder;

// ---- Host helpers, for the untimed preparation --------------------------------------------

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path) == 0 ? 0 : -1;
}

bool RemoveHostTree(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return ::nftw(path.c_str(), RemoveEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

long long g_nCounted = 0;
int CountEntry(const char*, const struct stat*, int, struct FTW*)
{
    ++g_nCounted;
    return 0;
}

long long CountTree(const std::string& path)
{
    g_nCounted = 0;
    if (::nftw(path.c_str(), CountEntry, 64, FTW_PHYS) != 0)
        return -1;
    return g_nCounted;
}

std::u16string Wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// ---- The children --------------------------------------------------------------------------

// What of a data set is copied or deleted: the folder itself, or the one big file in it.
std::string ItemOf(const std::string& set)
{
    return set == "big1g" ? set + "/big.bin" : set;
}

// argv: mode op root set. The device root holds the data set and a folder "out"; "copy"
// copies the set's item into out, "delete" deletes out's copy of it.
int RunChild(bool bOurs, const std::string& op, const std::string& root, const std::string& set)
{
    const std::string item = ItemOf(set);
    const std::string name = item.substr(item.rfind('/') + 1);
    const std::string source = root + "/" + item;
    const std::string out = root + "/out";
    const std::string copy = out + "/" + name;
    const bool bCopy = op == "copy";
    if (!RemoveHostTree(copy)) {
        std::fprintf(stderr, "copy_delete: cannot remove %s\n", copy.c_str());
        return 3;
    }
    if (!bCopy && RunTool({"cp", "-r", source, out + "/"}) < 0) {
        std::fprintf(stderr, "copy_delete: cannot prepare %s\n", copy.c_str());
        return 3;
    }
    const long long nSource = CountTree(source);
    SyncFolder(root);

    double ms = 0;
    if (bOurs) {
        const double start = Now();
        std::string error;
        if (!DeviceSetRoot(root, &error)) {
            std::fprintf(stderr, "copy_delete: %s\n", error.c_str());
            return 4;
        }
        CFileOps ops;
        CFileList list;
        std::string devicePath = "\\" + (bCopy ? item : "out/" + name);
        for (char& c : devicePath)
            c = c == '/' ? '\\' : c;
        const std::u16string path = Wide(devicePath);
        if (!list.AddPath(path.c_str()))
            return 4;
        if (bCopy)
            ops.CopyFiles(&list, u"\\out");
        else
            ops.DeleteFiles(&list, TRUE);  // no window: the question is answered Yes
        ms = Now() - start;
    } else {
        if (!bCopy)
            ms = RunTool({"rm", "-rf", copy});
        else if (item != set)
            ms = RunTool({"cp", source, out + "/"});  // the one big file
        else
            ms = RunTool({"cp", "-r", source, out + "/"});
        if (ms < 0)
            return 3;
    }

    // The result, untimed: a whole copy, or nothing left.
    struct stat st;
    if (bCopy ? CountTree(copy) != nSource : ::lstat(copy.c_str(), &st) == 0) {
        std::fprintf(stderr, "copy_delete: %s %s left %s incomplete\n", bOurs ? "Folvane" : "the tool", op.c_str(),
                     copy.c_str());
        return 5;
    }
    std::printf("%.3f\n", ms);
    return 0;
}

// ---- The data ------------------------------------------------------------------------------

bool WriteFile(const std::string& path, long long bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    static std::vector<char> chunk;
    if (chunk.empty()) {
        chunk.resize(1 << 20);
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    }
    bool ok = true;
    for (long long done = 0; ok && done < bytes;) {
        const std::size_t n = static_cast<std::size_t>(
            std::min<long long>(bytes - done, static_cast<long long>(chunk.size())));
        ok = ::write(fd, chunk.data(), n) == static_cast<ssize_t>(n);
        done += static_cast<long long>(n);
    }
    return ::close(fd) == 0 && ok;
}

bool MakeTree(const std::string& path, int depth)
{
    if (!bench::MakeDir(path))
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!WriteFile(path + "/file" + std::to_string(i) + ".txt", 0))
            return false;
    }
    if (depth == 0)
        return true;
    for (int i = 0; i < 10; ++i) {
        if (!MakeTree(path + "/d" + std::to_string(i), depth - 1))
            return false;
    }
    return true;
}

// Makes a data set once; a marker beside the device root says it is whole.
bool Prepare(const std::string& base, const std::string& name)
{
    const std::string marker = base + "/copy_delete." + name + ".done";
    const std::string path = base + "/copy_delete/" + name;
    struct stat st;
    if (::stat(marker.c_str(), &st) == 0)
        return true;
    std::fprintf(stderr, "copy_delete: making %s\n", path.c_str());
    if (!RemoveHostTree(path))
        return false;
    bool ok = true;
    if (name == "files20k") {
        ok = bench::MakeDir(path);
        for (int d = 0; ok && d < 20; ++d) {
            char folder[16];
            std::snprintf(folder, sizeof folder, "/d%02d", d);
            ok = bench::MakeDir(path + folder);
            for (int f = 0; ok && f < 1000; ++f) {
                char file[32];
                std::snprintf(file, sizeof file, "/f%04d.dat", f);
                ok = WriteFile(path + folder + file, 4096);
            }
        }
    } else if (name == "big1g") {
        ok = bench::MakeDir(path) && WriteFile(path + "/big.bin", 1LL << 30);
    } else {
        ok = MakeTree(path, 5);
    }
    SyncFolder(base);
    if (ok) {
        const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ok = fd >= 0 && ::close(fd) == 0;
    }
    if (!ok)
        std::fprintf(stderr, "copy_delete: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return ok;
}

struct Measure {
    const char* pszLabel;
    const char* pszTool;
    const char* pszOp;
    const char* pszSet;
    double target;
};

}  // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMode(argc, argv, kOursChild, 3) || bench::ChildMode(argc, argv, kToolChild, 3))
        return RunChild(std::strcmp(argv[1], kOursChild) == 0, argv[2], argv[3], argv[4]);
    bench::SetProgramName("copy_delete");
    unsigned long long runs = 11;
    unsigned long long treeRuns = 5;
    std::string dir;
    std::string only;
    bench::Options options("[--runs K] [--tree-runs K] [--dir HOSTDIR] [--only NAME]");
    options.Count("--runs", runs, 1).Count("--tree-runs", treeRuns, 1).Text("--dir", dir).Text("--only", only);
    if (!options.Parse(argc, argv))
        return 2;
    const std::vector<std::string> dirs = dir.empty() ? std::vector<std::string>{"/var/tmp", "/dev/shm"}
                                                      : std::vector<std::string>{dir};
    const std::string self = bench::SelfPath();
    if (self.empty())
        return 1;

    // The children report their own time of the operation.
    const auto ownTime = [](bench::Sample& sample) {
        sample.ms = std::strtod(sample.output.c_str(), nullptr);
        return sample.ms > 0;
    };
    const Measure measures[] = {
        {"CopyFiles, 20,000 files of 4 KiB", "cp -r", "copy", "files20k", 1.3},
        {"CopyFiles, one file of 1 GiB", "cp", "copy", "big1g", 1.15},
        {"DeleteFiles, the 20,000 files", "rm -rf", "delete", "files20k", 1.2},
        {"DeleteFiles, 111,110 folders", "rm -rf", "delete", "tree111k", 1.2},
    };
    int status = 0;
    for (const std::string& hostDir : dirs) {
        const std::string base = bench::MakeBenchFolder(hostDir);
        if (base.empty() || !bench::MakeDir(base + "/copy_delete") || !bench::MakeDir(base + "/copy_delete/out"))
            return 1;
        const std::string root = base + "/copy_delete";
        std::printf("copy_delete: in %s (%s)\n", root.c_str(), bench::FileSystemName(root));
        const bench::Table table{.labelWidth = 36};
        table.PrintHeader();
        for (const Measure& m : measures) {
            if (!only.empty() && only != m.pszSet && only != m.pszOp)
                continue;
            if (!Prepare(base, m.pszSet))
                return 1;
            const bench::Side ours{{self, kOursChild, m.pszOp, root, m.pszSet}, {}, ownTime};
            const bench::Side tool{{self, kToolChild, m.pszOp, root, m.pszSet}, {}, ownTime};
            bench::Pairs pairs;
            const unsigned long long n = std::string(m.pszSet) == "tree111k" ? treeRuns : runs;
            if (!bench::WarmUp(ours, tool) || !bench::RunPairs(ours, tool, n, pairs)) {
                status = 1;
                continue;
            }
            table.PrintRow(m.pszLabel, pairs.ours);
            table.PrintRow(m.pszTool, pairs.reference);
            const double ratio = bench::MedianRatio(pairs);
            std::printf("  median of %llu paired ratios: %.2f (target %.2f)%s\n", n, ratio, m.target,
                        ratio <= m.target ? "" : "  MISSED");
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    return status;
}
