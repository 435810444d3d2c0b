// Listing one large folder: Folvane's own enumeration (CFileFinder over the device, as the
// folder view fills its list) against `ls -f -l` on the same folder, and against a minimal
// lister (bench/lister: getdents64 and one statx per entry, nothing else), in the
// same run: ls shows where a common tool stands, the minimal lister what the kernel costs.
//
//   enumerate [--entries N] [--runs K] [--dir HOSTDIR]
//
// The folder holds N empty files and N/100 empty subfolders, under HOSTDIR/folvane-bench
// (HOSTDIR is /var/tmp by default, which is on the disk where /tmp may be in memory). It is
// made once and reused while it holds the right entries. Each run is a whole process, timed
// from fork to its reaping, so that both sides pay for starting, listing and exiting; the
// runs alternate between the two sides so that drift in the machine hits both alike.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/harness/harness.h"
#include "fileops/FileFinder.h"
#include "platform/win32/device.h"

namespace {

constexpr const char kChildMode[] = "--enumerate-child";

// ---- The child that lists the folder through the system's own code -----------------------

// argv: kChildMode rootHostFolder folderName expectedCount
int RunEnumerateChild(const char* pszRoot, const char* pszFolder, const char* pszExpected)
{
    std::string error;
    if (!DeviceSetRoot(pszRoot, &error)) {
        std::fprintf(stderr, "enumerate: cannot open the device root: %s\n", error.c_str());
        return 4;
    }
    // The folder's name is the benchmark's own and plain ASCII, so UTF-8 to UTF-16 is a
    // widening of each byte.
    std::u16string folder = u"\\";
    for (const char* p = pszFolder; *p; ++p)
        folder += static_cast<char16_t>(static_cast<unsigned char>(*p));

    unsigned long long count = 0;
    CFileFinder finder;
    WIN32_FIND_DATAW* pData = nullptr;
    if (finder.FindFirst(&pData, folder.c_str(), nullptr)) {
        do {
            ++count;
        } while (finder.FindNext(&pData));
    }
    delete pData;

    const unsigned long long expected = std::strtoull(pszExpected, nullptr, 10);
    if (count != expected) {
        std::fprintf(stderr, "enumerate: CFileFinder found %llu entries, expected %llu (last error %lu)\n", count,
                     expected, static_cast<unsigned long>(GetLastError()));
        return 3;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMode(argc, argv, kChildMode, 3))
        return RunEnumerateChild(argv[2], argv[3], argv[4]);

    bench::SetProgramName("enumerate");
    unsigned long long entries = 100000;
    unsigned long long runs = 11;
    std::string dir = "/var/tmp";
    bench::Options options("[--entries N] [--runs K] [--dir HOSTDIR]");
    options.Count("--entries", entries, 0).Count("--runs", runs, 1).Text("--dir", dir);
    if (!options.Parse(argc, argv))
        return 2;

    const bench::FlatFolder layout{.files = entries, .folders = entries / 100};
    const std::string base = bench::MakeBenchFolder(dir);
    const std::string folder = base + "/enumerate-" + std::to_string(entries);
    if (base.empty() || !bench::PrepareFlatFolder(folder, layout))
        return 1;
    const std::string self = bench::SelfPath();
    if (self.empty())
        return 1;
    const std::string expected = std::to_string(layout.files + layout.folders);

    const bench::Side ours{{self, kChildMode, base, "enumerate-" + std::to_string(entries), expected}};
    const bench::Side reference{{"ls", "-f", "-l", folder}};
    const bench::Side minimal{{bench::BareListerPath(), folder, expected}};

    const long launcherKb = bench::ResidentKb();
    bench::Pairs pairs, minimalPairs;
    if (!bench::WarmUp(ours, reference) || !bench::WarmUp(ours, minimal) ||
        !bench::RunPairs(ours, reference, runs, pairs) || !bench::RunPairs(ours, minimal, runs, minimalPairs))
        return 1;

    std::printf("enumerate: %llu files and %llu folders in %s (%s)\n", layout.files, layout.folders, folder.c_str(),
                bench::FileSystemName(folder));
    std::printf("%llu paired runs against each reference, interleaved, after one warm-up; wall clock of the whole "
                "process\n\n",
                runs);
    const bench::Table table{.labelWidth = 32};
    table.PrintHeader();
    table.PrintRow("Folvane (CFileFinder)", pairs.ours);
    table.PrintRow("ls -f -l", pairs.reference);
    table.PrintRow("Folvane (CFileFinder)", minimalPairs.ours);
    table.PrintRow("minimal lister (getdents+statx)", minimalPairs.reference);
    std::printf("\n  median of the per-run ratios:\n");
    std::printf("    Folvane / ls -f -l          %.2f\n", bench::MedianRatio(pairs));
    std::printf("    Folvane / minimal lister    %.2f\n", bench::MedianRatio(minimalPairs));
    std::printf("  (a child's peak includes the %.1f MiB it holds from this launcher at fork)\n",
                static_cast<double>(launcherKb) / 1024.0);
    return 0;
}
