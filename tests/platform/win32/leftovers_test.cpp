// The temporary entries of unfinished copies and moves: the one matcher knows exactly the
// names that the device makes; a search never yields them; one whose process has ended is
// removed when its folder is read, never through a link, and a live one stays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/leftovers.h"
#include "tests/support/leftovers.h"
#include "tests/support/temp_device.h"

namespace {

TEST(TempNames, MatchExactlyTheNamesThatTheDeviceMakes)
{
    for (const char* purpose : {"copy", "move", "new"}) {
        pid_t pid = 0;
        const std::string made = device::TempName(purpose);
        EXPECT_TRUE(device::IsTempName(made, &pid)) << made;
        EXPECT_EQ(pid, ::getpid()) << made;
    }
    struct Case {
        const char* name;
        bool bMatch;
    };
    const Case cases[] = {
        {".partial-copy-1234-56789-0", true},
        {".partial-move-1-0-4294967295", true},
        {".partial-new-2147483647-99999-12", true},
        {".partial-notes", false},
        {".partial-move-12-x", false},
        {".partial-move-12-3", false},        // a number short
        {".partial-move-12-3-4-5", false},    // one too many
        {".partial-move-12-3-4.txt", false},  // anything after the counter
        {".partial-move-12-3-4 ", false},
        {".partial-move-12-3-", false},
        {".partial-zip-12-3-4", false},  // no such purpose
        {".partial-copies-12-3-4", false},
        {".partial-copy12-3-4", false},
        {".partial-COPY-12-3-4", false},
        {".Partial-copy-12-3-4", false},
        {"partial-copy-12-3-4", false},
        {"x.partial-copy-12-3-4", false},
        {".partial-copy-0-3-4", false},    // no process has id 0
        {".partial-copy-012-3-4", false},  // a number is never written with a leading zero
        {".partial-copy-12-03-4", false},
        {".partial-copy-+12-3-4", false},
        {".partial-copy--3-4", false},
        {".partial-copy-12-100000-4", false},      // the salt is kept below 100000
        {".partial-copy-12-3-4294967296", false},  // past the counter's range
        {".partial-copy-2147483648-3-4", false},   // past a process id's
        {".partial-", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device::IsTempName(c.name), c.bMatch) << c.name;
    pid_t pid = 0;
    ASSERT_TRUE(device::IsTempName(".partial-move-31337-5-6", &pid));
    EXPECT_EQ(pid, 31337);
}

std::set<std::string> Search(const char16_t* pattern, FINDEX_SEARCH_OPS op = FindExSearchNameMatch)
{
    std::set<std::string> found;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(pattern, FindExInfoStandard, &data, op, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE)
        return found;
    do {
        found.insert(std::filesystem::path(std::u16string(data.cFileName)).string());
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return found;
}

// A leftover of each kind: a file (a copy, a new file) and a whole tree (a move across file
// systems), holding links to a file outside the root and to a folder inside it.
struct Leftovers {
    std::string file, tree;
};

Leftovers MakeLeftovers(TempDevice& dev, const std::string& folder, pid_t pid, unsigned salt,
                        const std::string& outside)
{
    const Leftovers made{TempNameOf("copy", pid, salt, 1), TempNameOf("move", pid, salt, 2)};
    const std::string tree = folder + "/" + made.tree;
    dev.File(folder + "/" + made.file, "half a copy")
        .Folder(tree)
        .Folder(tree + "/sub")
        .File(tree + "/sub/a.txt", "a")
        .File(tree + "/b.txt", "b")
        .Link(tree + "/out", outside)
        .Link(tree + "/in", "../../kept")
        .Mode(tree + "/sub", 0500);
    return made;
}

class LeftoversTest : public ::testing::Test {
protected:
    LeftoversTest()
    {
        dev.Folder("T").File("T/keep.txt").Folder("kept").File("kept/inside.txt", "in");
        std::ofstream(outside) << "out";
    }
    ~LeftoversTest() override
    {
        WaitForLeftoverRemovals(10000);
        std::filesystem::remove(outside);
    }
    // A folder of many entries, searched by two threads at once.
    void Crowd(const std::string& folder)
    {
        for (int i = 0; i < 400; ++i)
            dev.File(folder + "/f" + std::to_string(i));
    }

    TempDevice dev;
    const std::string outside = dev.Host() + ".outside";
};

// Whatever reads the folder (the list's search, the tree's folders-only one, a search of
// a large folder by two threads, a pattern), the leftovers of an ended process never show
// and go with all they hold; what their links lead to stays.
TEST_F(LeftoversTest, ThoseOfAnEndedProcessAreRemovedWhenTheirFolderIsRead)
{
    struct Read {
        const char* what;
        const char16_t* pattern;
        FINDEX_SEARCH_OPS op;
        bool bCrowd;
        bool bYieldsKeep;  // keep.txt is among what it finds
    };
    const Read reads[] = {
        {"every entry", u"\\T\\*", FindExSearchNameMatch, false, true},
        {"folders only", u"\\T\\*", FindExSearchLimitToDirectories, false, false},
        {"a large folder", u"\\T\\*.*", FindExSearchNameMatch, true, true},
        {"a large folder, folders only", u"\\T\\*", FindExSearchLimitToDirectories, true, false},
        {"a pattern", u"\\T\\.partial*", FindExSearchNameMatch, false, false},
    };
    unsigned salt = 0;
    for (const Read& read : reads) {
        if (read.bCrowd)
            Crowd("T");
        const Leftovers left = MakeLeftovers(dev, "T", EndedProcessId(), ++salt, outside);
        const std::set<std::string> found = Search(read.pattern, read.op);
        EXPECT_FALSE(found.count(left.file) || found.count(left.tree)) << read.what;
        EXPECT_EQ(found.count("keep.txt"), read.bYieldsKeep ? 1u : 0u) << read.what;
        ASSERT_TRUE(WaitForLeftoverRemovals(10000)) << read.what;
        EXPECT_FALSE(dev.Exists("T/" + left.file)) << read.what;
        EXPECT_FALSE(dev.Exists("T/" + left.tree)) << read.what;
    }
    EXPECT_TRUE(dev.Exists("T/keep.txt"));
    EXPECT_EQ(dev.Read("kept/inside.txt"), "in");
    std::ifstream in(outside);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "out");
}

// Ours (a copy still being written) and any other running process's, Folvane or not: left
// out of every search, and left alone on the disk.
TEST_F(LeftoversTest, ThoseOfARunningProcessAreLeftOutButStay)
{
    Crowd("T");
    const Leftovers ours = MakeLeftovers(dev, "T", ::getpid(), 1, outside);
    const Leftovers other = MakeLeftovers(dev, "T", 1, 2, outside);
    for (FINDEX_SEARCH_OPS op : {FindExSearchNameMatch, FindExSearchLimitToDirectories}) {
        const std::set<std::string> found = Search(u"\\T\\*", op);
        for (const std::string& name : {ours.file, ours.tree, other.file, other.tree})
            EXPECT_FALSE(found.count(name)) << name;
    }
    ASSERT_TRUE(WaitForLeftoverRemovals(10000));
    for (const std::string& name : {ours.file, ours.tree, other.file, other.tree})
        EXPECT_TRUE(dev.Exists("T/" + name)) << name;
    EXPECT_EQ(dev.Read("T/" + ours.tree + "/sub/a.txt"), "a");
}

// A person's own entries that only look like leftovers show and stay, even with the id of
// an ended process in them.
TEST_F(LeftoversTest, LookalikesAreShownAndStay)
{
    const pid_t ended = EndedProcessId();
    const std::set<std::string> lookalikes = {
        ".partial-notes",
        ".partial-move-12-x",
        TempNameOf("zip", ended),
        TempNameOf("copy", ended) + ".txt",
        "x" + TempNameOf("move", ended),
    };
    for (const std::string& name : lookalikes)
        dev.File("T/" + name, "mine");
    dev.Folder("T/" + TempNameOf("moved", ended));
    std::set<std::string> found = Search(u"\\T\\*");
    ASSERT_TRUE(WaitForLeftoverRemovals(10000));
    for (const std::string& name : lookalikes) {
        EXPECT_TRUE(found.count(name)) << name;
        EXPECT_EQ(dev.Read("T/" + name), "mine") << name;
    }
    EXPECT_TRUE(Search(u"\\T\\*", FindExSearchLimitToDirectories).count(TempNameOf("moved", ended)));
}

}  // namespace
