// Running out of memory inside an exported call: the call fails with the error that says
// so, and leaves the device as it found it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded.h"
#include "platform/win32/shortcut.h"
#include "tests/support/temp_device.h"

// This program's allocations, so that the fault can make one of them fail. Every form that
// a delete may meet is replaced, so that each block goes back the way it came; the compiler
// cannot see that new and delete here are malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t cb)
{
    if (device::AllocationFails())
        throw std::bad_alloc();
    if (void* p = std::malloc(cb != 0 ? cb : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t cb)
{
    return operator new(cb);
}

void* operator new(std::size_t cb, const std::nothrow_t&) noexcept
{
    try {
        return operator new(cb);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t cb, const std::nothrow_t&) noexcept
{
    return operator new(cb, std::nothrow);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

int CountOpenFds()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

struct OutOfMemoryCase {
    const char* name;
    std::function<void(TempDevice&)> arrange;
    std::function<BOOL()> call;
    // The device after a failed call: as it was arranged.
    std::function<void(const TempDevice&)> unchanged;
};

void PrintTo(const OutOfMemoryCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutOfMemory : public testing::TestWithParam<OutOfMemoryCase> {
protected:
    void TearDown() override { ResetDeviceFaults(); }
};

// Each allocation of the call fails in turn, until the call has all it needs.
TEST_P(OutOfMemory, FailsCleanlyAtEveryAllocation)
{
    const OutOfMemoryCase& c = GetParam();
    int nFailures = 0;
    for (int nBefore = 0; nBefore < 1000; ++nBefore) {
        TempDevice dev;
        c.arrange(dev);
        const int nFds = CountOpenFds();
        SetLastError(ERROR_SUCCESS);
        DeviceFaultSettings().nAllocationsBeforeOutOfMemory = nBefore;
        const BOOL bDone = c.call();
        const bool bFaulted = DeviceFaultSettings().nAllocationsBeforeOutOfMemory < 0;
        DeviceFaultSettings().nAllocationsBeforeOutOfMemory = -1;
        if (!bFaulted) {
            EXPECT_TRUE(bDone) << "with all its memory, after " << nBefore << " allocations";
            EXPECT_GT(nFailures, 0) << "the call allocates nothing";
            return;
        }
        SCOPED_TRACE("allocation " + std::to_string(nBefore) + " failed");
        if (bDone)
            continue;  // the call did without it
        ++nFailures;
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_EQ(CountOpenFds(), nFds);
        c.unchanged(dev);
    }
    FAIL() << "the call never finished";
}

BOOL Found(HANDLE hFind)
{
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(hFind);
    return TRUE;
}

// Names longer than a string holds without an allocation of its own.
void ArrangeFiles(TempDevice& dev)
{
    dev.File("the first file.txt", "data").File("the second file.txt", "old");
    dev.Folder("Folder of files").File("Folder of files/inside.txt", "inside");
}

void FilesUnchanged(const TempDevice& dev)
{
    EXPECT_EQ(dev.CountEntries(), 3);
    EXPECT_EQ(dev.Read("the first file.txt"), "data");
    EXPECT_EQ(dev.Read("the second file.txt"), "old");
    EXPECT_EQ(dev.CountEntries("Folder of files"), 1);
    EXPECT_EQ(dev.Read("Folder of files/inside.txt"), "inside");
}

constexpr LPCWSTR kFirst = u"\\the first file.txt";
constexpr LPCWSTR kInside = u"\\Folder of files\\inside.txt";

const OutOfMemoryCase kCases[] = {
    {"CopyNew", ArrangeFiles, [] { return CopyFileW(kFirst, u"\\a new copy of it.txt", TRUE); }, FilesUnchanged},
    {"CopyOver", ArrangeFiles, [] { return CopyFileW(kFirst, u"\\the second file.txt", FALSE); }, FilesUnchanged},
    {"Move", ArrangeFiles, [] { return MoveFileW(kFirst, u"\\Folder of files\\moved.txt"); }, FilesUnchanged},
    {"MoveFolderAcross",
     [](TempDevice& dev) {
         ArrangeFiles(dev);
         DeviceFaultSettings().bForceCrossDevice = true;
     },
     [] { return MoveFileW(u"\\Folder of files", u"\\Folder moved away"); }, FilesUnchanged},
    {"CreateFolder", ArrangeFiles, [] { return CreateDirectoryW(u"\\Folder of files\\New folder", nullptr); },
     FilesUnchanged},
    {"Delete", ArrangeFiles, [] { return DeleteFileW(kInside); }, FilesUnchanged},
    {"SetAttributes", ArrangeFiles,
     [] { return SetFileAttributesW(kFirst, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM); },
     [](const TempDevice& dev) {
         FilesUnchanged(dev);
         EXPECT_EQ(GetFileAttributesW(kFirst) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM), 0u);
     }},
    {"Shortcut", ArrangeFiles,
     [] { return SHCreateShortcut(u"\\Folder of files\\Shortcut to it.lnk", u"\"\\the first file.txt\""); },
     FilesUnchanged},
    {"Find", ArrangeFiles,
     [] {
         WIN32_FIND_DATAW data;
         return Found(FindFirstFileW(u"\\Folder of files\\*", &data));
     },
     FilesUnchanged},
};

INSTANTIATE_TEST_SUITE_P(Calls, OutOfMemory, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OutOfMemoryCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
