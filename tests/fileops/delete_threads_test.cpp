// Deletes of many entries, whose freeing the device hands to other threads: whatever the
// number of threads, the entries go in the order they are named, the read-only ones stay
// with their folders and are reported in that order, links go themselves, and a stop
// keeps exactly the entries not yet named.
#include <string>
#include <vector>

#include "platform/win32/faults.h"
#include "tests/fileops/open_fds.h"
#include "tests/fileops/ops_fixture.h"

namespace {

using Boxes = std::vector<ShownBox>;

class DeleteThreadsTest : public OpsTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        OpsTest::SetUp();
        DeviceFaultSettings().nDeleteThreads = GetParam();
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

    static std::string Name(int i) { return "f" + std::to_string(1000 + i); }
    static std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
    static bool ReadOnly(int i) { return i % 97 == 5; }

    // Top holds kFiles files (a few read-only, a few links to Keep), and Top/Sub as many
    // again with one read-only file deep inside.
    void Build()
    {
        dev.Folder("Keep").File("Keep/k.txt", "K").Folder("Top").Folder("Top/Sub").Folder("Top/Sub/In");
        for (int i = 0; i < kFiles; ++i) {
            if (i % 50 == 7)
                dev.Link("Top/" + Name(i), "../Keep/k.txt");
            else
                dev.File("Top/" + Name(i), std::to_string(i));
            if (ReadOnly(i))
                dev.Mode("Top/" + Name(i), 0444);
            dev.File("Top/Sub/In/" + Name(i), "in");
        }
        dev.Mode("Top/Sub/In/" + Name(123), 0444);
    }

    static constexpr int kFiles = 300;
    std::vector<std::u16string> named;
    int nStopAt = -1;
};

// The list's files and its folder: the read-only files each reported by their full path,
// in the list's order, then the folder that one inside kept; everything else is gone, and
// nothing is held open once the command returns.
TEST_P(DeleteThreadsTest, ReadOnlyEntriesStayAndAreReportedInOrder)
{
    Build();
    const int nFds = CountOpenFds();
    CFileList list;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(list.AddPath((u"\\Top\\" + U(Name(i))).c_str()));
    ASSERT_TRUE(list.AddPath(u"\\Top\\Sub"));
    CFileOps ops;
    EXPECT_EQ(ops.DeleteFiles(&list, TRUE), 0);

    Boxes expected{
        {u"Are you sure you want to delete these " + U(std::to_string(kFiles + 1)) + u" items?\n", kQuestion}};
    std::map<std::string, std::string> picture{{"Keep", "D"}, {"Keep/k.txt", "F:K"}, {"Top", "D"}};
    for (int i = 0; i < kFiles; ++i) {
        if (!ReadOnly(i))
            continue;
        expected.push_back({u"Cannot delete \\Top\\" + U(Name(i)), kError});
        picture["Top/" + Name(i)] = i % 50 == 7 ? "L:../Keep/k.txt" : "F:" + std::to_string(i);
    }
    expected.push_back({u"Cannot remove \\Top\\Sub", kError});
    picture["Top/Sub"] = "D";
    picture["Top/Sub/In"] = "D";
    picture["Top/Sub/In/" + Name(123)] = "F:in";
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(Picture(), picture);
    EXPECT_EQ(CountOpenFds(), nFds);
}

// A stop at any point, in a list and inside a folder: every entry named before it is gone
// (a folder once emptied), and every one from it on is there, untouched.
TEST_P(DeleteThreadsTest, AStopKeepsExactlyTheEntriesNotYetNamed)
{
    for (int nStop : {1, 40, 250, 450}) {
        SCOPED_TRACE(nStop);
        for (bool bWalk : {false, true}) {
            RemoveHostTree(dev.Host("Top"));
            RemoveHostTree(dev.Host("Keep"));
            Build();
            const auto before = Picture();
            named.clear();
            nStopAt = nStop;
            CFileList list;
            if (bWalk) {
                ASSERT_TRUE(list.AddPath(u"\\Top"));
            } else {
                for (int i = 0; i < kFiles; ++i)
                    ASSERT_TRUE(list.AddPath((u"\\Top\\" + U(Name(i))).c_str()));
                ASSERT_TRUE(list.AddPath(u"\\Top\\Sub"));
            }
            CFileOps ops;
            EXPECT_EQ(ops.DeleteFiles(&list, FALSE), 0);
            ASSERT_EQ(static_cast<int>(named.size()), nStop + 1);
            auto expected = before;
            // Named and gone, unless read-only (or a folder that kept something).
            for (int k = bWalk ? 1 : 0; k < nStop; ++k) {
                std::string host(named[k].begin() + 1, named[k].end());
                for (char& c : host)
                    c = c == '\\' ? '/' : c;
                const std::string& kind = before.at(host);
                const bool bReadOnly = host == "Top/Sub/In/" + Name(123) ||
                                       (host.rfind("Top/f", 0) == 0 && ReadOnly(std::stoi(host.substr(5)) - 1000));
                if (kind != "D" && !bReadOnly)
                    expected.erase(host);
            }
            EXPECT_EQ(Picture(), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, DeleteThreadsTest, testing::Values(-1, 2, 8));

}  // namespace
