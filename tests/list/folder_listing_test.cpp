// The listing of the list pane: the display filter, the texts of a row, and the refill
// with the records it owns, on the real frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"

namespace {

using Names = std::vector<std::u16string>;

// Fills the list pane of a running frame from folders built on a temporary device, then compares
// the rows, their texts and the records behind them with expected values. FillList(folder) refills
// the pane, and RecordNames then reads the whole names from the records while ColumnTexts reads
// the displayed texts. Options are written straight into the pane's m_dlgOptions, so a test sets
// them before the refill or the direct IsFilteredOut or GetRowText call that must obey them.
// Sorted is applied to both sides of a comparison where the row order is not under test.
Names Sorted(Names names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class ListingTest : public AppFixture {
protected:
    // The folder sub has ten direct entries, which the tests count on. Recycled and recycled stand
    // side by side in it, so the device needs a file system that tells case apart. The folder deep
    // holds nothing but a Recycled, and allhidden holds one dot file and one .dll.
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("Recycled")
            .Folder("sub")
            .Folder("sub/Recycled")
            .Folder("sub/recycled")
            .Folder("sub/deep")
            .Folder("sub/deep/Recycled")
            .File("sub/.hidden")
            .File("sub/A.DLL")
            .File("sub/a.dll.txt")
            .File("sub/dll")
            .File("sub/readme.cpl1")
            .File("sub/.cpl")
            .File("sub/plain.txt")
            .Folder("empty")
            .Folder("allhidden")
            .File("allhidden/.one")
            .File("allhidden/two.dll");
    }

    // Changes the options only; rows already listed stay as they are until the next FillList. Zero
    // for nHidden shows hidden files, while 1 and -1 both hide them.
    void SetOptions(int nHidden, int bHideROM, int bHideExtensions)
    {
        List()->m_dlgOptions.m_nHidden = nHidden;
        List()->m_dlgOptions.m_bHideROM = bHideROM;
        List()->m_dlgOptions.m_bHideExtensions = bHideExtensions;
    }
};

struct FilterCase {
    const char16_t* name;
    DWORD dwAttributes;
    int nHidden;
    int bHideROM;
    bool bFilteredOut;
};

TEST_F(ListingTest, DisplayFilterFollowsTheOptions)
{
    const DWORD kDir = FILE_ATTRIBUTE_DIRECTORY;
    // The name Recycled is dropped in exactly this spelling, even with both options off. The .dll
    // and .cpl endings match in any case, but only as the last extension: a.dll.txt ends in .txt
    // and dll has no dot, so both stay, while .cpl is all extension and goes. Either ROM attribute
    // is enough for bHideROM; the system attribute does not count.
    const FilterCase cases[] = {
        {u"Recycled", 0, 0, 0, true},
        {u"Recycled", kDir, 0, 0, true},
        {u"recycled", kDir, 1, 1, false},
        {u"RECYCLED", 0, 1, 1, false},
        {u".hidden", FILE_ATTRIBUTE_HIDDEN, 0, 0, false},
        {u".hidden", FILE_ATTRIBUTE_HIDDEN, 1, 0, true},
        {u"stored", FILE_ATTRIBUTE_HIDDEN | kDir, 1, 0, true},
        {u"stored", FILE_ATTRIBUTE_HIDDEN, -1, 0, true},  // no radio button checked still hides
        {u"A.DLL", 0, 0, 0, false},
        {u"A.DLL", 0, 1, 0, true},
        {u"x.Cpl", 0, 1, 0, true},
        {u"lib.dll", kDir, 1, 0, true},  // folders are filtered like files
        {u"a.dll.txt", 0, 1, 0, false},
        {u"dll", 0, 1, 0, false},
        {u"readme.cpl1", 0, 1, 0, false},
        {u".cpl", 0, 1, 0, true},
        {u"rom.bin", FILE_ATTRIBUTE_INROM, 0, 0, false},
        {u"rom.bin", FILE_ATTRIBUTE_INROM, 0, 1, true},
        {u"module.exe", FILE_ATTRIBUTE_ROMMODULE, 0, 1, true},
        {u"rom.dll", FILE_ATTRIBUTE_INROM, 0, 0, false},
        {u"system.txt", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY, 1, 1, false},
    };
    for (const FilterCase& c : cases) {
        SetOptions(c.nHidden, c.bHideROM, 0);
        const WIN32_FIND_DATAW data = FindRecord(c.name, c.dwAttributes);
        // Comparing with FALSE turns the result into a bool, so any nonzero value counts as
        // filtered out.
        EXPECT_EQ(List()->IsFilteredOut(&data) != FALSE, c.bFilteredOut)
            << Narrow(c.name) << " attributes " << c.dwAttributes << " hidden " << c.nHidden << " rom " << c.bHideROM;
    }
}

TEST_F(ListingTest, RefillListsWhatPassesTheFilter)
{
    SetOptions(1, 1, 0);
    ASSERT_TRUE(FillList(u"\\sub"));
    // Four of the ten entries are gone: Recycled by its name, .hidden as a hidden file, and A.DLL
    // and .cpl by their extensions.
    EXPECT_EQ(Sorted(RecordNames(List())),
              Sorted({u"deep", u"recycled", u"a.dll.txt", u"dll", u"readme.cpl1", u"plain.txt"}));

    SetOptions(0, 1, 0);
    ASSERT_TRUE(FillList());  // the same folder again
    EXPECT_EQ(Sorted(RecordNames(List())), Sorted({u"deep", u"recycled", u"a.dll.txt", u"dll", u"readme.cpl1",
                                                   u"plain.txt", u".hidden", u"A.DLL", u".cpl"}));

    // "Recycled" goes at any depth, while the tree shows the deeper one.
    ASSERT_TRUE(FillList(u"\\sub\\deep"));
    // The folder is not empty on the device; its single entry is the filtered Recycled.
    EXPECT_TRUE(RecordNames(List()).empty());
    EXPECT_NE(TreeItem(u"\\sub\\deep\\Recycled"), nullptr);
    ASSERT_TRUE(FillList(u"\\"));
    const Names rootNames = RecordNames(List());
    EXPECT_EQ(std::count(rootNames.begin(), rootNames.end(), u"Recycled"), 0);
    // Finding sub once proves that the root was really listed, so the zero count for Recycled
    // cannot come from an empty pane.
    EXPECT_EQ(std::count(rootNames.begin(), rootNames.end(), u"sub"), 1);
}

TEST_F(ListingTest, EmptyMissingAndAllFilteredFoldersListNothingQuietly)
{
    // No options are set here: allhidden comes out empty because hiding is on by default, which
    // removes .one as hidden and two.dll by its extension.
    for (const char16_t* folder : {u"\\empty", u"\\allhidden", u"\\no such folder"}) {
        // Rows must be present before each case, or a refill that failed to clear the pane would
        // go unnoticed.
        ASSERT_TRUE(FillList(u"\\sub"));
        ASSERT_GT(List()->GetListCtrl().GetItemCount(), 0);
        // FillList reports success for the missing folder too; the outcome is an empty pane, not a
        // failure.
        ASSERT_TRUE(FillList(folder));
        EXPECT_EQ(List()->GetListCtrl().GetItemCount(), 0) << Narrow(folder);
        EXPECT_EQ(CFolderView::GetLiveRecordCount(), 0) << Narrow(folder);
    }
    // Checked once after all three folders, so a message box raised by any of them fails the test.
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(ListingTest, EveryRefillFreesTheRecordsOfTheOneBefore)
{
    // The root's own listing at start-up holds records too.
    EXPECT_EQ(CFolderView::GetLiveRecordCount(), List()->GetListCtrl().GetItemCount());

    SetOptions(0, 0, 0);
    ASSERT_TRUE(FillList(u"\\sub"));
    const int nRows = List()->GetListCtrl().GetItemCount();
    // With all options off only Recycled is dropped from the ten entries of sub.
    EXPECT_EQ(nRows, 9);
    EXPECT_EQ(CFolderView::GetLiveRecordCount(), nRows);
    ASSERT_TRUE(FillList());
    // Listing the same folder again must stay at 9 records; 18 would mean that the old ones were
    // kept.
    EXPECT_EQ(CFolderView::GetLiveRecordCount(), nRows);
    ASSERT_TRUE(FillList(u"\\allhidden"));
    // The options are still off, so both .one and two.dll are listed.
    EXPECT_EQ(CFolderView::GetLiveRecordCount(), 2);

    // The record count is static, so it can still be read once the pane is gone.
    Close();
    EXPECT_EQ(CFolderView::GetLiveRecordCount(), 0) << "the pane's records outlived it";
}

TEST_F(ListingTest, RefillLeavesNoRowSelectedOrFocused)
{
    ASSERT_TRUE(FillList(u"\\sub"));
    CListCtrl& list = List()->GetListCtrl();
    // The first pair of flags is the new state and the second the mask of bits to change; both are
    // needed for the row to become selected and focused.
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    // The same folder gives the same rows again, so a selection kept by index would still find row
    // 1.
    ASSERT_TRUE(FillList());
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), -1);
}

TEST_F(ListingTest, SizeTexts)
{
    // Up to 1024 bytes the plain number is shown; above that it is kilobytes rounded up, so 1025
    // gives 2K. The high half counts in units of 4 GiB: high 1 with low 0x40000000 is 5 GiB, or
    // 5242880K. Adding 1023 to 0xFFFFFFFF in 32 bits would wrap to 1022 and show 0K. The high half
    // stands last with a default so that most rows can leave it out.
    const struct {
        DWORD dwSize;
        DWORD dwAttributes;
        const char16_t* text;
        DWORD dwSizeHigh = 0;
    } cases[] = {
        {0, 0, u"0"},
        {1, 0, u"1"},
        {1024, 0, u"1024"},
        {1025, 0, u"2K"},
        {2048, 0, u"2K"},
        {2049, 0, u"3K"},
        {0x7FFFFFFF, 0, u"2097152K"},
        {0xFFFFFFFF, 0, u"4194304K"},  // rounding up must not wrap to 0K
        {0, 0, u"4194304K", 1},        // 4 GiB exactly is not 0
        {0x40000000, 0, u"5242880K", 1},
        {4096, FILE_ATTRIBUTE_DIRECTORY, u""},
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAW data = FindRecord(u"file.bin", c.dwAttributes, c.dwSize);
        data.nFileSizeHigh = c.dwSizeHigh;
        RowText row;
        EXPECT_EQ(List()->GetRowText(u"\\", &data, &row), 0);
        EXPECT_EQ(std::u16string(row.szSize), c.text) << c.dwSize;
    }
}

TEST_F(ListingTest, DateTextsInLocalTime)
{
    // Hours run from 0 to 11, so half past midnight is 0:30a and half past noon 0:30p. The year is
    // its last two digits without padding: 2005 gives 5 and 2000 gives 0. Only the minutes are
    // padded.
    const struct {
        const char* tz;
        FILETIME ft;
        const char16_t* text;
    } cases[] = {
        {"UTC0", FileTimeUtc(1998, 3, 7, 14, 5), u"3/7/98 2:05p"},
        {"UTC0", FileTimeUtc(1998, 3, 7, 0, 30), u"3/7/98 0:30a"},
        {"UTC0", FileTimeUtc(1998, 3, 7, 12, 30), u"3/7/98 0:30p"},
        {"UTC0", FileTimeUtc(1998, 3, 7, 11, 59), u"3/7/98 11:59a"},
        {"UTC0", FileTimeUtc(2005, 11, 23, 9, 7), u"11/23/5 9:07a"},
        {"UTC0", FileTimeUtc(2000, 1, 1, 23, 0), u"1/1/0 11:00p"},
        // Five hours west: the evening before. The same instant is shown in each zone
        // by that zone's clock, one right after the other.
        {"UTC0", FileTimeUtc(1998, 3, 7, 3, 0), u"3/7/98 3:00a"},
        {"EST5", FileTimeUtc(1998, 3, 7, 3, 0), u"3/6/98 10:00p"},
        // Beyond what the calendar can show: no text rather than a wrong one.
        {"UTC0", MakeFileTime(0x8000000000000000ull), u""},
    };
    for (const auto& c : cases) {
        // The zone must be in force before GetRowText converts the time. Each pass sets its own,
        // so a zone offset remembered from an earlier pass would show up in the EST5 row.
        ScopedTimeZone zone(c.tz);
        const WIN32_FIND_DATAW data = FindRecord(u"file.txt", 0, 1, c.ft);
        RowText row;
        List()->GetRowText(u"\\", &data, &row);
        EXPECT_EQ(std::u16string(row.szDate), c.text) << Narrow(c.text) << " in " << c.tz;
    }
}

TEST_F(ListingTest, HiddenExtensionsCutOnlyTheLabel)
{
    // The cut is made at the last dot, in folder names as well. A name whose only dot comes first,
    // such as .profile, is left with an empty label.
    const struct {
        const char16_t* name;
        DWORD dwAttributes;
        const char16_t* label;
    } cases[] = {
        {u"Letter.txt", 0, u"Letter"}, {u"archive.tar.gz", 0, u"archive.tar"},
        {u"README", 0, u"README"},     {u"My.Docs", FILE_ATTRIBUTE_DIRECTORY, u"My"},
        {u".profile", 0, u""},
    };
    SetOptions(0, 0, 1);
    for (const auto& c : cases) {
        const WIN32_FIND_DATAW data = FindRecord(c.name, c.dwAttributes);
        RowText row;
        List()->GetRowText(u"\\", &data, &row);
        EXPECT_EQ(std::u16string(row.szName), c.label) << Narrow(c.name);
    }
    // GetRowText looks at the option on each call, so switching it off works without a refill.
    SetOptions(0, 0, 0);
    const WIN32_FIND_DATAW data = FindRecord(u"Letter.txt");
    RowText row;
    List()->GetRowText(u"\\", &data, &row);
    EXPECT_EQ(std::u16string(row.szName), u"Letter.txt");
}

class RowsTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("f")
            .SizedFile("f/Letter.txt", 1025)
            .File("f/archive.tar.gz")
            .File("f/README")
            .Folder("f/My.Docs")
            .File("f/.profile")
            .ModifiedAt("f/Letter.txt", 889279500);  // 1998-03-07 14:05 UTC
    }
};

TEST_F(RowsTest, RowsCarryTheirTextsAndWholeNames)
{
    // Set before the refill, so that the modified text is in UTC whether it is made while filling
    // or when the column is read.
    ScopedTimeZone zone("UTC0");
    List()->m_dlgOptions.m_nHidden = 0;
    List()->m_dlgOptions.m_bHideExtensions = 1;
    ASSERT_TRUE(FillList(u"\\f"));

    // Sorted by name, folders first; the labels lose their extensions, the records keep them.
    EXPECT_EQ(RecordNames(List()), (Names{u"My.Docs", u".profile", u"archive.tar.gz", u"Letter.txt", u"README"}));
    EXPECT_EQ(ColumnTexts(List(), kColumnName), (Names{u"My", u"", u"archive.tar", u"Letter", u"README"}));
    // The folder has no size text, and 1025 bytes round up to 2K.
    EXPECT_EQ(ColumnTexts(List(), kColumnSize), (Names{u"", u"0", u"0", u"2K", u"0"}));
    const Names types = ColumnTexts(List(), kColumnType);
    EXPECT_EQ(types[0], u"Folder");
    EXPECT_EQ(ColumnTexts(List(), kColumnModified)[3], u"3/7/98 2:05p");

    const ListItemData* pLetter = List()->GetItemRecord(3);
    ASSERT_NE(pLetter, nullptr);
    // The record keeps the exact byte count; the rounding is in the column text only.
    EXPECT_EQ(pLetter->dwSize, 1025u);
    EXPECT_EQ(std::u16string(pLetter->szType), types[3]);
    EXPECT_EQ(pLetter->dwAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(List()->GetItemRecord(0)->dwAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // Five rows have the indexes 0 to 4, so 5 is the first index past the end and must give null.
    EXPECT_EQ(List()->GetItemRecord(5), nullptr);
}

TEST_F(RowsTest, RecordsOwnTheirNamesAndShareTheirTypes)
{
    // With hidden files shown, .profile takes row 1 and Letter.txt lands on row 3, the index used
    // below.
    List()->m_dlgOptions.m_nHidden = 0;
    ASSERT_TRUE(FillList(u"\\f"));
    ListItemData* pLetter = List()->GetItemRecord(3);
    ASSERT_NE(pLetter, nullptr);
    ASSERT_EQ(std::u16string(pLetter->szName), u"Letter.txt");

    // A rename writes a new whole name of any length that fits a path; a longer one is
    // refused and the record keeps its name.
    EXPECT_TRUE(SetRecordName(pLetter, u"A much longer name than before.txt"));
    EXPECT_EQ(std::u16string(pLetter->szName), u"A much longer name than before.txt");
    // MAX_PATH is 260 and includes the terminator, so 259 characters are the longest name that
    // fits; one more must be refused.
    const std::u16string longest(MAX_PATH - 1, u'n');
    EXPECT_TRUE(SetRecordName(pLetter, longest.c_str()));
    EXPECT_EQ(std::u16string(pLetter->szName), longest);
    EXPECT_FALSE(SetRecordName(pLetter, (longest + u"n").c_str()));
    EXPECT_EQ(std::u16string(pLetter->szName), longest);
    EXPECT_TRUE(SetRecordName(pLetter, u"L.txt"));
    EXPECT_EQ(std::u16string(pLetter->szName), u"L.txt");

    // The type text outlives the listing that met it: the next one points at the same copy.
    const LPCWSTR pszType = pLetter->szType;
    ASSERT_TRUE(FillList());
    // The renames changed the record alone, so reading the folder again brings back the name on
    // the device.
    EXPECT_EQ(std::u16string(List()->GetItemRecord(3)->szName), u"Letter.txt");
    // This compares the addresses, not the characters: equal text in a second copy would fail.
    EXPECT_EQ(List()->GetItemRecord(3)->szType, pszType);
    EXPECT_EQ(CFolderView::GetLiveRecordCount(), 5);
}

class LinkRowsTest : public AppFixture {
protected:
    // Docs and a.txt are real entries beside the links, while missing is never made, which leaves
    // Dangling without a target.
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("l")
            .Folder("l/Docs")
            .File("l/a.txt")
            .Link("l/ToDocs", "Docs")
            .Link("l/ToFile.txt", "a.txt")
            .Link("l/Dangling", "missing");
    }
};

TEST_F(LinkRowsTest, LinksListAsWhatTheyLeadTo)
{
    ASSERT_TRUE(FillList(u"\\l"));
    // Folders first, by name: a link to a folder is a folder, the others are files.
    EXPECT_EQ(RecordNames(List()), (Names{u"Docs", u"ToDocs", u"a.txt", u"Dangling", u"ToFile.txt"}));
    const Names types = ColumnTexts(List(), kColumnType);
    EXPECT_EQ(types[0], u"Folder");
    EXPECT_EQ(types[1], u"Folder");
    EXPECT_NE(types[3], u"Folder");
    // Both names end in .txt, so the link must get the same type text as the plain file.
    EXPECT_EQ(types[4], types[2]) << "a link to a file is typed by its own name";
    EXPECT_EQ(ColumnTexts(List(), kColumnSize)[1], u"") << "a linked folder has no size";
}

}  // namespace
