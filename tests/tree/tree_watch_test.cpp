// Both panes following the file system: changes made by another program reach the tree
// and the list by themselves; a refresh reads only what changed and still leaves the
// full walk's tree, also when changes were lost or not every folder could be watched; and
// nothing moves under a label being edited or a box being answered.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "list/FolderView.h"
#include "platform/afx/posted_message.h"
#include "platform/win32/faults.h"
#include "platform/win32/work_queue.h"
#include "res/resource.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"
#include "tree/FolderReads.h"

namespace {

class TreeWatchTest : public AppFixture {
protected:
    ~TreeWatchTest() override { ResetDeviceFaults(); }

    void BuildDevice(TempDevice& d) override
    {
        d.Folder("A").Folder("A/Sub").Folder("A/Sub/Deep").Folder("B").Folder("B/Inner").Folder("C");
        d.File("A/one.txt", "1").File("A/two.txt", "2").File("A/three.txt", "3");
    }

    CTreeCtrl& TreeCtrl() const { return Tree()->GetTreeCtrl(); }
    bool ListHas(const std::u16string& name) const
    {
        const auto names = RecordNames(List());
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    void Dump(HTREEITEM hItem, const std::u16string& path, std::string& out) const
    {
        out += Narrow(path) + (Tree()->IsItemUnread(hItem) ? " ?\n" : "\n");
        WCHAR szLabel[MAX_PATH];
        for (HTREEITEM h = TreeCtrl().GetChildItem(hItem); h; h = TreeCtrl().GetNextSiblingItem(h)) {
            TreeCtrl().GetItemText(h, szLabel, MAX_PATH);
            Dump(h, (path == u"\\" ? u"" : path) + u"\\" + szLabel, out);
        }
    }
    std::string Dump() const
    {
        std::string out;
        Dump(TreeCtrl().GetRootItem(), u"\\", out);
        return out;
    }
    // What a walk of every folder gives, on a tree of its own: the frame is started anew
    // without watches, which makes its refreshes full walks.
    std::string FullWalk()
    {
        const std::string current = Dump();
        Close();
        DeviceFaultSettings().bNoFolderWatches = true;
        EXPECT_TRUE(Start());
        Tree()->RefreshFolder(nullptr);
        const std::string walked = Dump();
        DeviceFaultSettings().bNoFolderWatches = false;
        return walked;
    }
    void FollowNow()
    {
        Tree()->SendMessage(WM_TIMER, TIMER_FOLLOW, 0);
        WaitForList();
    }
};

// Made, removed and renamed by another program: both panes show it without a command, and
// the rows the person had selected stay selected.
TEST_F(TreeWatchTest, ChangesByAnotherProgramReachBothPanes)
{
    ASSERT_TRUE(SelectFolder(u"\\A"));
    CListCtrl& list = List()->GetListCtrl();
    const auto names = RecordNames(List());
    const int nTwo = static_cast<int>(std::find(names.begin(), names.end(), u"two.txt") - names.begin());
    ASSERT_LT(nTwo, list.GetItemCount());
    list.SetItemState(nTwo, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    device.Folder("A/Made").File("A/made.txt", "m");
    std::filesystem::remove(device.Host("A/one.txt"));
    std::filesystem::rename(device.Host("B/Inner"), device.Host("B/Moved"));
    std::filesystem::remove(device.Host("C"));
    device.Folder("A/Sub/Deep/Deeper");

    ASSERT_TRUE(WaitFor([&] {
        return TreeItem(u"\\A\\Made") && ListHas(u"made.txt") && !ListHas(u"one.txt") && TreeItem(u"\\B\\Moved") &&
               !TreeItem(u"\\C") && TreeItem(u"\\A\\Sub\\Deep\\Deeper");
    })) << Dump();
    EXPECT_EQ(TreeItem(u"\\B\\Inner"), nullptr);
    const int nSelected = list.GetNextItem(-1, LVNI_SELECTED);
    ASSERT_GE(nSelected, 0);
    EXPECT_EQ(std::u16string(List()->GetItemRecord(nSelected)->szName), u"two.txt");
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), nSelected);
    EXPECT_EQ(TreeCtrl().GetNextItem(nullptr, TVGN_CARET), TreeItem(u"\\A"));
}

// After another program's change the list keeps what was in view: scrolled down, the row
// it showed first; at its top, the top, so that a row that comes in first is seen.
TEST_F(TreeWatchTest, ARefillKeepsTheViewOrItsTop)
{
    for (int i = 0; i < 300; ++i)
        device.File("B/Inner/f" + std::to_string(1000 + i) + ".txt", "x");
    struct Case {
        bool bScrolled;
        const char* pszMade;
    };
    for (const Case& c : {Case{false, "B/Inner/a1.txt"}, Case{true, "B/Inner/a2.txt"}}) {
        SCOPED_TRACE(c.bScrolled ? "scrolled down" : "at the top");
        ASSERT_TRUE(SelectFolder(u"\\B\\Inner"));
        WaitForList();
        CListCtrl& list = List()->GetListCtrl();
        if (c.bScrolled)
            list.EnsureVisible(list.GetItemCount() - 1, FALSE);
        PumpEvents();
        const int nTop = list.GetTopIndex();
        ASSERT_EQ(nTop > 0, c.bScrolled);
        const std::u16string top = List()->GetItemRecord(nTop)->szName;
        device.File(c.pszMade, "m");
        const std::u16string made = Wide(std::string(c.pszMade).substr(8));
        ASSERT_TRUE(WaitFor([&] { return ListHas(made); }));
        WaitForList();
        PumpEvents();
        const std::u16string nowTop = List()->GetItemRecord(list.GetTopIndex())->szName;
        EXPECT_EQ(nowTop, c.bScrolled ? top : made);
    }
}

// A command's refresh reads only what changed, yet leaves the full walk's tree: the
// change of another program included, with no wait for the panes to follow.
TEST_F(TreeWatchTest, ARefreshLeavesTheFullWalksTree)
{
    device.Folder("B/Inner/New").Folder("B/Inner/New/Below");
    std::filesystem::rename(device.Host("A/Sub"), device.Host("A/Sub2"));
    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    ASSERT_TRUE(WaitForTreeLoad()) << "F5 reads the changed folders on the workers";
    const std::string refreshed = Dump();
    EXPECT_NE(refreshed.find("\\B\\Inner\\New\\Below\n"), std::string::npos) << refreshed;
    EXPECT_NE(refreshed.find("\\A\\Sub2\\Deep\n"), std::string::npos) << refreshed;
    EXPECT_EQ(refreshed, FullWalk());
}

// Changes lost from the queue while the list shows a folder that changed: the list is
// read again too, and shows what a listing of that folder made afresh shows.
TEST_F(TreeWatchTest, AfterLostChangesTheListEqualsAFreshListing)
{
    // The file to move in is made, and followed, before anything is lost.
    ASSERT_TRUE(SelectFolder(u"\\B"));
    device.File("B/moved.txt", "moved in while changes were lost");
    ASSERT_TRUE(WaitFor([&] { return ListHas(u"moved.txt"); }));
    ASSERT_TRUE(SelectFolder(u"\\A"));
    ASSERT_TRUE(WaitForList());

    // One rename, so that all it changes comes in the one read that is lost.
    DeviceFaultSettings().bFolderWatchOverflow = true;
    std::filesystem::rename(device.Host("B/moved.txt"), device.Host("A/moved.txt"));
    ASSERT_TRUE(WaitFor([&] { return ListHas(u"moved.txt"); }));
    EXPECT_FALSE(DeviceFaultSettings().bFolderWatchOverflow);

    std::vector<std::vector<std::u16string>> shown;
    for (int nColumn = 0; nColumn < kColumnCount; ++nColumn)
        shown.push_back(ColumnTexts(List(), nColumn));
    ASSERT_TRUE(FillList());
    for (int nColumn = 0; nColumn < kColumnCount; ++nColumn)
        EXPECT_EQ(shown[static_cast<std::size_t>(nColumn)], ColumnTexts(List(), nColumn)) << "column " << nColumn;
}

// Changes lost from the queue, and folders beyond the watch limit: the refresh falls back
// to the full walk, and the tree is still the walk's.
TEST_F(TreeWatchTest, LostChangesAndTheWatchLimitFallBackToTheFullWalk)
{
    DeviceFaultSettings().bFolderWatchOverflow = true;
    device.Folder("C/AfterOverflow");
    ASSERT_TRUE(WaitFor([&] { return TreeItem(u"\\C\\AfterOverflow") != nullptr; })) << Dump();

    Close();
    DeviceFaultSettings().nMaxFolderWatches = 3;
    ASSERT_TRUE(Start());
    // A folder that is certainly unwatched, deep down: only a full walk finds the change.
    device.Folder("A/Sub/Deep/Unwatched").Folder("B/Inner/Too");
    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    EXPECT_NE(TreeItem(u"\\A\\Sub\\Deep\\Unwatched"), nullptr);
    EXPECT_NE(TreeItem(u"\\B\\Inner\\Too"), nullptr);
    const std::string refreshed = Dump();
    DeviceFaultSettings().nMaxFolderWatches = 0;
    EXPECT_EQ(refreshed, FullWalk());
}

// Nothing refreshes under a label being edited or a box being answered; it catches up
// afterwards. The follow timer is driven by hand here, as it would come.
TEST_F(TreeWatchTest, EditingAndModalBoxesHoldTheFollowingBack)
{
    ASSERT_TRUE(SelectFolder(u"\\A"));
    ASSERT_TRUE(TreeCtrl().EditLabel(TreeItem(u"\\A")));
    device.Folder("A/WhileEditing");
    FollowNow();
    EXPECT_EQ(TreeItem(u"\\A\\WhileEditing"), nullptr);
    EXPECT_FALSE(ListHas(u"WhileEditing"));
    EXPECT_TRUE(TreeCtrl().IsEditingLabel()) << "the edit goes on";
    Key(Qt::Key_Escape);
    ASSERT_FALSE(TreeCtrl().IsEditingLabel());
    FollowNow();
    EXPECT_NE(TreeItem(u"\\A\\WhileEditing"), nullptr);
    EXPECT_TRUE(ListHas(u"WhileEditing"));

    device.Folder("A/WhileAsking");
    {
        AfxModalScope modal;
        FollowNow();
        EXPECT_EQ(TreeItem(u"\\A\\WhileAsking"), nullptr);
    }
    FollowNow();
    EXPECT_NE(TreeItem(u"\\A\\WhileAsking"), nullptr);
    EXPECT_TRUE(ListHas(u"WhileAsking"));
}

// A folder renamed in place keeps its items; the folders below it go on being followed
// under their new paths.
TEST_F(TreeWatchTest, BelowAFolderRenamedInPlaceChangesAreStillFollowed)
{
    ASSERT_TRUE(SelectFolder(u"\\A"));
    Focus(Tree());
    Key(Qt::Key_F2);
    QLineEdit* pEdit = nullptr;
    for (QLineEdit* p : static_cast<QWidget*>(Tree()->GetWidget())->findChildren<QLineEdit*>()) {
        if (p->isVisible())
            pEdit = p;
    }
    ASSERT_NE(pEdit, nullptr);
    pEdit->selectAll();
    QTest::keyClicks(pEdit, QStringLiteral("A2"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(device.IsFolder("A2/Sub/Deep"));
    PumpEvents();

    device.Folder("A2/Sub/Deep/New");
    ASSERT_TRUE(WaitFor([&] { return TreeItem(u"\\A2\\Sub\\Deep\\New") != nullptr; })) << Dump();
    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    ASSERT_TRUE(WaitForTreeLoad());
    EXPECT_EQ(Dump(), FullWalk());
}

// Reads made before a rename of their folder are read again under the new name, never
// merged under the old one.
TEST_F(TreeWatchTest, AReadOvertakenByARenameIsReadAgain)
{
    Close();
    HoldWorkItems(TRUE);
    waitForLoadAtStart = false;
    bool bStarted = Start();
    if (bStarted) {
        // The root's level alone comes in; the reads below it wait.
        LetWorkItemsThrough(1);
        bStarted = WaitFor([&] { return TreeItem(u"\\A") != nullptr; });
    }
    if (bStarted) {
        std::filesystem::rename(device.Host("B"), device.Host("Br"));
        std::filesystem::rename(device.Host("A/Sub"), device.Host("A/Sub2"));
        bStarted = SelectFolder(u"\\A");
    }
    HoldWorkItems(FALSE);
    ASSERT_TRUE(bStarted);
    ASSERT_TRUE(WaitFor([&] {
        return !Tree()->IsLoading() && TreeItem(u"\\Br\\Inner") && TreeItem(u"\\A\\Sub2\\Deep");
    })) << Dump();
    EXPECT_EQ(TreeItem(u"\\B"), nullptr);
    EXPECT_EQ(TreeItem(u"\\A\\Sub"), nullptr);
    const std::string loaded = Dump();
    EXPECT_EQ(loaded, FullWalk());
}

}  // namespace
