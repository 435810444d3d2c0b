// A stop inside a large file: the operation ends at once, whatever the size written so far,
// and the copy cut short is neither left under any name nor held open for good.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/faults.h"
#include "tests/fileops/open_fds.h"
#include "tests/fileops/ops_fixture.h"

namespace {

class StopInsideLargeTest : public OpsTest {
protected:
    void TearDown() override
    {
        ResetDeviceFaults();
        OpsTest::TearDown();
    }
    void OnEntry(CFileOperation& op, LPCWSTR, ULONGLONG) override { m_pOperation.store(&op); }

    std::atomic<CFileOperation*> m_pOperation{nullptr};
};

// Enough written that freeing it is worth a thread of its own (and one chunk short of all).
TEST_F(StopInsideLargeTest, ACopyStoppedAfterManyMiBLeavesNothingAndClosesItsFile)
{
    constexpr int kChunk = 80 << 20;
    dev.Folder("Src").Folder("Dest");
    dev.File("Src/big.bin", "");
    {
        const int fd = ::open(dev.Host("Src/big.bin").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 2 * static_cast<off_t>(kChunk)), 0);
        ::close(fd);
    }
    DeviceFaultSettings().nCopyChunkBytes = kChunk;
    DeviceFaultSettings().bCopyStallsUntilStopped = true;
    const int nFdsBefore = CountOpenFds();
    std::thread stopper([this] {
        while (!DeviceFaultSettings().bStalled)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_pOperation.load()->Stop();
    });
    CFileList list;
    Fill(list, {u"\\Src\\big.bin"});
    CFileOps ops;
    ops.CopyFiles(&list, u"\\Dest");
    stopper.join();

    EXPECT_FALSE(dev.Exists("Dest/big.bin"));
    EXPECT_EQ(CountLeftovers(), 0);
    EXPECT_TRUE(boxes.empty());
    // Its blocks may still be being freed beside: bounded, never for good.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CountOpenFds() != nFdsBefore && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(CountOpenFds(), nFdsBefore);
}

}  // namespace
