/*
 * Runs slowfs as a child process and steers it through a control structure mapped from a file
 * beside the backing folder. Mount starts the child, polls the kernel's mount table until the
 * mount shows up, then maps the control file. Unmount undoes this in reverse and also serves as
 * cleanup for a failed Mount and for the destructor, so each of its steps first checks whether
 * there is anything to undo.
 */
#include "tests/support/slow_mount.h"

#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

extern char** environ;

namespace {

bool IsMounted(const std::string& mountPoint)
{
    std::ifstream mountInfo("/proc/self/mountinfo");
    std::string line;
    // The spaces make the match cover a whole field: "/tmp/m" does not match a line for "/tmp/m2".
    const std::string point = " " + mountPoint + " ";
    while (std::getline(mountInfo, line)) {
        if (line.find(point) != std::string::npos && line.find(" - fuse.slowfs ") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

SlowMount::~SlowMount()
{
    Unmount();
}

bool SlowMount::Mount(const std::string& backing, const std::string& mountPoint, unsigned delayUs, std::string* pWhy)
{
#ifndef FOLVANE_SLOWFS
    (void)backing, (void)mountPoint, (void)delayUs;
    *pWhy = "slowfs was not built (no libfuse3 development files)";
    return false;
#else
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        *pWhy = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
        return false;
    }
    m_mountPoint = mountPoint;
    m_controlFile = backing + ".control";
    std::string program = FOLVANE_SLOWFS;
    std::string delay = std::to_string(delayUs);
    std::vector<std::string> args = {program,
                                     "--backing",
                                     backing,
                                     "--control",
                                     m_controlFile,
                                     "--delay-us",
                                     delay,
                                     mountPoint,
                                     "-f",
                                     "-o",
                                     "attr_timeout=0,entry_timeout=0"};
    // These pointers borrow the strings in args, which must stay unchanged until posix_spawn
    // returns; the null pointer ends the list.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        m_pid = -1;
        *pWhy = "slowfs could not be started";
        return false;
    }
    // The mount appears when slowfs has it from the kernel; slowfs ends when it cannot.
    const timespec step = {0, 5 * 1000 * 1000};
    for (int nWaitedMs = 0; nWaitedMs < 10000; nWaitedMs += 5) {
        if (IsMounted(mountPoint)) {
            m_pControl = MapSlowFsControl(m_controlFile.c_str(), false);
            if (m_pControl)
                return true;
            break;
        }
        int status = 0;
        // A match means the child has been reaped, so its id is dropped lest Unmount signal a
        // process that reuses it.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            *pWhy = "slowfs could not mount (no permission to mount FUSE here?)";
            return false;
        }
        ::nanosleep(&step, nullptr);
    }
    Unmount();
    *pWhy = "slowfs did not mount within 10 s";
    return false;
#endif
}

void SlowMount::Hang(const char* pszFolder)
{
    std::strncpy(m_pControl->szHang, pszFolder, sizeof m_pControl->szHang - 1);
}

void SlowMount::Unmount()
{
    if (m_pControl) {
        // The release is written through the mapping, so it has to come before munmap.
        Hang("");
        ::munmap(m_pControl, sizeof(SlowFsControl));
        m_pControl = nullptr;
    }
    // MNT_DETACH takes the mount out of the tree even while something still uses it.
    if (!m_mountPoint.empty() && IsMounted(m_mountPoint))
        ::umount2(m_mountPoint.c_str(), MNT_DETACH);
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        const timespec step = {0, 5 * 1000 * 1000};
        // Polls every 5 ms; after 1000 rounds SIGKILL follows once, and the loop goes on until the
        // child is reaped.
        for (int nWaitedMs = 0; ::waitpid(m_pid, &status, WNOHANG) != m_pid; nWaitedMs += 5) {
            if (nWaitedMs == 5000)
                ::kill(m_pid, SIGKILL);
            ::nanosleep(&step, nullptr);
        }
        m_pid = -1;
    }
    if (!m_controlFile.empty())
        ::unlink(m_controlFile.c_str());
    // With both paths empty, a second Unmount finds nothing to do.
    m_controlFile.clear();
    m_mountPoint.clear();
}
