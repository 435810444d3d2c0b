// Each column of the list as a person meets it, one row of cases per column: its heading
// and alignment where it stands, its width and the profile entry that keeps it, the text
// it shows for a file, and the order a click on its heading gives.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>
#include <string>

#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "platform/afx/list_widget.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"

namespace {

using Names = std::vector<std::u16string>;

struct ColumnCase {
    int nColumn;
    const char* heading;
    int nJustify;  // HDF_LEFT or HDF_RIGHT
    const char* entry;
    int nWidth;
    const char16_t* text;  // shown for a.txt
    Names byClick;         // the files after a first click on the heading
    int nArrow;            // the heading's arrow then
};

// clang-format off
const ColumnCase kCases[] = {
    {kColumnName,     "Name",     HDF_LEFT,  "Column0", 140, u"a",                   {u"a.txt", u"b.html", u"c.c"}, HDF_SORTUP},
    {kColumnSize,     "Size",     HDF_RIGHT, "Column1", 37,  u"3K",                  {u"b.html", u"c.c", u"a.txt"}, HDF_SORTUP},
    {kColumnType,     "Type",     HDF_LEFT,  "Column2", 66,  u"plain text document", {u"c.c", u"b.html", u"a.txt"}, HDF_SORTUP},
    {kColumnModified, "Modified", HDF_LEFT,  "Column3", 90,  u"11/9/4 11:33a",       {u"a.txt", u"c.c", u"b.html"}, HDF_SORTDOWN},
};
// clang-format on

class ColumnsTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override
    {
        // Each column puts the three in another order; a folder stands first in all.
        d.Folder("c")
            .Folder("c/sub")
            .SizedFile("c/a.txt", 3000)
            .SizedFile("c/b.html", 10)
            .SizedFile("c/c.c", 2000)
            .ModifiedAt("c/a.txt", 1100000000)  // 2004-11-09 11:33:20 UTC
            .ModifiedAt("c/b.html", 900000000)
            .ModifiedAt("c/c.c", 1000000000);
    }

    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(FillList(u"\\c"));
    }

    QHeaderView* Header() const { return ListWidget::Of(List())->ReportView()->header(); }

    void ClickHeading(int nColumn)
    {
        NMLISTVIEW notify{};
        notify.hdr.hwndFrom = List()->GetSafeHwnd();
        notify.hdr.idFrom = List()->GetDlgCtrlID();
        notify.hdr.code = LVN_COLUMNCLICK;
        notify.iItem = -1;
        notify.iSubItem = nColumn;
        List()->GetParent()->SendNotify(&notify.hdr);
        PumpEvents();
    }

    Names Files()
    {
        const Names names = RecordNames(List());
        return names.empty() ? names : Names(names.begin() + 1, names.end());
    }

    int Arrow(int nColumn)
    {
        HDITEMW item{HDI_FORMAT, 0};
        EXPECT_TRUE(List()->GetListCtrl().GetHeaderCtrl()->GetItem(nColumn, &item));
        return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
    }
};

TEST_F(ColumnsTest, EachColumnStandsInItsPlaceWithItsHeadingWidthAndText)
{
    ScopedTimeZone zone("UTC0");
    ASSERT_TRUE(FillList(u"\\c"));
    ASSERT_EQ(Header()->count(), static_cast<int>(std::size(kCases)));
    CHeaderCtrl* pHeader = List()->GetListCtrl().GetHeaderCtrl();
    for (const ColumnCase& c : kCases) {
        SCOPED_TRACE(c.heading);
        EXPECT_EQ(Header()->model()->headerData(c.nColumn, Qt::Horizontal).toString().toStdString(), c.heading);
        HDITEMW item{HDI_FORMAT, 0};
        ASSERT_TRUE(pHeader->GetItem(c.nColumn, &item));
        EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, c.nJustify);
        EXPECT_EQ(List()->GetListCtrl().GetColumnWidth(c.nColumn), c.nWidth);
        EXPECT_EQ(ColumnTexts(List(), c.nColumn).at(1), c.text);
    }
}

TEST_F(ColumnsTest, AClickOnEachHeadingSortsByItsColumnAndASecondReverses)
{
    for (const ColumnCase& c : kCases) {
        SCOPED_TRACE(c.heading);
        List()->m_nSortColumn = -1;  // no key yet: the click does not reverse one
        List()->m_nSortState = 0;
        ClickHeading(c.nColumn);
        EXPECT_EQ(Files(), c.byClick);
        EXPECT_EQ(Arrow(c.nColumn), c.nArrow);
        ClickHeading(c.nColumn);
        EXPECT_EQ(Files(), Names(c.byClick.rbegin(), c.byClick.rend()));
        EXPECT_EQ(RecordNames(List()).at(0), u"sub") << "folders first either way";
        EXPECT_EQ(Arrow(c.nColumn), c.nArrow ^ (HDF_SORTUP | HDF_SORTDOWN));
    }
}

// A width goes to its own column's entry, and comes back to the same column.
TEST_F(ColumnsTest, EachWidthIsKeptInItsColumnsEntry)
{
    for (const ColumnCase& c : kCases) {
        SCOPED_TRACE(c.heading);
        ASSERT_TRUE(List()->GetListCtrl().SetColumnWidth(c.nColumn, c.nWidth + 7));
        Close();
        for (const ColumnCase& other : kCases)
            EXPECT_EQ(profile.Read("FolderView", other.entry), other.nWidth + (&other == &c ? 7 : 0)) << other.entry;
        ASSERT_TRUE(Start());
        EXPECT_EQ(List()->GetListCtrl().GetColumnWidth(c.nColumn), c.nWidth + 7);
        ASSERT_TRUE(List()->GetListCtrl().SetColumnWidth(c.nColumn, c.nWidth));
    }
}

}  // namespace
