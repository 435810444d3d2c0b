// Copies of many small files, which the device writes ahead on several threads: whatever
// the number of threads, the entries are named, appear and fail in the order of the list
// and of the walk, and a stop leaves exactly the entries named before it.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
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
        if (onNamed)
            onNamed(named.back());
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

    // Src holds files, a link and folders nested three deep, with few files and many,
    // so that the copying runs ahead across folders. Each file holds its own path.
    void BuildNested()
    {
        dev.Folder("Src").Folder("Dest");
        for (int i = 0; i < 4; ++i)
            dev.File("Src/" + Name(i), "Src/" + Name(i));
        for (int d = 0; d < 6; ++d) {
            const std::string folder = "Src/d" + std::to_string(d);
            dev.Folder(folder).Folder(folder + "/in").Folder(folder + "/in/deep").Folder(folder + "/empty");
            const int nFiles = d % 3 == 0 ? 3 : d % 3 == 1 ? 12 : 40;
            for (int i = 0; i < nFiles; ++i) {
                dev.File(folder + "/" + Name(i), folder + "/" + Name(i));
                dev.File(folder + "/in/" + Name(i), folder + "/in/" + Name(i));
            }
            dev.File(folder + "/in/deep/last", folder + "/in/deep/last");
            dev.Link(folder + "/in/up", "../" + Name(0));
        }
    }
    static std::string HostOf(const std::u16string& path)
    {
        std::string host(path.begin() + 1, path.end());
        for (char& c : host)
            c = c == '\\' ? '/' : c;
        return host;
    }
    // The device paths under rel in the order a walk names them: each folder's entries in
    // the host's listing order, a folder whole before the next entry of its parent.
    void DepthFirst(const std::string& rel, std::vector<std::u16string>& out) const
    {
        DIR* dir = ::opendir(dev.Host(rel).c_str());
        ASSERT_NE(dir, nullptr) << rel;
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : names) {
            const std::string child = rel + "/" + name;
            std::string device = "\\" + child;
            for (char& c : device)
                c = c == '/' ? '\\' : c;
            out.push_back(U(device));
            struct stat st;
            ASSERT_EQ(::lstat(dev.Host(child).c_str(), &st), 0);
            if (S_ISDIR(st.st_mode))
                DepthFirst(child, out);
        }
    }
    // What the target holds after the entries named[first..last) were copied from Src.
    std::map<std::string, std::string> CopiesOf(std::size_t first, std::size_t last) const
    {
        std::map<std::string, std::string> picture;
        const std::map<std::string, std::string> source = Picture("Src");
        for (std::size_t k = first; k < last; ++k) {
            const std::string host = HostOf(named[k]);
            picture["Dest/" + host] = host == "Src" ? "D" : source.at(host);
        }
        return picture;
    }

    static constexpr int kFiles = 300;
    std::vector<std::u16string> named;
    int nStopAt = -1;
    std::function<void(const std::u16string&)> onNamed;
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

// A copy of nested folders names its entries in the walk's depth-first order, each folder
// before what it holds, and a stop anywhere leaves whole copies of exactly the entries
// named before it, however far across folders the threads had copied ahead.
TEST_P(CopyAheadTest, NestedFoldersAreNamedInTheirOrderAndAStopLeavesOnlyWhatWasNamed)
{
    BuildNested();
    std::vector<std::u16string> order{u"\\Src"};
    DepthFirst("Src", order);
    ASSERT_EQ(order.size(), 4u + 6 * 6 + 2 * (3 + 12 + 40) * 2 + 1);
    const int nAll = static_cast<int>(order.size());
    for (int nStop : {-1, 0, 1, 5, 9, 30, 77, 150, nAll - 1}) {
        SCOPED_TRACE(nStop);
        RemoveHostTree(dev.Host("Dest"));
        dev.Folder("Dest");
        named.clear();
        boxes.clear();
        nStopAt = nStop;
        CFileList list;
        ASSERT_TRUE(list.AddPath(u"\\Src"));
        CFileOps ops;
        ops.CopyFiles(&list, u"\\Dest");
        EXPECT_TRUE(boxes.empty());
        if (nStop < 0) {
            EXPECT_EQ(named, order);
            EXPECT_EQ(Picture("Dest"), CopiesOf(0, named.size()));
        } else {
            // The entry named last was stopped at: it is not copied.
            ASSERT_EQ(static_cast<int>(named.size()), nStop + 1);
            EXPECT_TRUE(std::equal(named.begin(), named.end(), order.begin()));
            EXPECT_EQ(Picture("Dest"), CopiesOf(0, nStop));
        }
        EXPECT_EQ(CountLeftovers(), 0);
    }
}

// A target folder that appears before the walk makes it is reported, in its turn, and not
// merged into: nothing of its source is named or copied, what it holds stays, and the
// copies written ahead for it are dropped while the folders after it are copied whole.
TEST_P(CopyAheadTest, AFolderThatExistsInTheTargetIsReportedAndNotMergedInto)
{
    BuildNested();
    onNamed = [&](const std::u16string& path) {
        if (path == u"\\Src\\d2" || path == u"\\Src\\d4\\in")
            dev.Folder("Dest/" + HostOf(path)).File("Dest/" + HostOf(path) + "/theirs", "theirs");
    };
    CFileList list;
    ASSERT_TRUE(list.AddPath(u"\\Src"));
    CFileOps ops;
    ops.CopyFiles(&list, u"\\Dest");

    EXPECT_EQ(boxes, (Boxes{{u"Cannot create folder d2", kError}, {u"Cannot create folder in", kError}}));
    std::vector<std::u16string> order{u"\\Src"};
    DepthFirst("Src", order);
    std::vector<std::u16string> expectedNamed;
    for (const std::u16string& path : order) {
        if (path.rfind(u"\\Src\\d2\\", 0) != 0 && path.rfind(u"\\Src\\d4\\in\\", 0) != 0)
            expectedNamed.push_back(path);
    }
    EXPECT_EQ(named, expectedNamed);
    std::map<std::string, std::string> expected = CopiesOf(0, named.size());
    expected["Dest/Src/d2/theirs"] = "F:theirs";
    expected["Dest/Src/d4/in/theirs"] = "F:theirs";
    EXPECT_EQ(Picture("Dest"), expected);
    EXPECT_EQ(CountLeftovers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, CopyAheadTest, testing::Values(-1, 2, 8));

}  // namespace
