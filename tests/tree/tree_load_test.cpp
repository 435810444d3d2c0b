// The tree's background load: the window starts with the root item alone, every folder is
// read on the workers, and whatever happens meanwhile (changes on the disk, commands, a
// person expanding and selecting) leaves the tree that a full walk gives once it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/work_queue.h"
#include "res/resource.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

// Holds the workers for as long as it lives, so that a test decides when reads happen.
struct HeldWorkers {
    HeldWorkers() { HoldWorkItems(TRUE); }
    ~HeldWorkers() { HoldWorkItems(FALSE); }
};

class TreeLoadTest : public AppFixture {
protected:
    TreeLoadTest() { waitForLoadAtStart = false; }

    // Three levels of five folders, files beside them, and a link to a folder inside.
    void BuildDevice(TempDevice& d) override
    {
        for (int a = 0; a < 5; ++a) {
            const std::string sa = "F" + std::to_string(a);
            d.Folder(sa).File(sa + "/file.txt", "x");
            for (int b = 0; b < 5; ++b) {
                const std::string sb = sa + "/G" + std::to_string(b);
                d.Folder(sb);
                for (int c = 0; c < 5; ++c)
                    d.Folder(sb + "/H" + std::to_string(c));
            }
        }
        d.Link("F0/ToF1", "../F1");
    }

    CTreeCtrl& TreeCtrl() const { return Tree()->GetTreeCtrl(); }

    // The tree as text: every item's path, with "+" where the item shows an expand button
    // without children and "?" where it is still unread.
    void Dump(HTREEITEM hItem, const std::u16string& path, std::string& out) const
    {
        out += Narrow(path);
        if (Tree()->IsItemUnread(hItem))
            out += " ?";
        out += "\n";
        WCHAR szLabel[MAX_PATH];
        for (HTREEITEM h = TreeCtrl().GetChildItem(hItem); h; h = TreeCtrl().GetNextSiblingItem(h)) {
            ASSERT_TRUE(TreeCtrl().GetItemText(h, szLabel, MAX_PATH));
            Dump(h, (path == u"\\" ? u"" : path) + u"\\" + szLabel, out);
        }
    }
    std::string Dump() const
    {
        std::string out;
        Dump(TreeCtrl().GetRootItem(), u"\\", out);
        return out;
    }
    // The load ends, then the tree must be what a full refresh (the walk of every folder,
    // now) leaves: nothing unread, nothing missing, nothing extra, in the same order.
    void ExpectWholeTree()
    {
        ASSERT_TRUE(WaitForTreeLoad()) << "the load did not end";
        const std::string loaded = Dump();
        EXPECT_EQ(loaded.find('?'), std::string::npos) << loaded;
        Tree()->RefreshFolder(nullptr);
        EXPECT_EQ(loaded, Dump());
    }
};

TEST_F(TreeLoadTest, StartsWithTheRootAndFillsTheTreeBesideTheWindow)
{
    // The root's own level comes from a worker too, right after the window shows; the root
    // item is expanded from the start.
    ASSERT_TRUE(WaitFor([&] { return !ChildLabels(TreeItem(u"\\")).empty(); }));
    EXPECT_TRUE(TreeCtrl().GetItemState(TreeItem(u"\\"), TVIS_EXPANDED) & TVIS_EXPANDED);
    ExpectWholeTree();
    EXPECT_EQ(ChildLabels(TreeItem(u"\\")), (std::vector<std::u16string>{u"F0", u"F1", u"F2", u"F3", u"F4"}));
    EXPECT_EQ(ChildLabels(TreeItem(u"\\F0")),
              (std::vector<std::u16string>{u"G0", u"G1", u"G2", u"G3", u"G4", u"ToF1"}));
    EXPECT_EQ(ChildLabels(TreeItem(u"\\F0\\ToF1")), std::vector<std::u16string>{}) << "a link is never walked";
    EXPECT_EQ(TreeCtrl().GetNextItem(nullptr, TVGN_CARET), nullptr) << "nothing selected";
}

// Changes made while reads wait or run, by other programs and by commands, and a person
// expanding and selecting folders the load has not reached.
TEST_F(TreeLoadTest, WhatHappensDuringTheLoadIsInTheFinalTree)
{
    Close();
    {
        HeldWorkers held;
        ASSERT_TRUE(Start());
        // The window is there before any folder is read, the root's own level included.
        ASSERT_TRUE(Tree()->IsLoading());
        EXPECT_TRUE(ChildLabels(TreeItem(u"\\")).empty());
        // Its reading, the first queued, comes in; the reads of the first level wait.
        LetWorkItemsThrough(1);
        ASSERT_TRUE(WaitFor([&] { return ChildLabels(TreeItem(u"\\")).size() == 5; }));
        ASSERT_TRUE(Tree()->IsItemUnread(TreeItem(u"\\F2")));

        // A person selects a folder not read yet: it is read at once, one level.
        ASSERT_TRUE(SelectFolder(u"\\F2"));
        EXPECT_FALSE(Tree()->IsItemUnread(TreeItem(u"\\F2")));
        EXPECT_EQ(ChildLabels(TreeItem(u"\\F2")).size(), 5u);
        EXPECT_TRUE(Tree()->IsItemUnread(TreeItem(u"\\F2\\G0")));
        // And goes on into a child, which is read too.
        ASSERT_TRUE(SelectFolder(u"\\F2\\G3"));
        EXPECT_EQ(ChildLabels(TreeItem(u"\\F2\\G3")).size(), 5u);

        // Other programs change folders that are read, and folders that are not.
        std::filesystem::rename(device.Host("F3/G1"), device.Host("F3/G1b"));
        std::filesystem::remove_all(device.Host("F4/G0"));
        device.Folder("F1/New").Folder("F1/New/Inner");
        std::filesystem::rename(device.Host("F2/G3/H0"), device.Host("F2/G3/H0x"));
    }
    // The reads run now, and a command's refresh lands among them.
    SelectFolder(u"\\F2\\G3");
    device.Folder("F0/G2/Late");
    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    ExpectWholeTree();
    EXPECT_NE(TreeItem(u"\\F1\\New\\Inner"), nullptr);
    EXPECT_NE(TreeItem(u"\\F3\\G1b\\H4"), nullptr);
    EXPECT_EQ(TreeItem(u"\\F3\\G1"), nullptr);
    EXPECT_EQ(TreeItem(u"\\F4\\G0"), nullptr);
    EXPECT_NE(TreeItem(u"\\F2\\G3\\H0x"), nullptr);
    EXPECT_NE(TreeItem(u"\\F0\\G2\\Late"), nullptr);
    EXPECT_EQ(TreeCtrl().GetNextItem(nullptr, TVGN_CARET), TreeItem(u"\\F2\\G3")) << "the person's selection stays";
}

}  // namespace
