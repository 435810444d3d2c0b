/*
 * Maps the file as shared memory, so that what one process stores is seen by the others mapping
 * it.
 */
#include "bench/slowfs/slowfs_control.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

SlowFsControl* MapSlowFsControl(const char* pszFile, bool bCreate)
{
    const int fd = ::open(pszFile, bCreate ? O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC : O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    // Truncated on opening and then grown, the file reads as zeros.
    if (bCreate && ::ftruncate(fd, sizeof(SlowFsControl)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* p = ::mmap(nullptr, sizeof(SlowFsControl), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<SlowFsControl*>(p);
}
