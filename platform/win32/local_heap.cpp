// The local heap, over the C heap. Each block carries its size in a header in front of it,
// so that the bytes handed out end exactly where the C heap's block ends: a read one past
// them is still caught by the sanitizer build.
#include "platform/win32/local_heap.h"

#include <cstdlib>
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/faults.h"

namespace {

// Keeps the caller's bytes on the alignment of the C heap's own blocks.
constexpr std::size_t kAlignment = 16;
constexpr std::size_t kHeaderBytes = 16;
static_assert(kHeaderBytes % kAlignment == 0);

struct BlockHeader {
    std::size_t cbRequested;
};
static_assert(sizeof(BlockHeader) <= kHeaderBytes);

void* BaseOf(HLOCAL hMem)
{
    return static_cast<unsigned char*>(hMem) - kHeaderBytes;
}

}  // namespace

HLOCAL LocalAlloc(UINT uFlags, UINT uBytes)
{
    DeviceFaults& faults = DeviceFaultSettings();
    if (faults.nLocalAllocFailures > 0) {
        --faults.nLocalAllocFailures;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    // A request of 0 bytes still gets a block of its own, distinct from every other: the
    // header alone makes it one.
    const std::size_t cb = static_cast<std::size_t>(uBytes);
    void* pBase = nullptr;
    if (::posix_memalign(&pBase, kAlignment, kHeaderBytes + cb) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const BlockHeader header{cb};
    std::memcpy(pBase, &header, sizeof header);
    unsigned char* p = static_cast<unsigned char*>(pBase) + kHeaderBytes;
    // Only LMEM_ZEROINIT changes anything; other flag bits are accepted and ignored.
    if ((uFlags & LMEM_ZEROINIT) != 0)
        std::memset(p, 0, cb);
    return p;
}

HLOCAL LocalFree(HLOCAL hMem)
{
    if (hMem != nullptr)
        std::free(BaseOf(hMem));
    return nullptr;
}

UINT LocalSize(HLOCAL hMem)
{
    if (hMem == nullptr)
        return 0;
    BlockHeader header;
    std::memcpy(&header, BaseOf(hMem), sizeof header);
    return static_cast<UINT>(header.cbRequested);
}
