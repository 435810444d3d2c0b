// The control block of slowfs, a file that the file system maps and whoever runs it maps as
// well: the calls counted so far, the delay added to each, and a folder made to hang.
#pragma once

#include <atomic>
#include <cstdint>

struct SlowFsControl {
    std::atomic<std::uint64_t> nCalls;
    // Added to every call, in microseconds.
    std::atomic<std::uint32_t> nDelayUs;
    // Calls held in the hang now.
    std::atomic<std::uint32_t> nHeld;
    // A folder of the mount ("/d3"), "" for none: its listing, and every call on what lies
    // inside it, wait until it is cleared. Its own status answers, as a server's cache would.
    char szHang[512];
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the block is shared between processes");

// Maps the block of the file, made (zeroed) when bCreate; null on failure.
SlowFsControl* MapSlowFsControl(const char* pszFile, bool bCreate);
