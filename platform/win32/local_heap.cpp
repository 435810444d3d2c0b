// The local heap, over the C heap.
#include "platform/win32/local_heap.h"

#include <cstdlib>

#include "platform/win32/errors.h"
#include "platform/win32/faults.h"

HLOCAL LocalAlloc(UINT uFlags, UINT uBytes)
{
    DeviceFaults& faults = DeviceFaultSettings();
    if (faults.nLocalAllocFailures > 0) {
        --faults.nLocalAllocFailures;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    // A request of 0 bytes still gets a block of its own, distinct from every other.
    const std::size_t cb = uBytes == 0 ? 1 : static_cast<std::size_t>(uBytes);
    // Only LMEM_ZEROINIT changes anything; other flag bits are accepted and ignored.
    void* p = (uFlags & LMEM_ZEROINIT) != 0 ? std::calloc(1, cb) : std::malloc(cb);
    if (p == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return p;
}

HLOCAL LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}
