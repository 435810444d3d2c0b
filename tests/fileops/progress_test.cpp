// Progress and stopping of the list operations, through a scripted progress sink: one
// operation however deep the recursion goes, an entry for each entry, and a stop that
// leaves every entry either done whole or untouched.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/progress.h"
#include "tests/fileops/ops_fixture.h"

namespace {

using Picture_t = std::map<std::string, std::string>;

// Records what the operations say and answers FALSE from entry nStopAt on (counting from
// 0); -1 never stops.
class ScriptedSink : public ProgressSink {
public:
    void Begin(LPCWSTR pszTitle) override { begins.push_back(pszTitle); }
    void Totals(DWORD nEntries, ULONGLONG cbTotal) override { totals = std::make_pair(nEntries, cbTotal); }
    BOOL Entry(LPCWSTR pszPath, ULONGLONG cbEntry) override
    {
        entries.push_back({pszPath, cbEntry});
        return nStopAt < 0 || static_cast<int>(entries.size()) <= nStopAt ? TRUE : FALSE;
    }
    void End() override { ++nEnds; }

    std::vector<std::u16string> begins;
    std::optional<std::pair<DWORD, ULONGLONG>> totals;
    std::vector<std::pair<std::u16string, ULONGLONG>> entries;
    int nEnds = 0;
    int nStopAt = -1;
};

class ProgressTest : public OpsTest {
protected:
    void SetUp() override
    {
        OpsTest::SetUp();
        m_pPrevious = SetProgressSink(&sink);
    }
    void TearDown() override
    {
        SetProgressSink(m_pPrevious);
        OpsTest::TearDown();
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

    void ResetSink(int nStopAt)
    {
        sink = ScriptedSink();
        sink.nStopAt = nStopAt;
    }

    ScriptedSink sink;

private:
    ProgressSink* m_pPrevious = nullptr;
};

TEST_F(ProgressTest, ARecursiveCopyIsOneOperationWithAnEntryForEachEntry)
{
    BuildTree("T");
    dev.Folder("Dest");
    CFileList list;
    Fill(list, {u"\\T\\Src"});
    CFileOps ops;
    EXPECT_EQ(ops.CopyFiles(&list, u"\\Dest"), 0);
    EXPECT_EQ(sink.begins, (std::vector<std::u16string>{u"Copying"}));
    EXPECT_EQ(sink.nEnds, 1);
    // A folder at the top: the whole is not known without a walk.
    EXPECT_FALSE(sink.totals);
    Picture_t seen;
    for (const auto& [path, cb] : sink.entries)
        seen[Rel(path)] = cb == 0 ? "" : std::to_string(cb);
    EXPECT_EQ(seen, (Picture_t{{"T/Src", ""},
                               {"T/Src/a.txt", "1"},
                               {"T/Src/Sub", ""},
                               {"T/Src/Sub/b.txt", "2"},
                               {"T/Src/Sub/Deep", ""},
                               {"T/Src/Sub/Deep/c.txt", "3"},
                               {"T/Src/d.txt", "4"}}));
    EXPECT_EQ(sink.entries.size(), 7u);
    ASSERT_EQ(sink.entries.front().first, u"\\T\\Src");  // a folder before what it holds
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
        EXPECT_EQ(sink.totals, std::make_pair(DWORD{2}, ULONGLONG{5}));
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
        EXPECT_EQ(sink.begins, (std::vector<std::u16string>{c.pszTitle}));
        EXPECT_EQ(sink.nEnds, 1);
        EXPECT_EQ(sink.totals, std::make_pair(DWORD{2}, ULONGLONG{0}));
        EXPECT_EQ(sink.entries.size(), 2u);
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
        EXPECT_EQ(sink.nEnds, 1);
        // The sink is not asked again once it said stop.
        ASSERT_EQ(sink.entries.size(), static_cast<std::size_t>(n < 7 ? n + 1 : 7));
        Picture_t expected;
        for (int i = 0; i < n && i < 7; ++i) {
            const std::string rel = Rel(sink.entries[static_cast<std::size_t>(i)].first);  // T/Src/...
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
        EXPECT_EQ(sink.begins.size(), 1u);
        EXPECT_EQ(sink.nEnds, 1);
        ASSERT_EQ(sink.entries.size(), static_cast<std::size_t>(n < 7 ? n + 1 : 7));
        std::set<std::string> reached;
        for (int i = 0; i < n && i < 7; ++i)
            reached.insert(Rel(sink.entries[static_cast<std::size_t>(i)].first));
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
    EXPECT_TRUE(sink.begins.empty());
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(sink.nEnds, 0);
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
    EXPECT_EQ(sink.entries.size(), 3u);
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
    EXPECT_FALSE(ProgressStopped());
    ResetSink(-1);
    ops.CopyFiles(&list, u"\\Dest");
    EXPECT_EQ(dev.Read("Dest/a.txt"), "A");
}

}  // namespace
