// A slowfs mount for one test (bench/slowfs): a FUSE passthrough to a backing folder, with a
// delay per call, a call counter and a folder that can be made to hang. Where this machine
// cannot mount one (no /dev/fuse, no permission, slowfs not built), Mount says why, for the
// test's skip.
#pragma once

#include <sys/types.h>

#include <string>

#include "bench/slowfs/slowfs_control.h"

class SlowMount {
public:
    SlowMount() = default;
    ~SlowMount();
    SlowMount(const SlowMount&) = delete;
    SlowMount& operator=(const SlowMount&) = delete;

    // Mounts backing (a host folder) at mountPoint (an empty host folder) and waits until the
    // kernel has the mount. Without the kernel's caches (attr_timeout=0), so that a change on
    // the backing side is seen at the next call.
    bool Mount(const std::string& backing, const std::string& mountPoint, unsigned delayUs, std::string* pWhy);
    // Releases what hangs, takes the mount away and ends slowfs.
    void Unmount();

    SlowFsControl& Control() const { return *m_pControl; }
    // The folder ("/d3") whose listing hangs from now on; "" releases it.
    void Hang(const char* pszFolder);

private:
    std::string m_mountPoint;
    std::string m_controlFile;
    SlowFsControl* m_pControl = nullptr;
    pid_t m_pid = -1;
};
