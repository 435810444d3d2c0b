// The sort order: every key in both directions with folders first, the arrange commands
// and the column-click rules, on the real frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "app/MainFrame.h"
#include "list/FolderFill.h"
#include "list/FolderView.h"
#include "res/resource.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"

namespace {

using Names = std::vector<std::u16string>;

// The texts are literals, which outlive the records.
ListItemData Record(LPCWSTR name, DWORD dwAttributes, ULONGLONG nSize, LPCWSTR type, unsigned long long time)
{
    ListItemData record{};
    record.szName = name;
    record.szType = type;
    record.ftTime = MakeFileTime(time);
    record.dwAttributes = dwAttributes;
    record.dwSize = static_cast<DWORD>(nSize);
    record.dwSizeHigh = static_cast<DWORD>(nSize >> 32);
    return record;
}

class SortTest : public AppFixture {
protected:
    // The records in the order the view's comparison gives, from a fixed starting order.
    Names SortedBy(int nColumn, int nState)
    {
        const DWORD kDir = FILE_ATTRIBUTE_DIRECTORY;
        // Sizes of 2^31 and more, and times that differ only in their low halves by more
        // than 2^31, must still compare as unsigned values; a size past 4 GiB by its whole
        // value, not by its low half.
        static const ListItemData records[] = {
            Record(u"cherry.c", 0, 0x80000000u, u"C source", 0x0000000590000000ull),
            Record(u"Beta", kDir, 0, u"Folder", 0x0000000300000000ull),
            Record(u"apple.txt", 0, 10, u"Text document", 0x0000000500000001ull),
            Record(u"alpha", kDir, 0, u"Folder", 0x0000000600000000ull),
            Record(u"Banana.png", 0, 0x100000000ull + 5000, u"image", 0x00000004F0000000ull),
        };
        std::vector<const ListItemData*> order;
        for (const ListItemData& record : records)
            order.push_back(&record);
        List()->m_nSortColumn = nColumn;
        List()->m_nSortState = nState;
        std::stable_sort(order.begin(), order.end(), [this](const ListItemData* a, const ListItemData* b) {
            return List()->CompareItems(a, b) < 0;
        });
        Names names;
        for (const ListItemData* pRecord : order)
            names.push_back(pRecord->szName);
        return names;
    }
};

TEST_F(SortTest, EveryKeyInBothDirectionsKeepsFoldersFirst)
{
    // The folders tie under size and type: they stand by name, reversed with the bit.
    const struct {
        int nColumn;
        int nState;
        Names rows;
    } cases[] = {
        {0, 0, {u"alpha", u"Beta", u"apple.txt", u"Banana.png", u"cherry.c"}},
        {0, 1, {u"Beta", u"alpha", u"cherry.c", u"Banana.png", u"apple.txt"}},
        {1, 0, {u"alpha", u"Beta", u"apple.txt", u"cherry.c", u"Banana.png"}},
        {1, 2, {u"Beta", u"alpha", u"Banana.png", u"cherry.c", u"apple.txt"}},
        // "C source", "image", "Text document"
        {2, 0, {u"alpha", u"Beta", u"cherry.c", u"Banana.png", u"apple.txt"}},
        {2, 4, {u"Beta", u"alpha", u"apple.txt", u"Banana.png", u"cherry.c"}},
        // Newest first.
        {3, 0, {u"alpha", u"Beta", u"cherry.c", u"apple.txt", u"Banana.png"}},
        {3, 8, {u"Beta", u"alpha", u"Banana.png", u"apple.txt", u"cherry.c"}},
        // The bits of the other keys change nothing.
        {0, ~1, {u"alpha", u"Beta", u"apple.txt", u"Banana.png", u"cherry.c"}},
        {3, 7, {u"alpha", u"Beta", u"cherry.c", u"apple.txt", u"Banana.png"}},
        // A column that is no key: folders first, the rest as they were.
        {9, 0, {u"Beta", u"alpha", u"cherry.c", u"apple.txt", u"Banana.png"}},
        {-1, 0xF, {u"Beta", u"alpha", u"cherry.c", u"apple.txt", u"Banana.png"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortedBy(c.nColumn, c.nState), c.rows) << "column " << c.nColumn << " state " << c.nState;
}

// Records equal under the key stand by name: the same order from every starting order, so
// that a listing that comes in parts ends as one sort would leave it.
TEST_F(SortTest, TiesUnderEveryKeyGoByNameInTheKeysDirection)
{
    const ULONGLONG kTime = 0x01D0000000000000ull;
    // Equal in size, type and time; two names differ only in case.
    const ListItemData ties[] = {
        Record(u"b.txt", 0, 4096, u"Text", kTime),
        Record(u"C.txt", 0, 4096, u"text", kTime),
        Record(u"a.txt", 0, 4096, u"TEXT", kTime),
        Record(u"A.txt", 0, 4096, u"Text", kTime),
    };
    const Names kUp = {u"A.txt", u"a.txt", u"b.txt", u"C.txt"};
    const Names kDown(kUp.rbegin(), kUp.rend());
    for (const FolderColumn& column : kFolderColumns) {
        for (const bool bReversed : {false, true}) {
            SCOPED_TRACE("key " + std::to_string(column.nSortKey) + (bReversed ? " reversed" : ""));
            List()->m_nSortColumn = column.nSortKey;
            List()->m_nSortState = bReversed ? 1 << column.nSortKey : 0;
            std::vector<const ListItemData*> order = {&ties[0], &ties[1], &ties[2], &ties[3]};
            std::sort(order.begin(), order.end());
            do {
                std::vector<const ListItemData*> sorted = order;
                std::sort(sorted.begin(), sorted.end(), [this](const ListItemData* x, const ListItemData* y) {
                    return List()->CompareItems(x, y) < 0;
                });
                Names names;
                for (const ListItemData* pRecord : sorted)
                    names.push_back(pRecord->szName);
                ASSERT_EQ(names, bReversed ? kDown : kUp);
            } while (std::next_permutation(order.begin(), order.end()));
        }
    }
    // A tie never outweighs the key itself.
    const ListItemData small = Record(u"z.txt", 0, 1, u"Text", kTime);
    List()->m_nSortColumn = 1;
    List()->m_nSortState = 0;
    EXPECT_LT(List()->CompareItems(&small, &ties[2]), 0);
}

TEST_F(SortTest, MissingRecordsAndAColumnThatIsNoKeyCompareEqual)
{
    const ListItemData upper = Record(u"ABC.TXT", 0, 5, u"Text", 7);
    const ListItemData lower = Record(u"abd.txt", 0, 5, u"text", 7);
    // Every column's key orders them (by the name, as they tie), a number that is none
    // orders nothing.
    std::vector<std::pair<int, bool>> keys = {{-1, false}, {9, false}, {31, false}};
    for (const FolderColumn& column : kFolderColumns)
        keys.emplace_back(column.nSortKey, true);
    for (const auto& [nKey, bOrders] : keys) {
        List()->m_nSortColumn = nKey;
        EXPECT_EQ(List()->CompareItems(&upper, nullptr), 0);
        EXPECT_EQ(List()->CompareItems(nullptr, &lower), 0);
        EXPECT_EQ(List()->CompareItems(&upper, &lower) != 0, bOrders) << nKey;
    }
}

// The key a sort compares first must never order two records against the comparison:
// texts that share a prefix, that differ only after a unit of a shared class, in case only
// or past the ASCII range; sizes around the steps of the key; times within one of its
// steps and past its range.
TEST_F(SortTest, TheSortKeyNeverOrdersAgainstTheComparison)
{
    const DWORD kDir = FILE_ATTRIBUTE_DIRECTORY;
    static const LPCWSTR kTexts[] = {u"!b",        u"#a",         u"ab",       u"ab!",     u"Ab",      u"a b",
                                     u"a-b",       u"a.b",        u"a/b",      u"a_b",     u"a`b",     u"a{b",
                                     u"a~",        u"A[",         u"",         u"1",       u"10",      u"9",
                                     u"file00012", u"File00013",  u"file0001", u"\u00e4x", u"\u00c4y", u"\u212a",
                                     u"k",         u"\U0001F600", u"\uffff",   u"z",       u"\u0001"};
    static const ULONGLONG kSizes[] = {
        0, 1, 2, 3, 1023, 1024, (1ull << 24) + 1, (1ull << 24) + 2, (1ull << 32) + 5, 1ull << 40, ~0ull};
    static const unsigned long long kTimes[] = {
        0, 1, 1ull << 26, (1ull << 26) + 1, 0x01D0000000000000ull, 0x01D0000000000001ull, 0x7FFFFFFFFFFFFFFFull, ~0ull};
    std::vector<ListItemData> records;
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        for (const DWORD dwAttributes : {DWORD{0}, kDir}) {
            ListItemData record = Record(kTexts[i], dwAttributes, kSizes[i % std::size(kSizes)],
                                         kTexts[(i * 7) % std::size(kTexts)], 0);
            record.ftTime.dwHighDateTime = static_cast<DWORD>(kTimes[i % std::size(kTimes)] >> 32);
            record.ftTime.dwLowDateTime = static_cast<DWORD>(kTimes[i % std::size(kTimes)]);
            records.push_back(record);
        }
    }
    const LPARAM lParamSort = reinterpret_cast<LPARAM>(List());
    for (int nColumn = -1; nColumn < 5; ++nColumn) {
        for (const int nState : {0, 0xF}) {
            List()->m_nSortColumn = nColumn;
            List()->m_nSortState = nState;
            for (const ListItemData& a : records) {
                const DWORD nKeyA = CFolderView::SortKeyFunc(reinterpret_cast<LPARAM>(&a), lParamSort);
                for (const ListItemData& b : records) {
                    const DWORD nKeyB = CFolderView::SortKeyFunc(reinterpret_cast<LPARAM>(&b), lParamSort);
                    if (nKeyA == nKeyB)
                        continue;
                    const int nOrder = List()->CompareItems(&a, &b);
                    EXPECT_EQ(nOrder < 0, nKeyA < nKeyB)
                        << "column " << nColumn << " state " << nState << ": "
                        << ::testing::PrintToString(std::u16string(a.szName)) << " against "
                        << ::testing::PrintToString(std::u16string(b.szName));
                    EXPECT_NE(nOrder, 0) << "column " << nColumn << ": equal records with different keys";
                }
            }
        }
    }
}

class SortCommandsTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("s")
            .Folder("s/zeta")
            .Folder("s/Alpha")
            .SizedFile("s/b.txt", 3000)
            .SizedFile("s/A.txt", 10)
            .SizedFile("s/c.txt", 2000)
            .ModifiedAt("s/b.txt", 1000000000)
            .ModifiedAt("s/A.txt", 900000000)
            .ModifiedAt("s/c.txt", 1100000000);
    }

    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(FillList(u"\\s"));
    }

    // A click on a column heading, as the list control reports it.
    LRESULT ClickColumn(int nColumn)
    {
        NMLISTVIEW notify{};
        notify.hdr.hwndFrom = List()->GetSafeHwnd();
        notify.hdr.idFrom = List()->GetDlgCtrlID();
        notify.hdr.code = LVN_COLUMNCLICK;
        notify.iItem = -1;
        notify.iSubItem = nColumn;
        const LRESULT result = List()->GetParent()->SendNotify(&notify.hdr);
        PumpEvents();
        return result;
    }

    Names Rows() { return RecordNames(List()); }

    // The column that carries the header's sort arrow and which way it points (HDF_SORTUP
    // or HDF_SORTDOWN); column -1 when none does. Never more than one.
    std::pair<int, int> ShownArrow()
    {
        CHeaderCtrl* pHeader = List()->GetListCtrl().GetHeaderCtrl();
        std::pair<int, int> arrow{-1, 0};
        for (int i = 0; i < pHeader->GetItemCount(); ++i) {
            HDITEMW item{HDI_FORMAT, 0};
            EXPECT_TRUE(pHeader->GetItem(i, &item));
            if (const int mark = item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
                EXPECT_EQ(arrow.first, -1) << "a second arrow on column " << i;
                arrow = {i, mark};
            }
        }
        return arrow;
    }
};

using Arrow = std::pair<int, int>;

TEST_F(SortCommandsTest, ArrangeCommandsSortTheRowsInTheirDefaultDirection)
{
    EXPECT_EQ(Rows(), (Names{u"Alpha", u"zeta", u"A.txt", u"b.txt", u"c.txt"}));
    EXPECT_TRUE(Command(ID_VIEW_SORT_SIZE));
    const Names bySize = Rows();
    EXPECT_EQ(Names(bySize.begin() + 2, bySize.end()), (Names{u"A.txt", u"c.txt", u"b.txt"}));
    EXPECT_TRUE(Command(ID_VIEW_SORT_DATE));
    const Names byDate = Rows();
    EXPECT_EQ(Names(byDate.begin() + 2, byDate.end()), (Names{u"c.txt", u"b.txt", u"A.txt"}));
    EXPECT_TRUE(Command(ID_VIEW_SORT_TYPE));
    EXPECT_EQ(List()->m_nSortColumn, 2);
    EXPECT_TRUE(Command(ID_VIEW_SORT_NAME));
    EXPECT_EQ(Rows(), (Names{u"Alpha", u"zeta", u"A.txt", u"b.txt", u"c.txt"}));
    // The labels moved with their records.
    EXPECT_EQ(ColumnTexts(List(), kColumnName), (Names{u"Alpha", u"zeta", u"A", u"b", u"c"}));
    EXPECT_EQ(ColumnTexts(List(), kColumnSize), (Names{u"", u"", u"10", u"3K", u"2K"}));
}

TEST_F(SortCommandsTest, ColumnClicksToggleTheSameColumnAndKeepEachColumnsDirection)
{
    EXPECT_EQ(ClickColumn(kColumnName), 0);
    EXPECT_EQ(List()->m_nSortState, 1);
    EXPECT_EQ(Rows(), (Names{u"zeta", u"Alpha", u"c.txt", u"b.txt", u"A.txt"}));

    // Another column sorts in the direction its own bit has: here the default.
    ClickColumn(kColumnSize);
    EXPECT_EQ(List()->m_nSortColumn, 1);
    EXPECT_EQ(List()->m_nSortState, 1);
    Names rows = Rows();
    EXPECT_EQ(Names(rows.begin() + 2, rows.end()), (Names{u"A.txt", u"c.txt", u"b.txt"}));
    ClickColumn(kColumnSize);
    EXPECT_EQ(List()->m_nSortState, 3);
    rows = Rows();
    EXPECT_EQ(Names(rows.begin() + 2, rows.end()), (Names{u"b.txt", u"c.txt", u"A.txt"}));

    // Back to the name: still reversed from the first click.
    ClickColumn(kColumnName);
    EXPECT_EQ(Rows(), (Names{u"zeta", u"Alpha", u"c.txt", u"b.txt", u"A.txt"}));
    // The menu always returns to the default direction, and only for its own key.
    EXPECT_TRUE(Command(ID_VIEW_SORT_NAME));
    EXPECT_EQ(List()->m_nSortState, 2);
    EXPECT_EQ(Rows(), (Names{u"Alpha", u"zeta", u"A.txt", u"b.txt", u"c.txt"}));
    EXPECT_TRUE(Command(ID_VIEW_SORT_SIZE));
    EXPECT_EQ(List()->m_nSortState, 0);
}

class StoredSortTest : public SortCommandsTest {
protected:
    void BuildProfile(TempProfile& p) override
    {
        p.Write("FolderView", "SortColumn", 9);
        p.Write("FolderView", "SortState", 2);
    }
};

TEST_F(StoredSortTest, AStoredColumnOutsideTheKeysLeavesOnlyFoldersFirst)
{
    EXPECT_EQ(List()->m_nSortColumn, 9);
    const Names rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(std::is_permutation(rows.begin(), rows.begin() + 2, Names{u"Alpha", u"zeta"}.begin()));

    // The first click brings back a key, in the direction stored for it: largest first.
    ClickColumn(kColumnSize);
    EXPECT_EQ(List()->m_nSortColumn, 1);
    EXPECT_EQ(List()->m_nSortState, 2);
    const Names bySize = Rows();
    EXPECT_EQ(Names(bySize.begin() + 2, bySize.end()), (Names{u"b.txt", u"c.txt", u"A.txt"}));
}

// The arrow points the way the values go: up for A to Z, smallest and oldest first. Every
// way of sorting moves it with the order.
TEST_F(SortCommandsTest, TheHeadersArrowFollowsTheMenuAndTheClicks)
{
    EXPECT_EQ(ShownArrow(), Arrow(kColumnName, HDF_SORTUP)) << "the defaults";
    const struct {
        const char* what;
        UINT nCommand;  // or a click on nColumn
        int nColumn;
        Arrow arrow;
    } steps[] = {
        {"by Date", ID_VIEW_SORT_DATE, -1, {kColumnModified, HDF_SORTDOWN}},
        {"by Size", ID_VIEW_SORT_SIZE, -1, {kColumnSize, HDF_SORTUP}},
        {"by Type", ID_VIEW_SORT_TYPE, -1, {kColumnType, HDF_SORTUP}},
        {"click Type", 0, kColumnType, {kColumnType, HDF_SORTDOWN}},
        {"click Modified", 0, kColumnModified, {kColumnModified, HDF_SORTDOWN}},
        {"click Modified again", 0, kColumnModified, {kColumnModified, HDF_SORTUP}},
        {"click Name", 0, kColumnName, {kColumnName, HDF_SORTUP}},
        {"click Name again", 0, kColumnName, {kColumnName, HDF_SORTDOWN}},
        {"by Name", ID_VIEW_SORT_NAME, -1, {kColumnName, HDF_SORTUP}},
        {"click Type, reversed before", 0, kColumnType, {kColumnType, HDF_SORTDOWN}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.nCommand)
            ASSERT_TRUE(Command(step.nCommand));
        else
            ClickColumn(step.nColumn);
        EXPECT_EQ(ShownArrow(), step.arrow);
    }
    // A refill leaves it as it is, and so does a round through the other views.
    ASSERT_TRUE(FillList());
    ASSERT_TRUE(Command(ID_VIEW_LIST));
    ASSERT_TRUE(Command(ID_VIEW_DETAILS));
    EXPECT_EQ(ShownArrow(), Arrow(kColumnType, HDF_SORTDOWN));
}

class StoredDateSortTest : public SortCommandsTest {
protected:
    void BuildProfile(TempProfile& p) override
    {
        p.Write("FolderView", "SortColumn", 3);
        p.Write("FolderView", "SortState", 8);
    }
};

TEST_F(StoredDateSortTest, TheStoredSortShowsAtStart)
{
    EXPECT_EQ(ShownArrow(), Arrow(kColumnModified, HDF_SORTUP)) << "oldest first";
    const Names rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(Names(rows.begin() + 2, rows.end()), (Names{u"A.txt", u"b.txt", u"c.txt"}));
    // What is saved shows the same way at the next start.
    ClickColumn(kColumnModified);
    Close();
    ASSERT_TRUE(Start());
    EXPECT_EQ(ShownArrow(), Arrow(kColumnModified, HDF_SORTDOWN));
}

TEST_F(StoredSortTest, AColumnThatIsNoKeyShowsNoArrowUntilAKeyComesBack)
{
    EXPECT_EQ(ShownArrow(), Arrow(-1, 0));
    ClickColumn(kColumnSize);
    EXPECT_EQ(ShownArrow(), Arrow(kColumnSize, HDF_SORTDOWN));
}

// Files written in the same second, of one size and one type, as a download or an unpacked
// archive leaves them: by Modified, Size or Type they stand in name order, also when the
// listing comes in many parts merged one after another; reversed, in the reverse order.
class EqualKeysFolderTest : public SortCommandsTest {
protected:
    static constexpr int kFiles = 2000;

    ~EqualKeysFolderTest() override { SetListFillPartForTest(0); }

    void BuildDevice(TempDevice& d) override
    {
        SortCommandsTest::BuildDevice(d);
        d.Folder("same");
        // Made in no order; two names differ only in case.
        for (int i = 0; i < kFiles; ++i) {
            const std::string file = "same/" + Name((i * 7919) % kFiles);
            d.SizedFile(file, 512).ModifiedAt(file, 1700000000);
        }
    }
    void SetUp() override { AppFixture::SetUp(); }

    // f0000.txt ... f1999.txt, but F0007.txt for 7, beside f0007.txt made as number 1999.
    static std::string Name(int i)
    {
        char sz[16];
        std::snprintf(sz, sizeof sz, "%c%04d.txt", i == 7 ? 'F' : 'f', i == kFiles - 1 ? 7 : i);
        return sz;
    }
    static Names InNameOrder()
    {
        Names names;
        for (int i = 0; i < kFiles - 1; ++i) {
            const std::string name = Name(i);
            names.emplace_back(name.begin(), name.end());
            if (i == 7)
                names.emplace_back(u"f0007.txt");
        }
        return names;
    }
};

TEST_F(EqualKeysFolderTest, ManyEqualKeysStandInNameOrder)
{
    const Names up = InNameOrder();
    const Names down(up.rbegin(), up.rend());
    SetListFillPartForTest(97);
    for (const auto& [nCommand, nColumn] :
         {std::pair<UINT, int>{ID_VIEW_SORT_DATE, kColumnModified},
          std::pair<UINT, int>{ID_VIEW_SORT_SIZE, kColumnSize}, std::pair<UINT, int>{ID_VIEW_SORT_TYPE, kColumnType}}) {
        SCOPED_TRACE(nColumn);
        ASSERT_TRUE(Command(nCommand));
        ASSERT_TRUE(FillList(u"\\same"));
        ASSERT_EQ(Rows(), up) << "listed in parts";
        ClickColumn(nColumn);
        ASSERT_EQ(Rows(), down) << "reversed by a click";
        ASSERT_TRUE(FillList(u"\\same"));
        ASSERT_EQ(Rows(), down) << "listed in parts, reversed";
        ClickColumn(nColumn);
        ASSERT_EQ(Rows(), up) << "back by a click";
    }
}

}  // namespace
