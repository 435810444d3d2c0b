// The list's fill beside the UI thread: it comes in parts, each merged in the sort order
// and through the display filter, and ends as one refill of the whole folder would; a fill
// that another folder overtakes leaves nothing behind; the window answers while it runs.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <string>
#include <vector>

#include "list/FolderFill.h"
#include "list/FolderView.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "platform/win32/work_queue.h"
#include "res/resource.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"

namespace {

using Names = std::vector<std::u16string>;

// Every text of every row, row by row: what the person sees, in order.
std::vector<Names> Rows(CFolderView* pView)
{
    std::vector<Names> rows(static_cast<std::size_t>(pView->GetListCtrl().GetItemCount()));
    for (int nSubItem = 0; nSubItem < kColumnCount; ++nSubItem) {
        const Names column = ColumnTexts(pView, nSubItem);
        for (std::size_t i = 0; i < rows.size() && i < column.size(); ++i)
            rows[i].push_back(column[i]);
    }
    const Names names = RecordNames(pView);
    for (std::size_t i = 0; i < rows.size() && i < names.size(); ++i)
        rows[i].push_back(names[i]);
    return rows;
}

Names Sorted(Names names)
{
    std::sort(names.begin(), names.end());
    return names;
}

struct HeldWorkers {
    HeldWorkers() { HoldWorkItems(TRUE); }
    ~HeldWorkers() { HoldWorkItems(FALSE); }
};

class FillTest : public AppFixture {
protected:
    ~FillTest() override { SetListFillPartForTest(0); }

    // Enough entries for many parts of a few rows: folders and files, names that differ
    // in case only, equal keys, hidden entries and libraries, sizes and times in no order.
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("big").Folder("other").File("other/only-here.txt");
        const char* const kExtensions[] = {".txt", ".c", ".PNG", ".dll", ".cpl", "", ".html"};
        for (int i = 0; i < 70; ++i) {
            const std::string name = (i % 3 == 0 ? "Entry" : "entry") + std::to_string((i * 37) % 70);
            if (i % 9 == 0) {
                d.Folder("big/" + name + ".dir");
                continue;
            }
            const std::string file = std::string("big/") + (i % 11 == 0 ? "." : "") + name + kExtensions[i % 7];
            d.SizedFile(file, (i * 7919) % 3000).ModifiedAt(file, 900000000 + ((i * 13) % 5) * 86400);
        }
    }

    void SetOptions(int nHidden, int bHideExtensions)
    {
        List()->m_dlgOptions.m_nHidden = nHidden;
        List()->m_dlgOptions.m_bHideExtensions = bHideExtensions;
    }

    // The entries of a folder that the display filter lets through, as the device has them.
    Names Passing(const std::u16string& folder)
    {
        Names names;
        WIN32_FIND_DATAW data;
        HANDLE hFind = FindFirstFileW((folder + u"\\*.*").c_str(), &data);
        for (BOOL bFound = hFind != INVALID_HANDLE_VALUE; bFound; bFound = FindNextFileW(hFind, &data)) {
            if (!List()->IsFilteredOut(&data))
                names.push_back(data.cFileName);
        }
        if (hFind != INVALID_HANDLE_VALUE)
            FindClose(hFind);
        return Sorted(names);
    }
};

struct OrderCase {
    const char* name;
    int nSortColumn;
    int nSortState;
    int nHidden;
    int bHideExtensions;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class FillOrder : public FillTest, public ::testing::WithParamInterface<OrderCase> {};

// In parts of three rows: the rows are the filter's, every text as a row shows it, and in
// the order that one sort of all of them gives.
TEST_P(FillOrder, InPartsEqualsOneSortOfTheWholeFolder)
{
    const OrderCase& c = GetParam();
    SetOptions(c.nHidden, c.bHideExtensions);
    List()->m_nSortColumn = c.nSortColumn;
    List()->m_nSortState = c.nSortState;
    SetListFillPartForTest(3);
    ASSERT_TRUE(FillList(u"\\big"));

    EXPECT_EQ(Sorted(RecordNames(List())), Passing(u"\\big"));
    const std::vector<Names> filled = Rows(List());
    List()->SortList();
    EXPECT_EQ(filled, Rows(List())) << "a sort of the filled rows moved some";
    EXPECT_EQ(List()->GetListCtrl().GetSelectedCount(), 0u);
    EXPECT_EQ(List()->GetListCtrl().GetNextItem(-1, LVNI_FOCUSED), -1);
    EXPECT_EQ(CFolderView::GetLiveRecordCount(), List()->GetListCtrl().GetItemCount());
}

INSTANTIATE_TEST_SUITE_P(Cases, FillOrder,
                         ::testing::Values(OrderCase{"NameAtoZ", 0, 0, 1, 1}, OrderCase{"NameZtoA", 0, 1, 0, 0},
                                           OrderCase{"SizeSmallest", 1, 0, 0, 1}, OrderCase{"SizeLargest", 1, 2, 1, 0},
                                           OrderCase{"TypeAtoZ", 2, 0, 0, 0}, OrderCase{"TypeZtoA", 2, 4, 1, 1},
                                           OrderCase{"DateNewest", 3, 0, 1, 0}, OrderCase{"DateOldest", 3, 8, 0, 1},
                                           OrderCase{"NoKeyFoldersFirst", 7, 0, 0, 0}));

// A click on a heading while the rows come in: the rows after it go in by the new order.
TEST_F(FillTest, ASortWhileFillingHoldsForTheRowsAfterIt)
{
    SetListFillPartForTest(4);
    List()->FillList(u"\\big");
    ASSERT_TRUE(WaitFor([&] { return List()->GetListCtrl().GetItemCount() > 0 || !List()->IsFilling(); }));
    ASSERT_TRUE(Command(ID_VIEW_SORT_SIZE));
    ASSERT_TRUE(WaitForList());
    const std::vector<Names> filled = Rows(List());
    List()->SortList();
    EXPECT_EQ(filled, Rows(List()));
    EXPECT_EQ(Sorted(RecordNames(List())), Passing(u"\\big"));
}

// Another folder chosen while the first is read, or while its rows come in: only the
// second shows, and every record of the first is freed.
TEST_F(FillTest, AFillOvertakenByAnotherFolderShowsOnlyThatOne)
{
    {
        HeldWorkers held;
        List()->FillList(u"\\big");
        List()->FillList(u"\\other");
    }
    ASSERT_TRUE(WaitForList());
    EXPECT_EQ(RecordNames(List()), Names{u"only-here.txt"});

    SetListFillPartForTest(2);
    List()->FillList(u"\\big");
    ASSERT_TRUE(WaitFor([&] { return List()->GetListCtrl().GetItemCount() > 0 || !List()->IsFilling(); }));
    ASSERT_TRUE(SelectFolder(u"\\other"));
    ASSERT_TRUE(WaitForList());
    // Whatever of the first was posted meanwhile finds nothing to do.
    PumpEvents();
    EXPECT_EQ(RecordNames(List()), Names{u"only-here.txt"});
    EXPECT_EQ(CFolderView::GetLiveRecordCount(), 1);
}

// With the fill held, the window goes on: commands run on what is listed, and a refill of
// the folder shown keeps its rows until the new ones come, with no empty list between.
TEST_F(FillTest, TheWindowAnswersWhileTheFillIsHeld)
{
    ASSERT_TRUE(FillList(u"\\big"));
    const Names before = RecordNames(List());
    ASSERT_FALSE(before.empty());
    {
        HeldWorkers held;
        ASSERT_TRUE(SelectFolder(u"\\other"));
        EXPECT_TRUE(List()->IsFilling());
        EXPECT_EQ(List()->GetListCtrl().GetItemCount(), 0) << "the rows of before went at once";
        EXPECT_TRUE(Command(ID_EDIT_SELECT_ALL));
        EXPECT_TRUE(Command(ID_VIEW_LIST));
        EXPECT_EQ(List()->GetStyle() & LVS_TYPEMASK, LVS_LIST);
    }
    ASSERT_TRUE(WaitForList());
    EXPECT_EQ(RecordNames(List()), Names{u"only-here.txt"});

    ASSERT_TRUE(FillList(u"\\big"));
    {
        HeldWorkers held;
        List()->FillList();
        PumpEvents();
        EXPECT_TRUE(List()->IsFilling());
        EXPECT_EQ(RecordNames(List()), before) << "a refill of the same folder shows its rows until the new ones";
        device.File("big/zzz-new.txt");
    }
    ASSERT_TRUE(WaitForList());
    EXPECT_EQ(Sorted(RecordNames(List())), Passing(u"\\big"));
    EXPECT_NE(Sorted(RecordNames(List())), Sorted(before));
}

// A folder of a mount that stops answering: selecting it holds nothing, the wait cursor ends
// after the few seconds the tree waits too and the list shows nothing, and the rows come in
// once it answers. Another folder chosen meanwhile is listed at once.
TEST_F(FillTest, AFolderThatStopsAnsweringHoldsNothingUp)
{
    struct Faults {
        Faults() { DeviceFaultSettings().bAllFoldersRemote = true; }
        ~Faults() { ResetDeviceFaults(); }  // releases the hang too
    } faults;
    ASSERT_TRUE(FillList(u"\\big"));
    DeviceFaultSettings().folderHang.Hang(u"\\other");
    List()->m_dwFillAnswerMs = 0;

    // The selection returns, and its fill waits on the mount.
    ASSERT_TRUE(SelectFolder(u"\\other"));
    ASSERT_TRUE(WaitFor([] { return DeviceFaultSettings().folderHang.Waiting() > 0; }));
    ASSERT_TRUE(WaitFor([&] { return List()->IsNotResponding(); }));
    EXPECT_TRUE(List()->IsFilling());
    EXPECT_EQ(List()->GetListCtrl().GetItemCount(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor ended";
    // The window answers.
    EXPECT_TRUE(Command(ID_VIEW_LIST));
    EXPECT_EQ(List()->GetStyle() & LVS_TYPEMASK, LVS_LIST);

    // Listed again, it is waited for again.
    List()->m_dwFillAnswerMs = 60000;
    List()->FillList();
    EXPECT_FALSE(List()->IsNotResponding());
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr) << "waiting again";
    List()->m_dwFillAnswerMs = 0;
    ASSERT_TRUE(WaitFor([&] { return List()->IsNotResponding(); }));

    // It answers: the rows come, the cursor is back.
    DeviceFaultSettings().folderHang.Hang(u"");
    ASSERT_TRUE(WaitForList());
    EXPECT_EQ(RecordNames(List()), Names{u"only-here.txt"});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Hung again while its rows show: a refill drops them once it counts as not responding.
    DeviceFaultSettings().folderHang.Hang(u"\\other");
    List()->FillList();
    ASSERT_TRUE(WaitFor([&] { return List()->IsNotResponding(); }));
    EXPECT_EQ(List()->GetListCtrl().GetItemCount(), 0);
    EXPECT_EQ(CFolderView::GetLiveRecordCount(), 0);
    // Another folder is listed at once, whatever still hangs.
    ASSERT_TRUE(SelectFolder(u"\\big"));
    EXPECT_FALSE(List()->IsFilling());
    EXPECT_EQ(Sorted(RecordNames(List())), Passing(u"\\big"));
    DeviceFaultSettings().folderHang.Hang(u"");
    ASSERT_TRUE(WaitFor([] { return GetPendingWorkItemCount() == 0; }));
    PumpEvents();
    EXPECT_EQ(Sorted(RecordNames(List())), Passing(u"\\big")) << "what the hung one read goes nowhere";
}

}  // namespace
