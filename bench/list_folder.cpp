// Listing one large folder in the list pane: the real frame's CFolderView refilling from a
// folder of many files (FillList until the rows are sorted, folders first, and the first
// paint of the rows is done) against `ls -l` on the same folder, in the same run.
//
//   list_folder [--entries N] [--runs K] [--dir HOSTDIR]
//
// The device root is HOSTDIR/folvane-bench/list-N; it holds one folder, "entries", with N
// empty files (under eight extensions, so that the type lookups are those of a real
// folder) and N/100 empty subfolders. It is made once and reused while it holds the right
// entries. Each of our runs is a fresh process (this program executed again) that starts
// the whole frame through theApp.StartUp, on the offscreen platform with a profile of its
// own, then times the refill inside itself and reports that time and its memory. Each
// `ls -l` run is a whole process, timed from fork to its reaping. The two sides alternate.
//
// Memory is read from the child's own /proc/self/status: VmHWM is the peak of its own
// address space, made at exec, whereas getrusage's maxrss would keep the launcher's
// resident set from the fork. The child reports the program's peak over its whole life
// up to the end of the listing, and the growth of the listing alone: the high-water mark
// is reset to the resident set just before FillList, and the peak after it less that
// resident set is what the listing added.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/BrowserApp.h"
#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "platform/win32/device.h"

namespace {

constexpr const char kChildMode[] = "--list-child";
constexpr const char kFolderName[] = "entries";
constexpr const char* kExtensions[] = {".txt", ".c", ".h", ".png", ".jpg", ".pdf", ".html", ".zip"};

double Now()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// ---- The child that lists the folder in the real list pane --------------------------------

// Notes each paint of a row view's viewport.
class PaintWatch : public QObject {
public:
    bool m_bPainted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_bPainted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The resident set and its high-water mark of this process, in KiB, from /proc/self/status.
struct Memory {
    long residentKb = 0;
    long peakKb = 0;
};
Memory ReadMemory();
// Sets the high-water mark back to the resident set now; false where the kernel cannot.
bool ResetPeak();

// argv: kChildMode rootHostFolder expectedRows
// Prints "ms peakKb rows baseKb listingPeakKb" on stdout: peakKb is the program's peak up to
// the end of the listing, baseKb the resident set just before the fill, listingPeakKb the
// peak during the fill (0 when the mark could not be reset).

int RunListChild(int argc, char** argv)
{
    const char* pszRoot = argv[2];
    const long long expected = std::strtoll(argv[3], nullptr, 10);

    std::string error;
    if (!DeviceSetRoot(pszRoot, &error)) {
        std::fprintf(stderr, "list_folder: cannot open the device root: %s\n", error.c_str());
        return 4;
    }
    QApplication app(argc, argv);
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

    PaintWatch watch;
    QWidget* pWidget = static_cast<QWidget*>(pView->GetWidget());
    std::vector<QWidget*> viewports;
    for (QAbstractItemView* pItemView : pWidget->findChildren<QAbstractItemView*>())
        viewports.push_back(pItemView->viewport());
    if (QAbstractItemView* pSelf = qobject_cast<QAbstractItemView*>(pWidget))
        viewports.push_back(pSelf->viewport());
    for (QWidget* pViewport : viewports)
        pViewport->installEventFilter(&watch);

    std::u16string folder = u"\\";
    for (const char* p = kFolderName; *p; ++p)
        folder += static_cast<char16_t>(*p);

    const Memory before = ReadMemory();
    const bool bReset = ResetPeak();
    const double start = Now();
    pView->FillList(folder.c_str());
    for (int i = 0; i < 100 && !watch.m_bPainted; ++i)
        QApplication::processEvents();
    const double ms = Now() - start;

    const Memory after = ReadMemory();
    const int rows = pView->GetListCtrl().GetItemCount();
    if (!watch.m_bPainted) {
        std::fprintf(stderr, "list_folder: the rows were never painted\n");
        return 3;
    }
    if (rows != expected) {
        std::fprintf(stderr, "list_folder: %d rows, expected %lld\n", rows, expected);
        return 3;
    }
    std::printf("%.3f %ld %d %ld %ld\n", ms, std::max(before.peakKb, after.peakKb), rows, before.residentKb,
                bReset ? after.peakKb : 0L);
    std::fflush(stdout);
    // The measurement is taken; tearing 100,000 rows down is not part of it.
    ::_exit(0);
}

// ---- Options ------------------------------------------------------------------------------

struct Options {
    unsigned long long entries = 100000;
    unsigned long long runs = 11;
    std::string dir = "/var/tmp";
};

bool ParseCount(const char* text, unsigned long long min, unsigned long long& out)
{
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || text[0] == '-' || value < min)
        return false;
    out = value;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = false;
        if (arg == "--entries" && value)
            ok = ParseCount(value, 1, options.entries);
        else if (arg == "--runs" && value)
            ok = ParseCount(value, 1, options.runs);
        else if (arg == "--dir" && value)
            ok = (options.dir = value, !options.dir.empty());
        if (!ok) {
            std::fprintf(stderr, "usage: list_folder [--entries N] [--runs K] [--dir HOSTDIR]\n");
            return false;
        }
        ++i;
    }
    return true;
}

// ---- The folder ---------------------------------------------------------------------------

struct Layout {
    unsigned long long files;
    unsigned long long folders;
    int width;  // digits in a name
};

std::string FileName(unsigned long long index, int width)
{
    char name[64];
    std::snprintf(name, sizeof name, "f%0*llu%s", width, index,
                  kExtensions[index % (sizeof kExtensions / sizeof kExtensions[0])]);
    return name;
}

std::string FolderName(unsigned long long index, int width)
{
    char name[64];
    std::snprintf(name, sizeof name, "d%0*llu", width, index);
    return name;
}

unsigned char EntryType(int dirFd, const struct dirent* entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type;
    struct stat st;
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    return S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
}

bool MakeDir(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "list_folder: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// Counts what the folder holds now: files and folders of the layout's names, and the rest.
void CountEntries(int dirFd, const Layout& layout, unsigned long long& files,
                  unsigned long long& folders, unsigned long long& others)
{
    files = folders = others = 0;
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (!dir)
        return;
    const std::size_t width = static_cast<std::size_t>(layout.width);
    while (struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const std::size_t len = std::strlen(name);
        const unsigned char type = EntryType(dirFd, entry);
        const bool file = name[0] == 'f' && len > 1 + width && type == DT_REG;
        const bool folder = name[0] == 'd' && len == 1 + width && type == DT_DIR;
        (file ? files : folder ? folders : others)++;
    }
    ::closedir(dir);
}

bool EmptyFolder(int dirFd, const std::string& path)
{
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (!dir)
        return false;
    bool ok = true;
    while (struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Only this benchmark writes here, and its subfolders stay empty.
        if (::unlinkat(dirFd, name, EntryType(dirFd, entry) == DT_DIR ? AT_REMOVEDIR : 0) != 0) {
            std::fprintf(stderr, "list_folder: cannot clear %s/%s: %s\n", path.c_str(), name,
                         std::strerror(errno));
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

// Makes (or finds already made) the device root and its folder; returns the root's host
// path, or empty.
std::string PrepareRoot(const Options& options, const Layout& layout)
{
    const std::string base = options.dir + "/folvane-bench";
    const std::string root = base + "/list-" + std::to_string(options.entries);
    const std::string path = root + "/" + kFolderName;
    if (!MakeDir(base) || !MakeDir(root) || !MakeDir(path))
        return {};
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        std::fprintf(stderr, "list_folder: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return {};
    }
    unsigned long long files, folders, others;
    CountEntries(dirFd, layout, files, folders, others);
    bool ok = true;
    if (files != layout.files || folders != layout.folders || others != 0) {
        std::fprintf(stderr, "list_folder: making %llu files and %llu folders in %s\n", layout.files,
                     layout.folders, path.c_str());
        ok = EmptyFolder(dirFd, path);
        for (unsigned long long i = 0; ok && i < layout.files; ++i) {
            const std::string name = FileName(i, layout.width);
            const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ok = fd >= 0 && ::close(fd) == 0;
        }
        for (unsigned long long i = 0; ok && i < layout.folders; ++i)
            ok = ::mkdirat(dirFd, FolderName(i, layout.width).c_str(), 0755) == 0;
        if (!ok)
            std::fprintf(stderr, "list_folder: cannot fill %s: %s\n", path.c_str(), std::strerror(errno));
        ::syncfs(dirFd);
    }
    ::close(dirFd);
    return ok ? root : std::string{};
}

const char* FileSystemName(const std::string& path)
{
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) != 0)
        return "unknown file system";
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: return "ext4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x01021994: return "tmpfs, in memory";
    case 0x794C7630: return "overlayfs";
    case 0x2FC12FC1: return "zfs";
    case 0x6969: return "nfs";
    default: return "other file system";
    }
}

// ---- Timing -------------------------------------------------------------------------------

struct Sample {
    double ms = 0;       // ours: the refill inside the child; ls: the whole process
    double wallMs = 0;   // the whole process, fork to reaping
    long peakKb = 0;     // ours: the program's own peak; ls: maxrss, with the launcher's share
    long baseKb = 0;     // ours: the resident set of the started frame before the fill
    long listingPeakKb = 0;  // ours: the peak during the fill alone, 0 if unknown
};

// Runs args[0] (searched in PATH) with the environment given on top of ours. Its stdout
// goes to `output` when asked for, else to /dev/null. False if it could not start or did
// not exit 0.
bool TimeProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 Sample& sample, std::string* output)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "list_folder: pipe: %s\n", std::strerror(errno));
        return false;
    }
    const double start = Now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::fprintf(stderr, "list_folder: fork: %s\n", std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        for (const std::string& assignment : env)
            ::putenv(const_cast<char*>(assignment.c_str()));
        const int out = output ? pipeFds[1] : ::open("/dev/null", O_WRONLY);
        if (out >= 0)
            ::dup2(out, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        std::fprintf(stderr, "list_folder: cannot start %s: %s\n", argv[0], std::strerror(errno));
        ::_exit(127);
    }
    if (output) {
        ::close(pipeFds[1]);
        output->clear();
        char buffer[256];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0)
                output->append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    sample.wallMs = Now() - start;
    sample.ms = sample.wallMs;
    sample.peakKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "list_folder: %s did not finish cleanly (status %d)\n", argv[0], status);
        return false;
    }
    return true;
}

// Our side: the child's own figures replace the outside ones.
bool TimeOurs(const std::vector<std::string>& args, const std::vector<std::string>& env, Sample& sample)
{
    std::string output;
    if (!TimeProcess(args, env, sample, &output))
        return false;
    double ms = 0;
    long peakKb = 0;
    int rows = 0;
    long baseKb = 0;
    long listingPeakKb = 0;
    if (std::sscanf(output.c_str(), "%lf %ld %d %ld %ld", &ms, &peakKb, &rows, &baseKb, &listingPeakKb) != 5) {
        std::fprintf(stderr, "list_folder: the child reported nothing readable\n");
        return false;
    }
    sample.ms = ms;
    sample.peakKb = peakKb;
    sample.baseKb = baseKb;
    sample.listingPeakKb = listingPeakKb;
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintRow(const char* label, const std::vector<Sample>& samples)
{
    std::vector<double> ms, wall;
    long peakKb = 0;
    for (const Sample& s : samples) {
        ms.push_back(s.ms);
        wall.push_back(s.wallMs);
        peakKb = std::max(peakKb, s.peakKb);
    }
    std::printf("  %-30s %10.2f %10.2f %10.2f %12.2f %10.1f\n", label, Median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                Median(wall), static_cast<double>(peakKb) / 1024.0);
}

Memory ReadMemory()
{
    Memory memory;
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return memory;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        long kb = 0;
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            memory.peakKb = kb;
        else if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            memory.residentKb = kb;
    }
    std::fclose(status);
    return memory;
}

bool ResetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

std::string SelfPath()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = 0;
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kChildMode) == 0)
        return RunListChild(argc, argv);

    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;

    Layout layout{options.entries, options.entries / 100, 6};
    while (layout.width < 19) {
        unsigned long long limit = 1;
        for (int i = 0; i < layout.width; ++i)
            limit *= 10;
        if (options.entries <= limit)
            break;
        ++layout.width;
    }
    const std::string root = PrepareRoot(options, layout);
    const std::string self = SelfPath();
    if (root.empty() || self.empty())
        return 1;
    const std::string folder = root + "/" + kFolderName;

    // The children keep their settings in a profile of their own, never the user's.
    char profileTemplate[] = "/tmp/folvane-bench-profile-XXXXXX";
    const char* profileDir = ::mkdtemp(profileTemplate);
    if (!profileDir) {
        std::fprintf(stderr, "list_folder: cannot make a profile folder: %s\n", std::strerror(errno));
        return 1;
    }
    const std::vector<std::string> childEnv = {"QT_QPA_PLATFORM=offscreen",
                                               std::string("XDG_CONFIG_HOME=") + profileDir};
    const std::string expected = std::to_string(layout.files + layout.folders);
    const std::vector<std::string> ours = {self, kChildMode, root, expected};
    const std::vector<std::string> reference = {"ls", "-l", folder};

    Sample warm;
    bool ok = TimeOurs(ours, childEnv, warm) && TimeProcess(reference, {}, warm, nullptr);
    std::vector<Sample> oursSamples(options.runs), referenceSamples(options.runs);
    std::vector<double> ratios;
    for (unsigned long long i = 0; ok && i < options.runs; ++i) {
        // Alternate which side goes first, so that neither always follows the other.
        if (i % 2 == 0)
            ok = TimeOurs(ours, childEnv, oursSamples[i]) && TimeProcess(reference, {}, referenceSamples[i], nullptr);
        else
            ok = TimeProcess(reference, {}, referenceSamples[i], nullptr) && TimeOurs(ours, childEnv, oursSamples[i]);
        if (ok)
            ratios.push_back(oursSamples[i].ms / referenceSamples[i].ms);
    }
    const std::string removeProfile = std::string(profileDir) + "/Tenmoor/Folvane.conf";
    ::unlink(removeProfile.c_str());
    ::rmdir((std::string(profileDir) + "/Tenmoor").c_str());
    ::rmdir(profileDir);
    if (!ok)
        return 1;

    std::printf("list_folder: %llu files and %llu folders in %s (%s)\n", layout.files, layout.folders,
                folder.c_str(), FileSystemName(folder));
    std::printf("%llu runs of each, interleaved, after one warm-up\n", options.runs);
    std::printf("Folvane: FillList until sorted and painted, inside a started frame; ls: the whole process\n\n");
    std::printf("  %-30s %10s %10s %10s %12s %10s\n", "", "median ms", "min ms", "max ms", "process ms",
                "peak MiB");
    PrintRow("Folvane (CFolderView::FillList)", oursSamples);
    PrintRow("ls -l", referenceSamples);
    std::printf("\n  Folvane / ls, median of the per-run ratios: %.2f (target <= 1.0)\n", Median(ratios));
    auto largest = [&](long Sample::*field) {
        long kb = 0;
        for (const Sample& sample : oursSamples)
            kb = std::max(kb, sample.*field);
        return static_cast<double>(kb) / 1024.0;
    };
    bool bGrowthKnown = true;
    std::vector<double> growth;
    for (const Sample& sample : oursSamples) {
        bGrowthKnown = bGrowthKnown && sample.listingPeakKb > 0;
        growth.push_back(static_cast<double>(sample.listingPeakKb - sample.baseKb) / 1024.0);
    }
    std::printf("  Folvane peak memory: %.1f MiB (target <= 80), the program's own peak, Qt and the frame\n"
                "  included, up to the end of the listing (VmHWM of the child; the largest run)\n",
                largest(&Sample::peakKb));
    std::printf("  the started frame held %.1f MiB just before the fill", largest(&Sample::baseKb));
    if (bGrowthKnown)
        std::printf("; the listing added at most %.1f MiB to it (median %.1f)\n",
                    *std::max_element(growth.begin(), growth.end()), Median(growth));
    else
        std::printf("; the growth is unknown (this kernel cannot reset the peak)\n");
    std::printf("  (ls's peak is its maxrss, which keeps this launcher's share from the fork)\n");
    return 0;
}
