#include "tests/support/file_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

void MakeFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("mkdir " + folder + ": " + std::strerror(errno));
}

}  // namespace

FileWriteCounter::FileWriteCounter(const std::string& path)
{
    const std::string folder = FolderOf(path);
    m_name = path.substr(path.rfind('/') + 1);
    MakeFolder(folder);
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0 || ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
        throw std::runtime_error("inotify " + folder + ": " + std::strerror(errno));
}

FileWriteCounter::~FileWriteCounter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileWriteCounter::Count()
{
    // The kernel queues the events as the writes happen, so all of them are there by now.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && m_name == event->name) {
                // One write runs from the creation or first change to the close; a file
                // opened for writing and closed unchanged (a test of access) is none.
                if (event->mask & IN_MOVED_TO) {
                    ++m_nCount;
                    m_bInWrite = false;
                } else if (event->mask & (IN_CREATE | IN_MODIFY)) {
                    if (!m_bInWrite)
                        ++m_nCount;
                    m_bInWrite = true;
                } else if (event->mask & IN_CLOSE_WRITE) {
                    m_bInWrite = false;
                }
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return m_nCount;
}

FifoGuard::FifoGuard(const std::string& path) : m_path(path)
{
    MakeFolder(FolderOf(path));
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path + ": " + std::strerror(errno));
    m_thread = std::thread([this]() {
        while (!m_bStop) {
            // Opening the writing end without waiting works only while a reader has it open.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_bOpened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

FifoGuard::~FifoGuard()
{
    m_bStop = true;
    m_thread.join();
}

bool FifoGuard::IsStillFifo() const
{
    struct stat st;
    return ::lstat(m_path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
