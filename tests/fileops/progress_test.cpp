// Progress and stopping of the list operations, as the operation names its entries to its presenter: one
// operation however deep the recursion goes, an entry for each entry, and a stop that
// leaves every entry either done whole or untouched.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/fileops/ops_fixture.h"

namespace {

using Picture_t = std::map<std::string, std::string>;

// Records, on the worker, every entry an operation names and the operation's title and
// totals as it names them; stops the operation from entry nStopAt on (counting from 0);
// -1 never stops.
class ProgressTest : public OpsTest {
protected:
    void OnEntry(CFileOperation& op, LPCWSTR pszPath, ULONGLONG cbEntry) override
    {
        titles.insert(op.Title());
        const OperationProgress progress = op.Read();
        if (progress.bTotalsKnown)
            totals = std::make_pair(progress.nTotal, progress.cbTotal);
        entries.push_back({pszPath, cbEntry});
        if (nStopAt >= 0 && static_cast<int>(entries.size()) > nStopAt)
            op.Stop();
    }

    // A tree of seven entries under Folder: folders before, between and after files.
    void BuildTree(const std::string& folder)
    {
        dev.Folder(folder)
            .Folder(folder + "/Src")
            .File(folder + "/Src/a.txt", "A")
            .Folder(folder + "/Src/Sub")
            .File(folder + "/Src/Sub/b.txt", "BB")
            .Folder(folder + "/Src/Sub/Deep")
            .File(folder + "/Src/Sub/Deep/c.txt", "CCC")
            .File(folder + "/Src/d.txt", "DDDD");
    }

    // "\X\Y" as the picture names it, "X/Y".
    static std::string Rel(const std::u16string& path)
    {
        std::string rel;
        for (char16_t c : path.substr(1))
            rel += c == u'\\' ? '/' : static_cast<char>(c);
        return rel;
    }

    void ResetSink(int nStop)
    {
        titles.clear();
        totals.reset();
        entries.clear();
        nStopAt = nStop;
    }

    std::set<std::u16string> titles;
    std::optional<std::pair<DWORD, ULONGLONG>> totals;
    std::vector<std::pair<std::u16string, ULONGLONG>> entries;
    int nStopAt = -1;
};

TEST_F(ProgressTest, ARecursiveCopyIsOneOperationWithAnEntryForEachEntry)
{
    BuildTree("T");
    dev.Folder("Dest");
    CFileList list;
    Fill(list, {u"\\T\\Src"});
    CFileOps ops;
    EXPECT_EQ(ops.CopyFiles(&list, u"\\Dest"), 0);
    EXPECT_EQ(titles, (std::set<std::u16string>{u"Copying"}));
    Picture_t seen;
    for (const auto& [path, cb] : entries)
        seen[Rel(path)] = cb == 0 ? "" : std::to_string(cb);
    EXPECT_EQ(seen, (Picture_t{{"T/Src", ""},
                               {"T/Src/a.txt", "1"},
                               {"T/Src/Sub", ""},
                               {"T/Src/Sub/b.txt", "2"},
                               {"T/Src/Sub/Deep", ""},
                               {"T/Src/Sub/Deep/c.txt", "3"},
                               {"T/Src/d.txt", "4"}}));
    EXPECT_EQ(entries.size(), 7u);
    ASSERT_EQ(entries.front().first, u"\\T\\Src");  // a folder before what it holds
}

// A list of files alone states its whole: entries and bytes; move and shortcuts count
// entries, a folder moving as one.
TEST_F(ProgressTest, AFlatListStatesItsTotals)
{
    BuildTree("T");
    dev.Folder("Dest").Folder("Links").Folder("Moved");
    CFileOps ops;
    {
        CFileList list;
        Fill(list, {u"\\T\\Src\\a.txt", u"\\T\\Src\\d.txt"});
        ops.CopyFiles(&list, u"\\Dest");
        EXPECT_EQ(totals, std::make_pair(DWORD{2}, ULONGLONG{5}));
    }
    struct Case {
        const char* pszName;
        std::function<int(CFileList&)> run;
        const char16_t* pszTitle;
    };
    const Case cases[] = {
        {"shortcuts", [&](CFileList& l) { return ops.CreateShortcuts(&l, u"\\Links"); }, u"Creating shortcuts"},
        {"move", [&](CFileList& l) { return ops.MoveFiles(&l, u"\\Moved"); }, u"Moving"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ResetSink(-1);
        CFileList list;
        Fill(list, {u"\\T\\Src\\Sub", u"\\T\\Src\\a.txt"});
        EXPECT_EQ(c.run(list), 0);
        EXPECT_EQ(titles, (std::set<std::u16string>{c.pszTitle}));
        EXPECT_EQ(totals, std::make_pair(DWORD{2}, ULONGLONG{0}));
        EXPECT_EQ(entries.size(), 2u);
    }
    EXPECT_TRUE(boxes.empty());
}

// Stopped before entry N+1, for every N: exactly the first N entries are copied, each
// whole, nothing is reported, and no passing name stays.
TEST_F(ProgressTest, AStoppedCopyHoldsExactlyTheEntriesBeforeTheStop)
{
    BuildTree("T");
    const Picture_t source = Picture("T");
    CFileOps ops;
    for (int n = 0; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const std::string dest = "Dest" + std::to_string(n);
        dev.Folder(dest);
        ResetSink(n);
        CFileList list;
        Fill(list, {u"\\T\\Src"});
        const std::u16string target = u"\\" + std::u16string(dest.begin(), dest.end());
        EXPECT_EQ(ops.CopyFiles(&list, target.c_str()), 0);
        // Nothing more is named once the operation is stopped.
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(n < 7 ? n + 1 : 7));
        Picture_t expected;
        for (int i = 0; i < n && i < 7; ++i) {
            const std::string rel = Rel(entries[static_cast<std::size_t>(i)].first);  // T/Src/...
            expected[dest + rel.substr(1)] = source.at(rel);
        }
        EXPECT_EQ(Picture(dest), expected);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(CountLeftovers(), 0);
    }
    EXPECT_EQ(Picture("T"), source);
}

// Stopped before entry N+1, for every N: the first N entries are gone, except a folder
// that still holds something not reached; no message, not even for that folder.
TEST_F(ProgressTest, AStoppedDeleteTakesExactlyTheEntriesBeforeTheStop)
{
    CFileOps ops;
    for (int n = 0; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const std::string root = "D" + std::to_string(n);
        BuildTree(root);
        const Picture_t before = Picture(root);
        ResetSink(n);
        CFileList list;
        const std::u16string source = u"\\" + std::u16string(root.begin(), root.end()) + u"\\Src";
        Fill(list, {source.c_str()});
        EXPECT_EQ(ops.DeleteFiles(&list, TRUE), 0);
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(n < 7 ? n + 1 : 7));
        std::set<std::string> reached;
        for (int i = 0; i < n && i < 7; ++i)
            reached.insert(Rel(entries[static_cast<std::size_t>(i)].first));
        Picture_t expected;
        for (const auto& [rel, kind] : before) {
            bool bGone = reached.count(rel) != 0;
            for (const auto& [inner, innerKind] : before)
                if (inner.rfind(rel + "/", 0) == 0 && reached.count(inner) == 0)
                    bGone = false;
            if (!bGone)
                expected[rel] = kind;
        }
        EXPECT_EQ(Picture(root), expected);
        // The question alone.
        EXPECT_EQ(boxes.size(), 1u);
        boxes.clear();
    }
}

TEST_F(ProgressTest, ADeleteAnsweredNoIsNoOperation)
{
    BuildTree("T");
    CFileList list;
    Fill(list, {u"\\T\\Src"});
    answers = {IDNO};
    CFileOps ops;
    EXPECT_EQ(ops.DeleteFiles(&list, TRUE), -1);
    EXPECT_TRUE(entries.empty());
}

// A stopped move: what was moved is there whole, a folder with all it holds; the rest has
// not moved at all.
TEST_F(ProgressTest, AStoppedMoveLeavesEachEntryHereOrThere)
{
    BuildTree("T");
    dev.Folder("Dest");
    ResetSink(2);
    CFileList list;
    Fill(list, {u"\\T\\Src\\Sub", u"\\T\\Src\\a.txt", u"\\T\\Src\\d.txt"});
    CFileOps ops;
    EXPECT_EQ(ops.MoveFiles(&list, u"\\Dest"), 0);
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(Picture("Dest"), (Picture_t{{"Dest/Sub", "D"},
                                          {"Dest/Sub/b.txt", "F:BB"},
                                          {"Dest/Sub/Deep", "D"},
                                          {"Dest/Sub/Deep/c.txt", "F:CCC"},
                                          {"Dest/a.txt", "F:A"}}));
    EXPECT_EQ(Picture("T"), (Picture_t{{"T/Src", "D"}, {"T/Src/d.txt", "F:DDDD"}}));
    EXPECT_TRUE(boxes.empty());
}

// After a stopped operation the next one starts afresh.
TEST_F(ProgressTest, AStopEndsWithItsOperation)
{
    BuildTree("T");
    dev.Folder("Dest");
    CFileOps ops;
    ResetSink(0);
    CFileList list;
    Fill(list, {u"\\T\\Src\\a.txt"});
    ops.CopyFiles(&list, u"\\Dest");
    EXPECT_FALSE(dev.Exists("Dest/a.txt"));
    ResetSink(-1);
    ops.CopyFiles(&list, u"\\Dest");
    EXPECT_EQ(dev.Read("Dest/a.txt"), "A");
}

}  // namespace
