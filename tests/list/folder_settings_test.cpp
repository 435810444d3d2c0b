// The list pane's set-up and saved settings: the first start, the round trip through the
// profile file, what garbage in the profile gets, and the view-style commands.
#include <gtest/gtest.h>

#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "res/resource.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"

namespace {

// Starts the frame on a small device, changes the list pane's settings or writes them to the
// profile beforehand, and checks the pane, the menu marks and the stored entries. Start reads the
// FolderView entries, the pane holds the values while it runs, and Close writes them back. A test
// therefore calls Close before it reads the profile and writes entries only while the frame is
// closed. The order of the commands in this table matters, because one test pairs them by index
// with the list styles.
constexpr UINT kViewCommands[] = {ID_VIEW_LARGE_ICONS, ID_VIEW_SMALL_ICONS, ID_VIEW_LIST, ID_VIEW_DETAILS};

class SettingsTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override { d.Folder("Docs").File("note.txt").File(".secret"); }

    bool Checked(UINT nID) { return (Frame()->GetMenu()->GetMenuState(nID, MF_BYCOMMAND) & MF_CHECKED) != 0; }

    // The view commands that carry the radio mark.
    std::vector<UINT> MarkedViews()
    {
        // All marked commands are collected, so a missing mark and a second mark both show up when
        // the result is compared with a single expected command.
        std::vector<UINT> marked;
        for (UINT nID : kViewCommands) {
            if (Checked(nID))
                marked.push_back(nID);
        }
        return marked;
    }

    DWORD Style() { return List()->GetStyle(); }
    int Width(int nColumn) { return List()->GetListCtrl().GetColumnWidth(nColumn); }

    // Close writes the settings and Start reads them back. A failed assertion in here returns from
    // this helper only; the calling test goes on.
    void Restart()
    {
        Close();
        ASSERT_TRUE(Start());
    }
};

TEST_F(SettingsTest, FirstStartUsesTheDefaultsAndClosingWritesThem)
{
    EXPECT_EQ(Style() & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_NE(Style() & LVS_AUTOARRANGE, 0u);
    EXPECT_NE(Style() & LVS_EDITLABELS, 0u);
    EXPECT_TRUE(Checked(ID_VIEW_AUTO_ARRANGE));
    EXPECT_EQ(MarkedViews(), std::vector<UINT>{ID_VIEW_DETAILS});
    EXPECT_EQ(Width(kColumnName), 140);
    EXPECT_EQ(Width(kColumnSize), 37);
    EXPECT_EQ(Width(kColumnType), 66);
    EXPECT_EQ(Width(kColumnModified), 90);
    EXPECT_EQ(List()->m_dlgOptions.m_nHidden, 1);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideROM, 1);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideExtensions, 1);
    EXPECT_EQ(List()->m_nSortState, 0);
    EXPECT_EQ(List()->m_nSortColumn, 0);
    // The root, with the hidden file left out, sorted by name.
    EXPECT_EQ(RecordNames(List()), (std::vector<std::u16string>{u"Docs", u"note.txt"}));
    // Must run before Close, which fills the profile.
    EXPECT_TRUE(profile.ReadAll().empty()) << "nothing is written before the window closes";

    // Taken while the pane still exists, to be compared with the stored value after Close. The
    // whole style word is stored, not just the view bits.
    const DWORD dwStyle = Style();
    Close();
    EXPECT_EQ(profile.Read("FolderView", "Style"), static_cast<int>(dwStyle));
    EXPECT_EQ(profile.Read("FolderView", "Column0"), 140);
    EXPECT_EQ(profile.Read("FolderView", "Column1"), 37);
    EXPECT_EQ(profile.Read("FolderView", "Column2"), 66);
    EXPECT_EQ(profile.Read("FolderView", "Column3"), 90);
    EXPECT_EQ(profile.Read("FolderView", "Hidden"), 1);
    EXPECT_EQ(profile.Read("FolderView", "HideROM"), 1);
    EXPECT_EQ(profile.Read("FolderView", "HideExtensions"), 1);
    EXPECT_EQ(profile.Read("FolderView", "SortState"), 0);
    EXPECT_EQ(profile.Read("FolderView", "SortColumn"), 0);
}

TEST_F(SettingsTest, EverySettingComesBackAfterARestart)
{
    List()->GetListCtrl().SetColumnWidth(kColumnName, 222);
    List()->GetListCtrl().SetColumnWidth(kColumnModified, 45);
    // The command toggles, and auto arrange is on at the first start, so this turns it off.
    EXPECT_TRUE(Command(ID_VIEW_AUTO_ARRANGE));
    EXPECT_TRUE(Command(ID_VIEW_SORT_DATE));
    // Bit n reverses the key of column n: 8 is the date and 1 the name, 9 together. It is set
    // after the sort command, since a menu sort puts its own key back to the default direction.
    List()->m_nSortState = 8 | 1;
    List()->m_dlgOptions.m_nHidden = 0;
    List()->m_dlgOptions.m_bHideROM = 0;
    List()->m_dlgOptions.m_bHideExtensions = 0;

    Restart();
    EXPECT_EQ(Style() & (LVS_TYPEMASK | LVS_AUTOARRANGE), LVS_REPORT);
    EXPECT_FALSE(Checked(ID_VIEW_AUTO_ARRANGE));
    EXPECT_EQ(Width(kColumnName), 222);
    EXPECT_EQ(Width(kColumnSize), 37);
    EXPECT_EQ(Width(kColumnModified), 45);
    EXPECT_EQ(List()->m_nSortColumn, 3);
    EXPECT_EQ(List()->m_nSortState, 9);
    EXPECT_EQ(List()->m_dlgOptions.m_nHidden, 0);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideROM, 0);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideExtensions, 0);
    // Shown at once by the first listing: the hidden file, oldest first.
    EXPECT_EQ(RecordNames(List()).size(), 3u);
}

TEST_F(SettingsTest, TheListViewIsStoredWithoutTouchingTheWidths)
{
    // Widths changed in the details view count only while it is the view at close.
    List()->GetListCtrl().SetColumnWidth(kColumnName, 300);
    EXPECT_TRUE(Command(ID_VIEW_LIST));
    EXPECT_EQ(Width(kColumnName), 300) << "switching the view keeps the widths";
    Close();
    const std::optional<int> style = profile.Read("FolderView", "Style");
    ASSERT_TRUE(style);
    // LVS_LIST is 3, both of the low type bits, and 0x100 is LVS_AUTOARRANGE.
    EXPECT_EQ(*style & 3, 3);
    EXPECT_NE(*style & 0x100, 0);
    for (const char* entry : {"Column0", "Column1", "Column2", "Column3"})
        EXPECT_FALSE(profile.Read("FolderView", entry)) << entry;

    ASSERT_TRUE(Start());
    EXPECT_EQ(Style() & LVS_TYPEMASK, LVS_LIST);
    EXPECT_EQ(MarkedViews(), std::vector<UINT>{ID_VIEW_LIST});
    EXPECT_TRUE(Checked(ID_VIEW_AUTO_ARRANGE));
    // The 300 was never stored, since the list view was showing at close, so the default width
    // returns.
    EXPECT_EQ(Width(kColumnName), 140);
}

TEST_F(SettingsTest, AStoredWidthCountsFromNothingTo4096Pixels)
{
    // Both ends of the range are valid widths. Anything outside falls back to the column's default
    // of 37 and is not clamped: 4097 gives 37, not 4096.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"0", 0}, {"4096", 4096}, {"4097", 37}, {"2147483647", 37}, {"-1", 37}, {"-5000", 37}, {"-2147483648", 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The entry must be written with the frame closed, because a later Close would overwrite
        // it. From the second pass on the frame is already closed here, so a repeated Close has to
        // be harmless.
        Close();
        profile.Write("FolderView", "Column1", std::string(c.text));
        ASSERT_TRUE(Start());
        EXPECT_EQ(Width(kColumnSize), c.expected);
        EXPECT_EQ(Width(kColumnName), 140) << "the other columns keep theirs";
        Close();
        // For a rejected width this means the default replaces the bad entry: 4097 in the profile
        // becomes 37.
        EXPECT_EQ(profile.Read("FolderView", "Column1"), c.expected) << "what is shown is what is stored";
    }
}

TEST_F(SettingsTest, EachViewCommandMarksItselfOnlyAndKeepsRowsAndOrder)
{
    // Same order as kViewCommands, so that one index picks both the command and the style it must
    // set.
    const DWORD types[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    const auto rows = RecordNames(List());
    // Starts away from the details view of the first start, visits every view and ends by
    // repeating one: choosing the current view again must not clear its mark.
    for (int i : {2, 0, 3, 1, 1}) {
        EXPECT_TRUE(Command(kViewCommands[i]));
        EXPECT_EQ(MarkedViews(), std::vector<UINT>{kViewCommands[i]});
        EXPECT_EQ(Style() & LVS_TYPEMASK, types[i]);
        EXPECT_NE(Style() & LVS_AUTOARRANGE, 0u);
        EXPECT_NE(Style() & LVS_EDITLABELS, 0u);
        EXPECT_EQ(RecordNames(List()), rows);
    }
}

class StoredStyleTest : public SettingsTest {
protected:
    // Details without auto arrange, with window-style bits and a list-style bit that a
    // read-back must ignore.
    void BuildProfile(TempProfile& p) override
    {
        // The top bit, which is WS_POPUP, makes the stored integer negative, so this also covers
        // reading a negative style. LVS_AUTOARRANGE is left out, which differs from the default
        // and shows that the entry was really used.
        p.Write("FolderView", "Style", static_cast<int>(0x80000000u | WS_BORDER | LVS_SINGLESEL | LVS_REPORT));
    }
};

TEST_F(StoredStyleTest, OnlyTheViewAndAutoArrangeBitsAreRead)
{
    EXPECT_EQ(Style() & LVS_TYPEMASK, LVS_REPORT);
    // Auto arrange is off because the entry lacks it; the other two bits were in the entry and
    // must not reach the window.
    EXPECT_EQ(Style() & (LVS_AUTOARRANGE | LVS_SINGLESEL | WS_POPUP), 0u);
    EXPECT_FALSE(Checked(ID_VIEW_AUTO_ARRANGE));

    // Two toggles, on and off again, show that the menu mark follows the style bit in both
    // directions after a start with it off.
    EXPECT_TRUE(Command(ID_VIEW_AUTO_ARRANGE));
    EXPECT_NE(Style() & LVS_AUTOARRANGE, 0u);
    EXPECT_TRUE(Checked(ID_VIEW_AUTO_ARRANGE));
    EXPECT_TRUE(Command(ID_VIEW_AUTO_ARRANGE));
    EXPECT_EQ(Style() & LVS_AUTOARRANGE, 0u);
    EXPECT_FALSE(Checked(ID_VIEW_AUTO_ARRANGE));
}

class GarbageProfileTest : public SettingsTest {
protected:
    // The entries are wrong in different ways: words, a fraction, a hexadecimal form, a list, a
    // number too large for an int, and a proper integer that is no valid width. Reading only the
    // leading digits would turn 0x0 into 0 and 1.5 into 1, where the defaults are 1 and 66.
    void BuildProfile(TempProfile& p) override
    {
        p.Write("FolderView", "Column0", "wide");
        p.Write("FolderView", "Column1", "-5");
        p.Write("FolderView", "Column2", "1.5");
        p.Write("FolderView", "Column3", "");
        p.Write("FolderView", "Hidden", "yes");
        p.Write("FolderView", "HideROM", "0x0");
        p.Write("FolderView", "HideExtensions", "1,0");
        p.Write("FolderView", "Style", "details");
        p.Write("FolderView", "SortState", "99999999999999");
        p.Write("FolderView", "SortColumn", "name");
    }
};

TEST_F(GarbageProfileTest, ValuesThatAreNoIntegersGetTheirDefaults)
{
    EXPECT_EQ(Width(kColumnName), 140);
    EXPECT_EQ(Width(kColumnSize), 37) << "a negative width is no width";
    EXPECT_EQ(Width(kColumnType), 66);
    EXPECT_EQ(Width(kColumnModified), 90);
    EXPECT_EQ(List()->m_dlgOptions.m_nHidden, 1);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideROM, 1);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideExtensions, 1);
    // Auto arrange is part of the default style, so an unreadable entry brings it back together
    // with the details view.
    EXPECT_EQ(Style() & (LVS_TYPEMASK | LVS_AUTOARRANGE), LVS_REPORT | LVS_AUTOARRANGE);
    EXPECT_EQ(List()->m_nSortState, 0);
    EXPECT_EQ(List()->m_nSortColumn, 0);

    // Closing puts proper values in their place.
    Close();
    // One entry of each kind is checked: a number out of range and two words, all replaced by the
    // defaults that were in use.
    EXPECT_EQ(profile.Read("FolderView", "Column1"), 37);
    EXPECT_EQ(profile.Read("FolderView", "Hidden"), 1);
    EXPECT_EQ(profile.Read("FolderView", "SortColumn"), 0);
}

}  // namespace
