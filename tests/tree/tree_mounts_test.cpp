// The tree on file systems whose changes raise no watch (a fault makes every folder remote,
// another keeps the watches silent): only what is shown is read, expanding reads on demand,
// polls and F5 find what was changed behind the watches' back, and a folder that stops
// answering is shown so while the window goes on. On a local disk with silent watches, F5
// still leaves the full walk's tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "list/FolderView.h"
#include "platform/win32/faults.h"
#include "platform/win32/work_queue.h"
#include "res/resource.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"
#include "tree/FolderReads.h"
#include "tree/TreeLoad.h"

namespace {

class TreeMountsTest : public AppFixture {
protected:
    explicit TreeMountsTest(bool bRemote = true)
    {
        DeviceFaultSettings().bAllFoldersRemote = bRemote;
        DeviceFaultSettings().bSilentFolderWatches = true;
    }
    ~TreeMountsTest() override { ResetDeviceFaults(); }

    void BuildDevice(TempDevice& d) override
    {
        d.Folder("A").Folder("A/Sub").Folder("A/Sub/Deep").Folder("A/Sub/Deep/Deeper").Folder("B").Folder("B/Inner");
        d.Folder("C").File("A/one.txt", "1").File("B/two.txt", "2");
        // Old enough that their times are to be trusted.
        for (const char* folder : {"", "A", "A/Sub", "A/Sub/Deep", "A/Sub/Deep/Deeper", "B", "B/Inner", "C"})
            d.ModifiedAt(folder, 1'600'000'000);
    }

    CTreeCtrl& TreeCtrl() const { return Tree()->GetTreeCtrl(); }
    bool ListHas(const std::u16string& name) const
    {
        const auto names = RecordNames(List());
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    bool Unread(const std::u16string& path) const { return Tree()->IsItemUnread(TreeItem(path)); }
    // Expands a folder as a person does, from the keyboard.
    void Expand(const std::u16string& path)
    {
        ASSERT_TRUE(SelectFolder(path));
        Focus(Tree());
        Key(Qt::Key_Right);
        ASSERT_TRUE(TreeCtrl().GetItemState(TreeItem(path), TVIS_EXPANDED) & TVIS_EXPANDED);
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
    void Poll() { Tree()->SendMessage(WM_TIMER, TIMER_POLL, 0); }
};

TEST_F(TreeMountsTest, OnlyWhatIsShownIsReadAndExpandingReadsOnDemand)
{
    // The root's children show, and each was read to know its expand button; nothing below.
    EXPECT_EQ(ChildLabels(TreeItem(u"\\")), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    EXPECT_FALSE(Unread(u"\\A"));
    EXPECT_FALSE(Unread(u"\\C"));
    EXPECT_TRUE(Unread(u"\\A\\Sub"));
    EXPECT_TRUE(Unread(u"\\B\\Inner"));
    EXPECT_TRUE(ChildLabels(TreeItem(u"\\A\\Sub")).empty());
    EXPECT_TRUE(TreeCtrl().ItemHasChildren(TreeItem(u"\\A")));
    EXPECT_TRUE(TreeCtrl().GetItemState(TreeItem(u"\\"), TVIS_EXPANDED) & TVIS_EXPANDED) << "the root read on a worker";

    // Expanding A shows Sub, which is read now; Deep below it is not.
    Expand(u"\\A");
    ASSERT_TRUE(WaitFor([&] { return !Unread(u"\\A\\Sub"); })) << Dump();
    EXPECT_EQ(ChildLabels(TreeItem(u"\\A\\Sub")), std::vector<std::u16string>{u"Deep"});
    ASSERT_TRUE(WaitForTreeLoad());
    EXPECT_TRUE(Unread(u"\\A\\Sub\\Deep"));
    EXPECT_TRUE(Unread(u"\\B\\Inner"));
    // Selecting a folder reads it at once, off the UI thread.
    ASSERT_TRUE(SelectFolder(u"\\B\\Inner"));
    ASSERT_TRUE(WaitFor([&] { return !Unread(u"\\B\\Inner"); })) << Dump();
}

// The folders shown are polled: a change made on the server shows in both panes without a
// command; a folder that is not shown is not asked.
TEST_F(TreeMountsTest, APollFindsAChangeBehindTheWatchesBack)
{
    Expand(u"\\A");
    ASSERT_TRUE(WaitForTreeLoad());
    ASSERT_TRUE(SelectFolder(u"\\A"));
    device.Folder("A/New").File("A/new.txt", "n").Folder("B/Inner/Hidden");
    PumpEvents();
    EXPECT_EQ(TreeItem(u"\\A\\New"), nullptr) << "the watches tell nothing";
    Poll();
    ASSERT_TRUE(WaitFor([&] { return TreeItem(u"\\A\\New") && ListHas(u"new.txt"); })) << Dump();
    ASSERT_TRUE(WaitForTreeLoad());
    EXPECT_TRUE(ChildLabels(TreeItem(u"\\B\\Inner")).empty()) << "B is not expanded: not polled";
}

// The root is polled as the other folders shown are, and its list follows it too.
TEST_F(TreeMountsTest, APollFindsAChangeInTheRoot)
{
    // As at the start: the root shown, nothing selected by hand.
    ASSERT_TRUE(WaitForTreeLoad());
    ASSERT_TRUE(WaitFor([&] { return ListHas(u"A"); }));
    device.Folder("RootNew").File("rootnew.txt", "r");
    PumpEvents();
    Poll();
    ASSERT_TRUE(WaitFor([&] { return TreeItem(u"\\RootNew") && ListHas(u"rootnew.txt") && ListHas(u"RootNew"); }))
        << Dump();
}

// F5 on a remote mount reads every folder the tree holds again, whatever their times say,
// and both panes show the disk as it is.
TEST_F(TreeMountsTest, F5BringsBothPanesInLine)
{
    Expand(u"\\A");
    ASSERT_TRUE(WaitForTreeLoad());
    ASSERT_TRUE(SelectFolder(u"\\A\\Sub"));
    ASSERT_TRUE(WaitForTreeLoad());
    device.Folder("A/Sub/Made").File("A/Sub/made.txt", "m").Folder("C/InC");
    std::filesystem::rename(device.Host("B"), device.Host("B2"));
    // Behind a cache that keeps the old times, as a share's may.
    device.ModifiedAt("A/Sub", 1'600'000'000).ModifiedAt("C", 1'600'000'000).ModifiedAt("", 1'600'000'000);
    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    EXPECT_TRUE(ListHas(u"made.txt"));
    EXPECT_TRUE(ListHas(u"Made"));
    ASSERT_TRUE(WaitFor([&] {
        return TreeItem(u"\\A\\Sub\\Made") && TreeItem(u"\\C\\InC") && TreeItem(u"\\B2") && !TreeItem(u"\\B");
    })) << Dump();
    EXPECT_EQ(TreeCtrl().GetNextItem(nullptr, TVGN_CARET), TreeItem(u"\\A\\Sub")) << "the selection stays";
    EXPECT_TRUE(TreeCtrl().GetItemState(TreeItem(u"\\A"), TVIS_EXPANDED) & TVIS_EXPANDED);
}

// A read that hangs: its item shows dimmed under its own label, the rest of the window goes
// on, and the window closes without waiting for it.
TEST_F(TreeMountsTest, AFolderThatStopsAnsweringHoldsNothingUp)
{
    DeviceFaultSettings().folderHang.Hang(u"\\A\\Sub");
    Expand(u"\\A");
    ASSERT_TRUE(WaitFor([] { return DeviceFaultSettings().folderHang.Waiting() > 0; }));
    HTREEITEM hSub = TreeItem(u"\\A\\Sub");
    EXPECT_FALSE(Tree()->IsItemNotResponding(hSub));
    Tree()->m_pLoad->dwAnswerMs = 0;
    Tree()->SendMessage(WM_TIMER, TIMER_ANSWER, 0);
    EXPECT_TRUE(Tree()->IsItemNotResponding(hSub));
    EXPECT_FALSE(Tree()->IsItemNotResponding(TreeItem(u"\\A")));
    WCHAR szLabel[MAX_PATH];
    ASSERT_TRUE(TreeCtrl().GetItemText(hSub, szLabel, MAX_PATH));
    EXPECT_EQ(std::u16string(szLabel), u"Sub");

    // The rest answers: another folder is listed, F5 and polls go on around the hung one.
    ASSERT_TRUE(SelectFolder(u"\\B"));
    EXPECT_TRUE(ListHas(u"two.txt"));
    device.Folder("C/Later");
    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    ASSERT_TRUE(WaitFor([&] { return TreeItem(u"\\C\\Later") != nullptr; })) << Dump();
    EXPECT_TRUE(Tree()->IsItemNotResponding(hSub));

    // Closing does not wait for it; what it reads afterwards goes nowhere.
    Close();
    EXPECT_GE(GetPendingWorkItemCount(), 1u) << "the read still hangs";
    DeviceFaultSettings().folderHang.Hang(u"");
    ASSERT_TRUE(WaitFor([] { return GetPendingWorkItemCount() == 0; }));
    PumpEvents();
}

class TreeLocalSilentTest : public TreeMountsTest {
protected:
    TreeLocalSilentTest() : TreeMountsTest(false) {}
    // What a walk of every folder gives, on a tree of its own.
    std::string FullWalk()
    {
        Close();
        DeviceFaultSettings().bNoFolderWatches = true;
        EXPECT_TRUE(Start());
        Tree()->RefreshFolder(nullptr);
        const std::string walked = Dump();
        DeviceFaultSettings().bNoFolderWatches = false;
        return walked;
    }
};

// A local disk whose watches keep silent: F5 checks every folder's time and reads those that
// changed, deep inside included, and the tree is the full walk's.
TEST_F(TreeLocalSilentTest, F5LeavesTheFullWalksTree)
{
    device.Folder("A/Sub/Deep/Deeper/New").Folder("C/InC").Folder("C/InC/Below");
    std::filesystem::rename(device.Host("B/Inner"), device.Host("B/Inner2"));
    std::filesystem::remove_all(device.Host("A/Sub/Deep/Deeper/New"));
    device.Folder("A/Sub/Deep/Other");
    PumpEvents();
    EXPECT_EQ(TreeItem(u"\\B\\Inner2"), nullptr) << "the watches tell nothing";
    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    ASSERT_TRUE(WaitForTreeLoad()) << "the checks come back";
    const std::string refreshed = Dump();
    EXPECT_NE(refreshed.find("\\A\\Sub\\Deep\\Other\n"), std::string::npos) << refreshed;
    EXPECT_NE(refreshed.find("\\C\\InC\\Below\n"), std::string::npos) << refreshed;
    EXPECT_NE(refreshed.find("\\B\\Inner2\n"), std::string::npos) << refreshed;
    EXPECT_EQ(refreshed, FullWalk());
}

}  // namespace
