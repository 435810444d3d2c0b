// The number of file descriptors this process has open: a search left open holds one.
#pragma once

#include <filesystem>

inline int CountOpenFds()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}
