// The folder tree on a real frame: what creation loads, items to paths, the mark-and-sweep
// refresh against changes made outside the program, the selection change, Up and Refresh,
// and links, which the tree shows but never walks by itself.
#include <QTreeView>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "res/resource.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

using Labels = std::vector<std::u16string>;

// Each test starts from a new fixture object, so what one test changes on the device does not
// reach the next. The helpers read the control itself, by handle and by path; the classes derived
// from this one only swap the folders on the device.
class TreeTest : public AppFixture {
protected:
    // The item counts further down rest on this set: the root item, .hidden, Docs, Music,
    // Docs\Recycled, Docs\Sub and Docs\Sub\Deep make 7. Adding a folder here changes the 7, 9 and
    // 6 that tests expect. Recycled stands both at the top and in Docs because only the first is
    // left out.
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("Docs").Folder("Docs/Sub").Folder("Docs/Sub/Deep").Folder("Docs/Recycled");
        d.Folder("Music").Folder("Recycled").Folder("Recycled/Inner").Folder(".hidden");
        d.File("a.txt", "a").File("Docs/b.txt", "b").File("Docs/Sub/c.txt", "c");
    }

    CTreeCtrl& TreeCtrl() const { return Tree()->GetTreeCtrl(); }
    HTREEITEM Caret() const { return TreeCtrl().GetNextItem(nullptr, TVGN_CARET); }
    bool IsExpanded(HTREEITEM hItem) const
    {
        return (TreeCtrl().GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    }
    std::u16string ItemPath(HTREEITEM hItem) const
    {
        WCHAR szPath[MAX_PATH];
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning a string cannot do.
        EXPECT_TRUE(Tree()->GetItemPath(hItem, szPath));
        return szPath;
    }
    // Every item below hItem (hItem included), as handle and path.
    void Collect(HTREEITEM hItem, std::set<std::pair<HTREEITEM, std::u16string>>& items) const
    {
        // The handle is kept beside the path so that comparing two sets tells more than the names:
        // an item thrown away and inserted again under the same path shows up as a difference when
        // its handle is another.
        items.insert({hItem, ItemPath(hItem)});
        // A leaf has no first child, so the loop body never runs for it and the recursion ends
        // there.
        for (HTREEITEM h = TreeCtrl().GetChildItem(hItem); h; h = TreeCtrl().GetNextSiblingItem(h))
            Collect(h, items);
    }
    std::set<std::pair<HTREEITEM, std::u16string>> AllItems() const
    {
        std::set<std::pair<HTREEITEM, std::u16string>> items;
        Collect(TreeCtrl().GetRootItem(), items);
        return items;
    }
    // Expands an item as a click on its button does (not through the control's own call).
    void UserExpand(const std::u16string& path)
    {
        HTREEITEM hItem = TreeItem(path);
        // A failure here leaves this helper only; the calling test is marked failed but runs on.
        ASSERT_NE(hItem, nullptr);
        auto* view = static_cast<QTreeView*>(Tree()->GetWidget());
        const QAbstractItemModel* model = view->model();
        const std::u16string label = path.substr(path.rfind(u'\\') + 1);
        for (const QModelIndex& index :
             model->match(model->index(0, 0), Qt::DisplayRole, QString::fromStdU16String(label), -1,
                          Qt::MatchExactly | Qt::MatchRecursive)) {
            // The one whose path is the one asked for.
            std::u16string itemPath;
            // Climbs from the item and puts each label in front: "\Sub", then "\Docs\Sub". It
            // stops at the item without a parent, so the root's own label never gets into the
            // path.
            for (QModelIndex p = index; p.isValid() && p.parent().isValid(); p = p.parent())
                itemPath = u"\\" + p.data().toString().toStdU16String() + itemPath;
            if (itemPath == path)
                view->expand(index);
        }
        // Lets whatever the expansion has queued run before the caller looks at the items.
        PumpEvents();
    }
};

TEST_F(TreeTest, CreationLoadsEveryFolderAndNoFileUnderAnExpandedRoot)
{
    HTREEITEM hRoot = TreeCtrl().GetRootItem();
    WCHAR szLabel[MAX_PATH];
    ASSERT_TRUE(TreeCtrl().GetItemText(hRoot, szLabel, MAX_PATH));
    EXPECT_EQ(std::u16string(szLabel), u"My Handheld PC");
    EXPECT_EQ(TreeCtrl().GetNextSiblingItem(hRoot), nullptr);

    // "Recycled" is left out at the top only; hidden folders show; files never do.
    const Labels top = ChildLabels(hRoot);
    // Compared as sets, so the place of .hidden among its siblings is left open. The comparisons
    // of Labels below do check the order.
    EXPECT_EQ(std::set<std::u16string>(top.begin(), top.end()),
              (std::set<std::u16string>{u".hidden", u"Docs", u"Music"}));
    EXPECT_EQ(ChildLabels(TreeItem(u"\\Docs")), (Labels{u"Recycled", u"Sub"}));
    EXPECT_EQ(ChildLabels(TreeItem(u"\\Docs\\Sub")), (Labels{u"Deep"}));
    // The root, three at the top, two in Docs and Deep. Neither the top Recycled nor its Inner is
    // counted.
    EXPECT_EQ(TreeCtrl().GetCount(), 7u);

    EXPECT_TRUE(IsExpanded(hRoot));
    EXPECT_FALSE(IsExpanded(TreeItem(u"\\Docs")));
    EXPECT_EQ(Caret(), nullptr) << "the window's start, focus included, selects nothing";
    // Having no selection still means a current folder, the root, so the path is never empty here.
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\");
}

TEST_F(TreeTest, ItemPaths)
{
    // A null handle is a valid question and gives the same path as the root item. The handles are
    // looked up once, before the loop, and nothing refreshes the tree in between.
    const struct {
        const char* name;
        HTREEITEM hItem;
        std::u16string path;
    } cases[] = {
        {"root item", TreeCtrl().GetRootItem(), u"\\"},
        {"none", nullptr, u"\\"},
        {"first level", TreeItem(u"\\Docs"), u"\\Docs"},
        {"second level", TreeItem(u"\\Docs\\Sub"), u"\\Docs\\Sub"},
        {"third level", TreeItem(u"\\Docs\\Sub\\Deep"), u"\\Docs\\Sub\\Deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ItemPath(c.hItem), c.path);
    }
    WCHAR szPath[MAX_PATH];
    ASSERT_TRUE(Tree()->GetSelectedPath(szPath));
    EXPECT_EQ(std::u16string(szPath), u"\\") << "nothing selected: the root";
    ASSERT_TRUE(SelectFolder(u"\\Docs\\Sub"));
    ASSERT_TRUE(Tree()->GetSelectedPath(szPath));
    EXPECT_EQ(std::u16string(szPath), u"\\Docs\\Sub");
}

TEST_F(TreeTest, SelectChildFolderLooksAmongTheCaretsChildrenCaseSensitively)
{
    // Nothing selected: the root item's children.
    TreeCtrl().Select(nullptr, TVGN_CARET);
    PumpEvents();
    ASSERT_EQ(Caret(), nullptr);
    EXPECT_FALSE(Tree()->SelectChildFolder(u"docs"));
    EXPECT_EQ(Caret(), nullptr);
    // Only direct children count: Sub exists, but one level further down, in Docs.
    EXPECT_FALSE(Tree()->SelectChildFolder(u"Sub")) << "not a child of the root";
    EXPECT_TRUE(Tree()->SelectChildFolder(u"Docs"));
    EXPECT_EQ(Caret(), TreeItem(u"\\Docs"));
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\Docs");

    EXPECT_FALSE(Tree()->SelectChildFolder(u"SUB"));
    // A name that is not found leaves the selection where it was; it does not fall back to the
    // root.
    EXPECT_EQ(Caret(), TreeItem(u"\\Docs"));
    EXPECT_TRUE(Tree()->SelectChildFolder(u"Sub"));
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\Docs\\Sub");
    EXPECT_EQ(std::u16string(List()->m_szFolder), u"\\Docs\\Sub");
    // Deep has no children.
    EXPECT_TRUE(Tree()->SelectChildFolder(u"Deep"));
    // Deep is the caret by now, so the search is among its own children and does not find Deep
    // itself.
    EXPECT_FALSE(Tree()->SelectChildFolder(u"Deep"));
}

TEST_F(TreeTest, ARefreshWithoutChangesKeepsEveryItemItsExpansionAndTheSelection)
{
    UserExpand(u"\\Docs");
    ASSERT_TRUE(SelectFolder(u"\\Docs\\Sub"));
    // Taken after the expansion and the selection, so that the two refreshes are the only thing
    // that can make a difference.
    const auto before = AllItems();

    Tree()->RefreshFolder(nullptr);
    // The second refresh starts at a single item and goes over a branch that holds both the
    // expanded item and the selected one.
    Tree()->RefreshFolder(TreeItem(u"\\Docs"));

    EXPECT_EQ(AllItems(), before);
    EXPECT_TRUE(IsExpanded(TreeItem(u"\\Docs")));
    EXPECT_EQ(Caret(), TreeItem(u"\\Docs\\Sub"));
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\Docs\\Sub");
}

TEST_F(TreeTest, AFolderRenamedOutsideBecomesOneNewItemInSortedPlace)
{
    // Neighbours on both sides: DOCS has to land between Alpha and Music, so adding it simply at
    // the front or the end would fail.
    device.Folder("Alpha").Folder("Zeta");
    Tree()->RefreshFolder(nullptr);
    UserExpand(u"\\Docs");
    HTREEITEM hMusic = TreeItem(u"\\Music");
    // The new name differs only in case. Names are matched case-sensitively, so the refresh sees
    // one folder gone and another one come, not the same one.
    ASSERT_EQ(std::rename(device.Host("Docs").c_str(), device.Host("DOCS").c_str()), 0);

    Tree()->RefreshFolder(nullptr);

    Labels top = ChildLabels(TreeCtrl().GetRootItem());
    // Where .hidden sorts is not the matter here, so it is taken out before the order is compared.
    std::erase(top, u".hidden");
    EXPECT_EQ(top, (Labels{u"Alpha", u"DOCS", u"Music", u"Zeta"}));
    EXPECT_EQ(TreeItem(u"\\Docs"), nullptr);
    EXPECT_EQ(ChildLabels(TreeItem(u"\\DOCS")), (Labels{u"Recycled", u"Sub"}));
    EXPECT_EQ(ChildLabels(TreeItem(u"\\DOCS\\Sub")), (Labels{u"Deep"}));
    EXPECT_FALSE(IsExpanded(TreeItem(u"\\DOCS"))) << "the old item's expansion went with it";
    // The same handle as before: a sibling that did not change keeps its item while the one beside
    // it is replaced.
    EXPECT_EQ(TreeItem(u"\\Music"), hMusic);
    // The first 7 plus Alpha and Zeta. The renamed branch counts once, so no old item was left
    // behind.
    EXPECT_EQ(TreeCtrl().GetCount(), 9u);
}

TEST_F(TreeTest, AFolderDeletedOutsideGoesWithTheRefreshOfItsParent)
{
    RemoveHostTree(device.Host("Docs/Sub"));
    // The folder is already gone from the disk, but the item is still there to be found, since
    // nothing has refreshed the tree yet.
    HTREEITEM hSub = TreeItem(u"\\Docs\\Sub");

    // Its own refresh empties it but leaves it.
    Tree()->RefreshFolder(hSub);
    EXPECT_EQ(TreeItem(u"\\Docs\\Sub"), hSub);
    EXPECT_EQ(TreeCtrl().GetChildItem(hSub), nullptr);

    Tree()->RefreshFolder(TreeItem(u"\\Docs"));
    EXPECT_EQ(TreeItem(u"\\Docs\\Sub"), nullptr);
    EXPECT_EQ(ChildLabels(TreeItem(u"\\Docs")), (Labels{u"Recycled"}));
}

// One refresh sweeps every child that went, side by side or apart, with children of its
// own or without, and at more than one level.
TEST_F(TreeTest, SiblingsDeletedOutsideAllGoWithOneRefresh)
{
    // Chosen for the sweep: Alpha and Beta go side by side, Sub goes apart from them and takes
    // Deep along, and Music loses all its children. Gamma and Recycled must survive in between.
    device.Folder("Docs/Alpha").Folder("Docs/Beta").Folder("Docs/Gamma").Folder("Music/One").Folder("Music/Two");
    Tree()->RefreshFolder(nullptr);
    ASSERT_EQ(ChildLabels(TreeItem(u"\\Docs")), (Labels{u"Alpha", u"Beta", u"Gamma", u"Recycled", u"Sub"}));
    for (const char* name : {"Docs/Alpha", "Docs/Beta", "Docs/Sub", "Music/One", "Music/Two"})
        RemoveHostTree(device.Host(name));

    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    ASSERT_TRUE(WaitForTreeLoad()) << "F5 reads the changed folders on the workers";
    EXPECT_EQ(ChildLabels(TreeItem(u"\\Docs")), (Labels{u"Gamma", u"Recycled"}));
    EXPECT_EQ(ChildLabels(TreeItem(u"\\Music")), Labels{});
    EXPECT_EQ(TreeCtrl().GetCount(), 6u) << "the root, .hidden, Docs, its two, Music";
}

TEST_F(TreeTest, FoldersWhosePathsWouldNotFitAreLeftOutAndNeverCut)
{
    // \A...(100)\B...(100) fits in MAX_PATH; a 100-character name below it does not.
    const std::string a(100, 'a'), b(100, 'b'), c(100, 'c');
    // Each level costs its name and a backslash: 101 for the first, 202 with the second, 303 with
    // the third, which is over the 260 of MAX_PATH. "\ok" in the same place ends at 205 and fits.
    device.Folder(a).Folder(a + "/" + b).Folder(a + "/" + b + "/" + c).Folder(a + "/" + b + "/ok");
    device.Folder(a + "/" + b + "/" + c + "/below");
    Tree()->RefreshFolder(nullptr);

    const std::u16string pathB = u"\\" + Wide(a) + u"\\" + Wide(b);
    HTREEITEM hB = TreeItem(pathB);
    ASSERT_NE(hB, nullptr);
    EXPECT_EQ(ChildLabels(hB), (Labels{u"ok"}));
    EXPECT_EQ(ItemPath(TreeItem(pathB + u"\\ok")), pathB + u"\\ok");
}

TEST_F(TreeTest, SelectionChangeMakesTheFolderCurrentInBothPanes)
{
    ASSERT_TRUE(SelectFolder(u"\\Docs"));
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\Docs");
    EXPECT_EQ(std::u16string(List()->m_szFolder), u"\\Docs");
    const int nDocsRows = List()->GetListCtrl().GetItemCount();
    ASSERT_TRUE(SelectFolder(u"\\Docs\\Sub\\Deep"));
    EXPECT_EQ(std::u16string(List()->m_szFolder), u"\\Docs\\Sub\\Deep");
    // Deep is empty, so any row still shown here would be left over from Docs.
    EXPECT_EQ(List()->GetListCtrl().GetItemCount(), 0);
    ASSERT_TRUE(SelectFolder(u"\\Docs"));
    EXPECT_EQ(List()->GetListCtrl().GetItemCount(), nDocsRows);
}

TEST_F(TreeTest, UpClimbsToTheRootAndThenRemovesTheSelection)
{
    ASSERT_TRUE(SelectFolder(u"\\Docs\\Sub"));
    Focus(List());  // Up is the tree's from either pane

    ASSERT_TRUE(Command(ID_GO_UP));
    EXPECT_EQ(Caret(), TreeItem(u"\\Docs"));
    EXPECT_EQ(std::u16string(List()->m_szFolder), u"\\Docs");

    ASSERT_TRUE(Command(ID_GO_UP));
    EXPECT_EQ(Caret(), TreeCtrl().GetRootItem());
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\");
    const int nRootRows = List()->GetListCtrl().GetItemCount();
    // Docs, Music and a.txt make three; the bound leaves open whether .hidden and Recycled have
    // rows as well.
    EXPECT_GE(nRootRows, 3);

    ASSERT_TRUE(Command(ID_GO_UP));
    EXPECT_EQ(Caret(), nullptr);
    // The path stays at the root when the selection goes, so the root item selected and nothing
    // selected name the same folder.
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\");

    // Nothing selected: nothing to climb, and nothing breaks.
    ASSERT_TRUE(Command(ID_GO_UP));
    EXPECT_EQ(Caret(), nullptr);
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\");
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(TreeTest, RefreshBringsTheTreeInLineAndRefillsTheList)
{
    ASSERT_TRUE(SelectFolder(u"\\Docs"));
    const auto before = AllItems();
    const int nRows = List()->GetListCtrl().GetItemCount();
    device.File("Docs/new.txt", "n");  // no folder: the tree stays as it was

    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    ASSERT_TRUE(WaitForTreeLoad());
    EXPECT_EQ(AllItems(), before);
    EXPECT_EQ(List()->GetListCtrl().GetItemCount(), nRows + 1) << "the list was refilled";

    // Made three levels below the selected folder, while Music goes from beside it: one command
    // has to reach both and leave the caret on Docs.
    device.Folder("Docs/Sub/Deep/Deeper");
    RemoveHostTree(device.Host("Music"));
    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    ASSERT_TRUE(WaitForTreeLoad());
    EXPECT_NE(TreeItem(u"\\Docs\\Sub\\Deep\\Deeper"), nullptr);
    EXPECT_EQ(TreeItem(u"\\Music"), nullptr);
    EXPECT_EQ(Caret(), TreeItem(u"\\Docs"));
}

// Takes over the helpers but replaces the whole device, which now holds only files. The tests of
// the base class are not run again for it.
class EmptyDeviceTest : public TreeTest {
protected:
    void BuildDevice(TempDevice& d) override { d.File("only.txt", "x").File(".profile", "y"); }
};

TEST_F(EmptyDeviceTest, WithoutFoldersTheRootItemStandsAlone)
{
    EXPECT_EQ(TreeCtrl().GetCount(), 1u);
    EXPECT_EQ(TreeCtrl().GetChildItem(TreeCtrl().GetRootItem()), nullptr);
    ASSERT_TRUE(Command(ID_VIEW_REFRESH));
    EXPECT_EQ(TreeCtrl().GetCount(), 1u);
}

// ---- Links --------------------------------------------------------------------------------

class LinkTest : public TreeTest {
protected:
    void BuildDevice(TempDevice& d) override
    {
        // The base folders come first, as the links below point to Docs and a.txt among them.
        TreeTest::BuildDevice(d);
        d.Link("ToDocs", "Docs");          // a folder inside the root
        // A relative target counts from the folder holding the link: two steps up from Docs/Sub is
        // the root.
        d.Link("Docs/Sub/Loop", "../..");  // back to the root: a loop
        d.Link("ToFile", "a.txt");         // not a folder
        d.Link("Dangling", "missing");
        d.Link("Out", "/usr");  // out of the root, absolute
        d.Link("Up", "..");     // out of the root, by ".."
    }
};

TEST_F(LinkTest, ALinkOutOfTheRootIsARowThatCannotBeOpened)
{
    EXPECT_EQ(TreeItem(u"\\Out"), nullptr);
    EXPECT_EQ(TreeItem(u"\\Up"), nullptr);
    ASSERT_TRUE(SelectFolder(u"\\"));
    Focus(List());
    CListCtrl& list = List()->GetListCtrl();
    // Counts the rows really checked, so that the loop cannot pass by finding neither link.
    int nRows = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const ListItemData* pRecord = List()->GetItemRecord(i);
        const std::u16string name = pRecord->szName;
        if (name != u"Out" && name != u"Up")
            continue;
        ++nRows;
        SCOPED_TRACE(Narrow(name));
        // The link bit must be set and the folder bit clear: that is how the list marks a link it
        // will not open as a folder.
        EXPECT_EQ(pRecord->dwAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY),
                  FILE_ATTRIBUTE_REPARSE_POINT);
        // Sets the state of every row, not just this one, so that the row of the round before is
        // deselected and Open acts on one item.
        for (int j = 0; j < list.GetItemCount(); ++j)
            list.SetItemState(j, j == i ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
        // Drops the box of the round before, so the single box expected below belongs to this
        // link.
        presenter.Clear();
        Command(ID_FILE_OPEN);
        // Nothing outside is handed to the desktop, the shell says so, and the panes stay
        // where they are.
        EXPECT_TRUE(opened.urls.empty());
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].text, u"Cannot open \\" + name + u".");
        EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\");
    }
    EXPECT_EQ(nRows, 2);
}

TEST_F(LinkTest, ALinkedFolderShowsButIsNotWalkedByItself)
{
    EXPECT_NE(TreeItem(u"\\ToDocs"), nullptr);
    EXPECT_EQ(TreeItem(u"\\ToFile"), nullptr);
    EXPECT_EQ(TreeItem(u"\\Dangling"), nullptr);
    EXPECT_EQ(TreeCtrl().GetChildItem(TreeItem(u"\\ToDocs")), nullptr);
    EXPECT_NE(TreeItem(u"\\Docs\\Sub\\Loop"), nullptr);
    EXPECT_EQ(TreeCtrl().GetChildItem(TreeItem(u"\\Docs\\Sub\\Loop")), nullptr);
    // It can be opened: it shows a button.
    const QAbstractItemModel* model = static_cast<QTreeView*>(Tree()->GetWidget())->model();
    const auto found = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("ToDocs"), -1,
                                    Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // The button does not depend on loaded children: the item has none in the control yet still
    // reports that it can be expanded.
    EXPECT_TRUE(model->hasChildren(found[0]));

    const UINT nCount = TreeCtrl().GetCount();
    Tree()->RefreshFolder(nullptr);
    EXPECT_EQ(TreeCtrl().GetCount(), nCount);
}

TEST_F(LinkTest, SelectingALinkedFolderWalksIntoItOneLevelAtATime)
{
    ASSERT_TRUE(SelectFolder(u"\\ToDocs"));
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\ToDocs");
    EXPECT_EQ(std::u16string(List()->m_szFolder), u"\\ToDocs");
    EXPECT_EQ(ChildLabels(TreeItem(u"\\ToDocs")), (Labels{u"Recycled", u"Sub"}));
    EXPECT_EQ(TreeCtrl().GetChildItem(TreeItem(u"\\ToDocs\\Sub")), nullptr) << "one level only";

    ASSERT_TRUE(Tree()->SelectChildFolder(u"Sub"));
    EXPECT_EQ(ChildLabels(TreeItem(u"\\ToDocs\\Sub")), (Labels{u"Deep", u"Loop"}));

    // A refresh from the root leaves what lies behind the link alone.
    const UINT nCount = TreeCtrl().GetCount();
    Tree()->RefreshFolder(nullptr);
    EXPECT_EQ(TreeCtrl().GetCount(), nCount);
    EXPECT_EQ(Caret(), TreeItem(u"\\ToDocs\\Sub"));
}

TEST_F(LinkTest, ExpandingALinkedFolderLoadsItsChildren)
{
    UserExpand(u"\\ToDocs");
    EXPECT_EQ(ChildLabels(TreeItem(u"\\ToDocs")), (Labels{u"Recycled", u"Sub"}));
    // Has to follow the first expansion, which creates this item; before that, the lookup by path
    // would find nothing.
    UserExpand(u"\\ToDocs\\Sub");
    EXPECT_EQ(ChildLabels(TreeItem(u"\\ToDocs\\Sub")), (Labels{u"Deep", u"Loop"}));
}

TEST_F(LinkTest, ALoopIsWalkedOnlyAsFarAsThePersonGoes)
{
    // Each step into the loop loads one level more, never the whole circle.
    std::u16string path = u"\\Docs\\Sub";
    // A round goes from Sub through Loop back to Sub: \Docs\Sub becomes \Docs\Sub\Loop\Docs\Sub,
    // and the next round starts from there.
    for (int i = 0; i < 4; ++i) {
        path += u"\\Loop";
        ASSERT_TRUE(SelectFolder(path)) << Narrow(path);
        const Labels labels = ChildLabels(TreeItem(path));
        EXPECT_NE(std::find(labels.begin(), labels.end(), u"Docs"), labels.end());
        path += u"\\Docs\\Sub";
        // Cuts the four characters of "\Sub" to select Docs first. Behind a link a folder's
        // children are loaded only when it is opened, so Sub has no item until then.
        ASSERT_TRUE(SelectFolder(path.substr(0, path.size() - 4))) << "Docs";
        ASSERT_TRUE(SelectFolder(path)) << "Sub";
    }
    // Every round adds one listing each of the root, Docs and Sub, fewer than ten items, so four
    // rounds stay well under the bound, while a walk that followed the loop by itself would not.
    EXPECT_LT(TreeCtrl().GetCount(), 100u);
}

}  // namespace
