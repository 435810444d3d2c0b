// The built program on a FUSE mount whose one folder stops answering (slowfs): the window
// came up, and SIGTERM still ends the program through its own close, at once, whatever its
// worker is blocked in.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/app/app_fixture.h"
#include "tests/support/slow_mount.h"
#include "tests/support/temp_device.h"

extern char** environ;

namespace {

// Waits for the condition, looking every few milliseconds, at most nBoundMs.
template <typename Done> bool Within(int nBoundMs, Done done)
{
    const timespec step = {0, 5 * 1000 * 1000};
    for (int nWaitedMs = 0; nWaitedMs < nBoundMs; nWaitedMs += 5) {
        if (done())
            return true;
        ::nanosleep(&step, nullptr);
    }
    return done();
}

// Whether the process has ended: its main thread is gone, and what is left of it (a
// worker inside a call that the mount has not answered, which the kernel waits out) holds
// nothing of the program. Its status is reaped once that call returns.
bool HasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    return text.empty() || (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

TEST(ProgramFuseEnd, SigtermEndsTheProgramWhileAFolderHangs)
{
    // Beside the device, never inside it: the mount point and the backing folder.
    TempDevice device;
    device.Folder("backing").Folder("backing/Hung").Folder("backing/Hung/Inside").Folder("backing/Fine");
    device.Folder("mnt");
    SlowMount mount;
    std::string why;
    if (!mount.Mount(device.Host("backing"), device.Host("mnt"), 0, &why))
        GTEST_SKIP() << why;
    mount.Hang("/Hung");
    TempProfile profile;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::string program = FOLVANE_PROGRAM;
    std::string option = "--root";
    std::string root = device.Host("mnt");
    std::vector<char*> argv = {program.data(), option.data(), root.data(), nullptr};
    // The leak checker stops every thread at the end to look at its stack, and a thread that
    // the kernel keeps inside the hung call never stops: the child goes without it.
    std::vector<std::string> envText;
    for (char** p = environ; *p; ++p) {
        if (std::strncmp(*p, "ASAN_OPTIONS=", 13) != 0)
            envText.push_back(*p);
    }
    const char* pszAsan = std::getenv("ASAN_OPTIONS");
    envText.push_back(std::string("ASAN_OPTIONS=") + (pszAsan ? pszAsan : "") + ":detect_leaks=0");
    std::vector<char*> envp;
    for (std::string& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    // The tree reads the root's folders as they show: the one that hangs holds a worker.
    const bool bHeld = Within(20000, [&] { return mount.Control().nHeld.load() > 0; });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const bool bEnded = Within(5000, [&] { return HasEnded(pid); });
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The mount answers again; what was left of the process goes.
    mount.Hang("");
    int status = 0;
    if (!bEnded)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    mount.Unmount();
    ASSERT_TRUE(bHeld) << "no read reached the hung folder";
    ASSERT_TRUE(bEnded) << "still running 5 s after SIGTERM";
    // Killed by the signal means the close did not come within its grace.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(profile.Read("FolderView", "Style").has_value()) << "closed as a person closes it";
    EXPECT_LT(elapsed, 1000) << "ms from SIGTERM to the end";
}

}  // namespace
