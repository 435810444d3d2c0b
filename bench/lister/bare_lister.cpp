// What listing a folder costs at the least: getdents64 and one statx per entry, asking for
// what a row of the list shows (type, mode, size, times), and nothing else. A program of
// its own, linked to the C library alone, so that a whole-process figure holds no start-up
// of anything else.
//
//   bare_lister FOLDER EXPECTED
//
// Exits 0 when it found exactly EXPECTED entries besides . and .., else 3 (4 when the
// folder cannot be opened).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare_lister FOLDER EXPECTED\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::perror("bare_lister");
        return 4;
    }
    static char buffer[32 * 1024];
    unsigned long long count = 0;
    ssize_t n;
    while ((n = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            struct statx st;
            if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                        STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME,
                        &st) == 0)
                ++count;
        }
    }
    ::close(fd);
    const unsigned long long expected = std::strtoull(argv[2], nullptr, 10);
    if (n < 0 || count != expected) {
        std::fprintf(stderr, "bare_lister: found %llu entries, expected %llu\n", count, expected);
        return 3;
    }
    return 0;
}
