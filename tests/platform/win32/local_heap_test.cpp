/*
 * Checks the Win32-style local heap calls and the per-thread last error. Blocks are allocated,
 * inspected through their bytes, size and address, and handed back with LocalFree, where a null
 * result means success. The fault settings are shared state that one test changes, so the fixture
 * resets them after each of its tests. The last-error tests touch no faults and do without the
 * fixture.
 */
#include "platform/win32/local_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/win32/errors.h"
#include "platform/win32/faults.h"

namespace {

class LocalHeap : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a leftover fault count cannot fail the
    // allocations of the next test.
    void TearDown() override { ResetDeviceFaults(); }
};

TEST_F(LocalHeap, ZeroInitClearsTheBlock)
{
    constexpr UINT kBytes = 4096;
    for (UINT flags : {LPTR, LMEM_ZEROINIT, LMEM_ZEROINIT | 0x0002u}) {
        // Dirty a block first, so that a reused one would show.
        auto* dirty = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, kBytes));
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xA5, kBytes);
        EXPECT_EQ(LocalFree(dirty), nullptr);

        auto* p = static_cast<const unsigned char*>(LocalAlloc(flags, kBytes));
        ASSERT_NE(p, nullptr);
        for (UINT i = 0; i < kBytes; ++i) {
            ASSERT_EQ(p[i], 0) << "flags " << flags << " byte " << i;
        }
        EXPECT_EQ(LocalFree(const_cast<unsigned char*>(p)), nullptr);
    }
}

TEST_F(LocalHeap, FixedBlockIsUsable)
{
    auto* p = static_cast<char*>(LocalAlloc(LMEM_FIXED, 100));
    ASSERT_NE(p, nullptr);
    std::memset(p, 'x', 100);
    EXPECT_EQ(p[99], 'x');
    EXPECT_EQ(LocalFree(p), nullptr);
}

TEST_F(LocalHeap, ZeroBytesGiveDistinctBlocks)
{
    HLOCAL a = LocalAlloc(LMEM_FIXED, 0);
    HLOCAL b = LocalAlloc(LPTR, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both blocks are still held here, so equal addresses would mean two owners of one block.
    EXPECT_NE(a, b);
    EXPECT_EQ(LocalFree(a), nullptr);
    EXPECT_EQ(LocalFree(b), nullptr);
}

TEST_F(LocalHeap, FreeOfNullIsFine)
{
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    EXPECT_EQ(LocalSize(nullptr), 0u);
}

TEST_F(LocalHeap, SizeIsExactlyWhatWasAskedAndBlocksStayAligned)
{
    for (UINT flags : {LMEM_FIXED, LPTR}) {
        // Sizes on both sides of the 16-byte alignment would show any rounding: 17 must come back
        // as 17, not as 32.
        for (UINT cb : {0u, 1u, 3u, 15u, 16u, 17u, 1000u, 65537u}) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << " bytes " << cb);
            HLOCAL p = LocalAlloc(flags, cb);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(LocalSize(p), cb);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
            if (cb > 0)
                std::memset(p, 0x5A, cb);
            EXPECT_EQ(LocalSize(p), cb);  // writing the whole block leaves its size alone
            LocalFree(p);
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(LocalHeap, ReadOnePastTheBlockIsCaught)
{
    // The size kept with the block must not sit behind its bytes, or an overrun would read
    // the header instead of faulting.
    for (UINT cb : {0u, 5u, 16u}) {
        SCOPED_TRACE(cb);
        auto* p = static_cast<volatile unsigned char*>(LocalAlloc(LPTR, cb));
        ASSERT_NE(p, nullptr);
        // The death test does the read in a child process, so this one lives on to free the block.
        // With cb at 0 the first byte is already out of bounds, and volatile keeps the unused read
        // from being dropped.
        EXPECT_DEATH((void)p[cb], "heap-buffer-overflow");
        LocalFree(const_cast<unsigned char*>(p));
    }
}
#endif

TEST_F(LocalHeap, FaultSeamFailsExactlyTheNextN)
{
    // Each failed call uses up one, from 2 to 1 to 0, and at 0 the third allocation succeeds.
    DeviceFaultSettings().nLocalAllocFailures = 2;
    for (int i = 0; i < 2; ++i) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LocalAlloc(LPTR, 16), nullptr) << i;
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY) << i;
    }
    EXPECT_EQ(DeviceFaultSettings().nLocalAllocFailures, 0);
    HLOCAL p = LocalAlloc(LPTR, 16);
    EXPECT_NE(p, nullptr);
    LocalFree(p);
}

TEST(LastError, IsPerThread)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    // Starts at a value other than ERROR_SUCCESS, so the check passes only if the worker stored
    // what it read.
    DWORD seenAtStart = 1;
    DWORD seenAfterSet = 0;
    std::thread worker([&] {
        seenAtStart = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
        seenAfterSet = GetLastError();
    });
    worker.join();
    EXPECT_EQ(seenAtStart, ERROR_SUCCESS);
    EXPECT_EQ(seenAfterSet, ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(LastError, KeepsWhatWasSet)
{
    SetLastError(ERROR_DISK_FULL);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

}  // namespace
