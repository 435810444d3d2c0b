// The built program, ended as a desktop ends it at logout, as Ctrl+C in a terminal does and
// as a terminal that goes away does: each time through the window's own close.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/app/app_fixture.h"
#include "tests/support/temp_device.h"

extern char** environ;

namespace {

// The child's wait status once it has ended; when it has not within the bound it is
// killed, and the status says so.
int WaitForExit(pid_t pid, int nBoundMs)
{
    const timespec step = {0, 10 * 1000 * 1000};
    for (int nWaitedMs = 0;; nWaitedMs += 10) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        if (nWaitedMs >= nBoundMs)
            break;
        ::nanosleep(&step, nullptr);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the program was still running " << nBoundMs << " ms after the signal";
    return status;
}

struct EndCase {
    const char* name;
    int nSignal;
};

TEST(ProgramEnd, ASignalClosesTheWindowAndItsSettingsReachTheProfile)
{
    for (const EndCase& c : {EndCase{"SIGTERM", SIGTERM}, EndCase{"SIGINT", SIGINT}, EndCase{"SIGHUP", SIGHUP}}) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        device.Folder("A").File("A/b.txt", "b");
        // Its folder is the child's settings folder too, through the environment.
        TempProfile profile;
        ASSERT_TRUE(profile.ReadAll().empty());
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

        // Blocked until the program has its handler in place: then it arrives, and however
        // early it was sent, it is the program's and not the default's.
        posix_spawnattr_t attr;
        ASSERT_EQ(posix_spawnattr_init(&attr), 0);
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, c.nSignal);
        posix_spawnattr_setsigmask(&attr, &held);
        posix_spawnattr_setsigdefault(&attr, &held);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::string program = FOLVANE_PROGRAM;
        std::string option = "--root";
        std::string root = device.Host();
        std::vector<char*> argv = {program.data(), option.data(), root.data(), nullptr};
        pid_t pid = 0;
        const int nSpawned = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        ASSERT_EQ(nSpawned, 0) << program;
        ASSERT_EQ(::kill(pid, c.nSignal), 0);

        const int status = WaitForExit(pid, 30000);
        ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "killed by signal " : "status ")
                                       << (WIFSIGNALED(status) ? WTERMSIG(status) : status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // What the frame and the list pane write at their close, and only then.
        EXPECT_TRUE(profile.Read("Splitter", "Column0").has_value());
        EXPECT_TRUE(profile.Read("FolderView", "Style").has_value());
        EXPECT_TRUE(profile.Read("FolderView", "SortColumn").has_value());
    }
}

}  // namespace
