/*
 * Forks a child that exits at once and reaps it to obtain an ended pid, and builds temporary names
 * from their parts.
 */
#include "tests/support/leftovers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

pid_t EndedProcessId()
{
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
        ::_exit(0);
    int status;
    if (::waitpid(pid, &status, 0) != pid)
        throw std::runtime_error("waitpid failed");
    return pid;
}

std::string TempNameOf(const char* purpose, pid_t pid, unsigned salt, unsigned counter)
{
    // Purpose "copy" with pid 123 and the default arguments gives ".partial-copy-123-4242-7".
    return std::string(".partial-") + purpose + "-" + std::to_string(pid) + "-" + std::to_string(salt) + "-" +
           std::to_string(counter);
}
