// Copies of many small files, which the device writes ahead on several threads: whatever
// the number of threads, the entries are named, appear and fail in the order of the list
// and of the walk, and a stop leaves exactly the entries named before it.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/win32/faults.h"
#include "tests/fileops/ops_fixture.h"

namespace {

using Boxes = std::vector<ShownBox>;

class CopyAheadTest : public OpsTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        OpsTest::SetUp();
        DeviceFaultSettings().nCopyThreads = GetParam();
    }
    void TearDown() override
    {
        ResetDeviceFaults();
        OpsTest::TearDown();
    }
    void OnEntry(CFileOperation& op, LPCWSTR pszPath, ULONGLONG) override
    {
        named.push_back(pszPath);
        if (nStopAt >= 0 && static_cast<int>(named.size()) > nStopAt)
            op.Stop();
    }

    static std::string Name(int i) { return "f" + std::to_string(i); }
    static std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

    // Src holds kFiles files, each its own contents.
    void BuildFiles()
    {
        dev.Folder("Src").Folder("Dest");
        for (int i = 0; i < kFiles; ++i)
            dev.File("Src/" + Name(i), "data " + std::to_string(i));
    }
    void FillAll(CFileList& list)
    {
        for (int i = 0; i < kFiles; ++i)
            ASSERT_TRUE(list.AddPath((u"\\Src\\" + U(Name(i))).c_str()));
    }

    static constexpr int kFiles = 300;
    std::vector<std::u16string> named;
    int nStopAt = -1;
};

// Taken names and a disk that fills after 100 copies: each failure reported in the list's
// order, with its own reason; every copy made is whole, and nothing is left half-done.
TEST_P(CopyAheadTest, FailuresOfAListAreReportedInItsOrder)
{
    BuildFiles();
    for (int i : {3, 40, 150, 299})
        dev.File("Dest/" + Name(i), "old");
    // A pipe among the files is refused in its turn, whatever the threads.
    ::unlink(dev.Host("Src/" + Name(76)).c_str());
    ASSERT_EQ(::mkfifo(dev.Host("Src/" + Name(76)).c_str(), 0644), 0);
    DeviceFaultSettings().nFileCopiesBeforeDiskFull = 100;
    CFileList list;
    FillAll(list);
    CFileOps ops;
    ops.CopyFiles(&list, u"\\Dest");

    Boxes expected;
    std::vector<std::u16string> expectedReasons;
    int nPipeBox = -1;
    int nCopies = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::u16string text = u"Cannot copy " + U(Name(i)) + u" to \\Dest\\" + U(Name(i));
        if (i == 3 || i == 40 || i == 150 || i == 299) {
            expected.push_back({text, kError});
            expectedReasons.push_back(u"An entry of that name exists already.");
            EXPECT_EQ(dev.Read("Dest/" + Name(i)), "old");
        } else if (i == 76) {
            expected.push_back({text, kError});
            nPipeBox = static_cast<int>(expected.size()) - 1;
            expectedReasons.push_back(u"(the pipe's)");
            EXPECT_FALSE(dev.Exists("Dest/" + Name(i)));
        } else if (++nCopies > 100) {
            expected.push_back({text, kError});
            expectedReasons.push_back(u"No space left on the device.");
            EXPECT_FALSE(dev.Exists("Dest/" + Name(i))) << i;
        } else {
            ASSERT_TRUE(dev.Exists("Dest/" + Name(i))) << i;
            EXPECT_EQ(dev.Read("Dest/" + Name(i)), "data " + std::to_string(i)) << i;
        }
    }
    EXPECT_EQ(boxes, expected);
    ASSERT_EQ(reasons.size(), expectedReasons.size());
    reasons[nPipeBox] = u"(the pipe's)";
    EXPECT_EQ(reasons, expectedReasons);
    EXPECT_EQ(CountLeftovers(), 0);
}

// The same disk inside a walk: the first copies as the walk names them succeed, the rest
// fail in that order, and the folders are all made before what they hold.
TEST_P(CopyAheadTest, FailuresOfAWalkAreReportedInTheOrderItNamesThem)
{
    dev.Folder("Src").Folder("Dest");
    for (int d = 0; d < 6; ++d) {
        const std::string folder = "Src/d" + std::to_string(d);
        dev.Folder(folder).Folder(folder + "/in");
        for (int i = 0; i < 20; ++i)
            dev.File(folder + "/" + Name(i), "x");
        for (int i = 0; i < 40; ++i)  // enough to be copied ahead
            dev.File(folder + "/in/" + Name(i), "y");
    }
    for (int i = 0; i < 20; ++i)
        dev.File("Src/" + Name(i), "top");
    DeviceFaultSettings().nFileCopiesBeforeDiskFull = 130;
    CFileList list;
    ASSERT_TRUE(list.AddPath(u"\\Src"));
    CFileOps ops;
    ops.CopyFiles(&list, u"\\Dest");

    Boxes expected;
    int nCopies = 0;
    for (const std::u16string& path : named) {
        const std::string rel(path.begin() + 1, path.end());
        std::string host = rel;
        for (char& c : host)
            c = c == '\\' ? '/' : c;
        struct stat st;
        ASSERT_EQ(::lstat(dev.Host(host).c_str(), &st), 0) << host;
        const std::string copy = "Dest/" + host;
        if (S_ISDIR(st.st_mode)) {
            EXPECT_TRUE(dev.Exists(copy)) << copy;
        } else if (++nCopies > 130) {
            const std::u16string name = path.substr(path.rfind(u'\\') + 1);
            expected.push_back({u"Cannot copy " + name + u" to \\Dest\\" + U(rel), kError});
            EXPECT_FALSE(dev.Exists(copy)) << copy;
        } else {
            EXPECT_TRUE(dev.Exists(copy)) << copy;
        }
    }
    EXPECT_EQ(nCopies, 380);
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(CountLeftovers(), 0);
}

// A stop at any point of a list or a walk: the target holds whole copies of exactly the
// entries named before the stop, and nothing of those after it, however far ahead the
// threads had written.
TEST_P(CopyAheadTest, AStopLeavesExactlyTheEntriesNamedBeforeIt)
{
    BuildFiles();
    dev.Folder("Src/Sub");
    for (int i = 0; i < 50; ++i)
        dev.File("Src/Sub/" + Name(i), "sub");
    for (int nStop : {0, 1, 37, 299}) {
        SCOPED_TRACE(nStop);
        for (bool bWalk : {false, true}) {
            RemoveHostTree(dev.Host("Dest"));
            dev.Folder("Dest");
            named.clear();
            nStopAt = nStop;
            CFileList list;
            if (bWalk)
                ASSERT_TRUE(list.AddPath(u"\\Src"));
            else
                FillAll(list);
            CFileOps ops;
            ops.CopyFiles(&list, u"\\Dest");
            // The entry named last was stopped at: it is not copied.
            ASSERT_EQ(static_cast<int>(named.size()), nStop + 1);
            std::map<std::string, std::string> expected;
            if (bWalk && nStop > 0)
                expected["Dest/Src"] = "D";
            for (int k = bWalk ? 1 : 0; k < nStop; ++k) {
                std::string host(named[k].begin() + 1, named[k].end());
                for (char& c : host)
                    c = c == '\\' ? '/' : c;
                struct stat st;
                ASSERT_EQ(::lstat(dev.Host(host).c_str(), &st), 0);
                expected["Dest/" + (bWalk ? host : host.substr(4))] = S_ISDIR(st.st_mode) ? "D" : "F:" + dev.Read(host);
            }
            EXPECT_EQ(Picture("Dest"), expected);
            EXPECT_EQ(CountLeftovers(), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, CopyAheadTest, testing::Values(-1, 2, 8));

}  // namespace
