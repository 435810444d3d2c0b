// The tree's Rename (through the real label editor) and Delete on the real frame, with
// the disk checked afterwards.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <ostream>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "res/resource.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

// Drives the tree's Rename and Delete with keys and commands, then checks the message boxes, the
// tree, the list and the device's contents. Rename opens the label edit on a selected folder,
// types a name and ends the edit with a key, and the rename tests look at what that leaves behind.
// The delete tests select a folder, put the focus in the tree, and either queue an answer in the
// presenter or let the deletion go ahead. Selection comes before focus, because the commands act
// on the tree's selected folder.
class TreeCommandsTest : public AppFixture {
protected:
    // The top level holds three entries (Docs, Music and a.txt), Docs holds two and Music one. The
    // counts in the tests rest on these numbers.
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("Docs")
            .Folder("Docs/Sub")
            .Folder("Docs/Sub/Deep")
            .File("Docs/b.txt", "b")
            .File("Docs/Sub/Deep/c.txt", "c")
            .Folder("Music")
            .File("Music/song.mp3", "s")
            .File("a.txt", "a");
    }

    CTreeCtrl& TreeCtrl() const { return Tree()->GetTreeCtrl(); }

    std::u16string ItemLabel(HTREEITEM hItem) const
    {
        // The buffer starts zeroed, so the result is an empty string if the call writes nothing.
        WCHAR szLabel[MAX_PATH] = {};
        TreeCtrl().GetItemText(hItem, szLabel, MAX_PATH);
        return szLabel;
    }
    std::u16string ItemPath(HTREEITEM hItem) const
    {
        WCHAR szPath[MAX_PATH] = {};
        EXPECT_TRUE(Tree()->GetItemPath(hItem, szPath));
        return szPath;
    }

    // Looks through all line edits below the tree's widget and takes the first visible one. Null
    // means that no label is being edited.
    QLineEdit* Editor() const
    {
        for (QLineEdit* pEdit : static_cast<QWidget*>(Tree()->GetWidget())->findChildren<QLineEdit*>()) {
            if (pEdit->isVisible())
                return pEdit;
        }
        return nullptr;
    }

    // Selects the folder, starts the edit with F2 in the tree and types over the label.
    void Rename(const std::u16string& path, const QString& text, Qt::Key end = Qt::Key_Return)
    {
        ASSERT_TRUE(SelectFolder(path));
        Focus(Tree());
        Key(Qt::Key_F2);
        QLineEdit* pEdit = Editor();
        ASSERT_NE(pEdit, nullptr);
        EXPECT_TRUE(TreeCtrl().IsEditingLabel());
        // The frame keeps its own flag beside the control's state. Both must be on during the edit
        // and off after it, whether it ends with Return or Escape.
        EXPECT_TRUE(Frame()->m_bLabelEditing);
        pEdit->selectAll();
        QTest::keyClicks(pEdit, text);
        Key(end);
        EXPECT_FALSE(TreeCtrl().IsEditingLabel());
        EXPECT_FALSE(Frame()->m_bLabelEditing);
    }

    // The entries of Docs are not counted, so a test may add a folder there and still use this
    // check.
    void ExpectDiskUntouched() const
    {
        EXPECT_EQ(device.CountEntries(), 3);
        EXPECT_EQ(device.Read("Docs/b.txt"), "b");
        EXPECT_EQ(device.Read("Docs/Sub/Deep/c.txt"), "c");
        EXPECT_EQ(device.Read("Music/song.mp3"), "s");
        EXPECT_EQ(device.Read("a.txt"), "a");
        EXPECT_EQ(device.CountEntries("Music"), 1);
    }
};

// ---- Rename -------------------------------------------------------------------------------

TEST_F(TreeCommandsTest, RenameMovesTheFolderAndBothPanesFollow)
{
    Rename(u"\\Docs", QStringLiteral("Papers"));

    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_FALSE(device.Exists("Docs"));
    EXPECT_EQ(device.Read("Papers/b.txt"), "b");
    EXPECT_EQ(device.Read("Papers/Sub/Deep/c.txt"), "c");
    // The test does not select anything again: the renamed item must still be the selected one.
    HTREEITEM hItem = TreeCtrl().GetNextItem(nullptr, TVGN_CARET);
    EXPECT_EQ(ItemLabel(hItem), u"Papers");
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\Papers");
    // The list's own folder follows, so that a refill from it still finds the folder.
    EXPECT_EQ(std::u16string(List()->m_szFolder), u"\\Papers");
    // Sub and b.txt are the two rows. A list still pointing to the old path would find no folder
    // to read.
    ASSERT_TRUE(FillList());
    EXPECT_EQ(List()->GetListCtrl().GetItemCount(), 2);

    // No refresh: the folders below give their new paths from the labels.
    HTREEITEM hDeep = TreeItem(u"\\Papers\\Sub\\Deep");
    ASSERT_NE(hDeep, nullptr);
    // Only the label of the top item changed, yet the path of an item two levels below must
    // already begin with the new name.
    EXPECT_EQ(ItemPath(hDeep), u"\\Papers\\Sub\\Deep");
    ASSERT_TRUE(SelectFolder(u"\\Papers\\Sub\\Deep"));
    EXPECT_EQ(std::u16string(List()->m_szFolder), u"\\Papers\\Sub\\Deep");
    EXPECT_EQ(List()->GetListCtrl().GetItemCount(), 1);
}

struct TreeRenameCase {
    const char* name;
    const char16_t* path;  // the folder selected
    // Typed over the whole label; read as UTF-8.
    const char* typed;
    const char16_t* message;  // none: nothing is shown
    const char16_t* label;    // the item's label afterwards
    const char16_t* current;  // m_szPath afterwards
    const char* expectRel;    // a host folder that must exist afterwards
};

// Lets GoogleTest print the case's name rather than the bytes of the struct when a test fails.
void PrintTo(const TreeRenameCase& c, std::ostream* os)
{
    *os << c.name;
}

class TreeRename : public TreeCommandsTest, public ::testing::WithParamInterface<TreeRenameCase> {};

// One body serves renames that succeed, do nothing or are refused. After each, the label, the
// tree's stored path and the path worked out for the item must agree with the case.
TEST_P(TreeRename, EndOfTheEdit)
{
    const TreeRenameCase& c = GetParam();
    Rename(c.path, QString::fromUtf8(c.typed));

    if (c.message) {
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].text, c.message);
        EXPECT_EQ(presenter.boxes[0].type, 16u);
    } else {
        EXPECT_TRUE(presenter.boxes.empty());
    }
    HTREEITEM hItem = TreeCtrl().GetNextItem(nullptr, TVGN_CARET);
    EXPECT_EQ(ItemLabel(hItem), c.label);
    EXPECT_EQ(std::u16string(Tree()->m_szPath), c.current);
    EXPECT_EQ(ItemPath(hItem), c.current);
    EXPECT_TRUE(device.IsFolder(c.expectRel));
    // These counts catch a folder that ended up elsewhere. Had Docs moved into Music, the top
    // level would drop from 3 to 2 and Music would rise from 1 to 2.
    EXPECT_EQ(device.CountEntries(), 3);
    EXPECT_EQ(device.CountEntries("Music"), 1);
}

// The last argument builds the test names from the case names, so these must be unique and hold
// only letters, digits or underscores. The root's message has two spaces in a row because its name
// is empty there, although its label in the tree is "My Handheld PC".
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeRename,
    ::testing::Values(TreeRenameCase{"SameTextDoesNothing", u"\\Docs", "Docs", nullptr, u"Docs", u"\\Docs", "Docs"},
                      TreeRenameCase{"ACaseChangeIsARename", u"\\Docs", "DOCS", nullptr, u"DOCS", u"\\DOCS", "DOCS"},
                      TreeRenameCase{"ASubfolder", u"\\Docs\\Sub", "Inner", nullptr, u"Inner", u"\\Docs\\Inner",
                                     "Docs/Inner/Deep"},
                      TreeRenameCase{"OntoAnExistingFolderFails", u"\\Docs", "Music", u"Cannot rename Docs to Music",
                                     u"Docs", u"\\Docs", "Docs/Sub"},
                      // A "\" would turn the rename into a move into Music.
                      TreeRenameCase{"ASeparatorIsRefused", u"\\Docs", "Music\\Docs",
                                     u"Cannot rename Docs to Music\\Docs", u"Docs", u"\\Docs", "Docs/Sub"},
                      TreeRenameCase{"TheRootIsRefusedByTheFileSystem", u"\\", "Device", u"Cannot rename  to Device",
                                     u"My Handheld PC", u"\\", "Docs/Sub"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TreeCommandsTest, CancelClearsLabelEditingAndChangesNothing)
{
    // The new name is typed in full before Escape, so the test shows that typed text is dropped
    // and not merely that an unchanged label stays.
    Rename(u"\\Docs", QStringLiteral("Other"), Qt::Key_Escape);
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_EQ(ItemLabel(TreeItem(u"\\Docs")), u"Docs");
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\Docs");
    ExpectDiskUntouched();
}

TEST_F(TreeCommandsTest, KeysReachTheEditField)
{
    ASSERT_TRUE(SelectFolder(u"\\Docs"));
    Focus(Tree());
    Key(Qt::Key_F2);
    QLineEdit* pEdit = Editor();
    ASSERT_NE(pEdit, nullptr);
    QTest::keyClick(pEdit, Qt::Key_End);
    // End and Backspace turn "Docs" into "Doc", then Home and Delete leave "oc". If the tree or
    // the frame took Delete, a question would appear and the text would differ.
    Key(Qt::Key_Backspace);
    QTest::keyClick(pEdit, Qt::Key_Home);
    Key(Qt::Key_Delete);  // a character, not the folder
    // F2 during an edit must neither restart it nor change the text.
    Key(Qt::Key_F2);
    EXPECT_EQ(pEdit->text(), QStringLiteral("oc"));
    EXPECT_TRUE(presenter.boxes.empty());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Frame()->m_bLabelEditing);
    ExpectDiskUntouched();
}

// ---- Delete -------------------------------------------------------------------------------

TEST_F(TreeCommandsTest, DeleteAnsweredNoDeletesNothingAndStillRefreshesTheParent)
{
    ASSERT_TRUE(SelectFolder(u"\\Docs\\Sub"));
    // The list's selection is not what the tree deletes.
    List()->GetListCtrl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Made directly on the device, so the tree can learn of it only by reading Docs again. Finding
    // it afterwards proves that the parent was refreshed in spite of the No.
    device.Folder("Docs/Outside");
    Focus(Tree());
    // Must be queued before the key, since the question is answered while the key is being
    // handled.
    presenter.answers.push_back(IDNO);
    Key(Qt::Key_Delete);

    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, u"Are you sure you want to delete the folder 'Sub' and all its contents?\n");
    EXPECT_EQ(presenter.boxes[0].type, 52u);
    ExpectDiskUntouched();
    EXPECT_NE(TreeItem(u"\\Docs\\Outside"), nullptr);
    EXPECT_NE(TreeItem(u"\\Docs\\Sub\\Deep"), nullptr);
}

TEST_F(TreeCommandsTest, DeleteAnsweredYesRemovesTheFolderWithItsContents)
{
    ASSERT_TRUE(SelectFolder(u"\\Docs\\Sub"));
    Focus(Tree());
    Command(ID_FILE_DELETE);

    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_FALSE(device.Exists("Docs/Sub"));
    EXPECT_EQ(device.Read("Docs/b.txt"), "b");
    // Docs had Sub and b.txt, so one entry remains.
    EXPECT_EQ(device.CountEntries("Docs"), 1);
    EXPECT_EQ(device.CountEntries(), 3);
    EXPECT_EQ(TreeItem(u"\\Docs\\Sub"), nullptr);
    EXPECT_NE(TreeItem(u"\\Docs"), nullptr);
}

TEST_F(TreeCommandsTest, AFolderThatCannotBeRemovedWhollyStaysAndTheListShowsWhatIsLeft)
{
    // The read-only c.txt cannot be deleted, which also keeps Deep and Sub, the folders above it.
    // The file gone.txt has no such hindrance and shows that the rest is still removed.
    device.File("Docs/Sub/gone.txt", "g").Mode("Docs/Sub/Deep/c.txt", 0444);
    ASSERT_TRUE(SelectFolder(u"\\Docs\\Sub"));
    ASSERT_EQ(List()->GetListCtrl().GetItemCount(), 2);  // Deep and gone.txt
    Focus(Tree());
    Command(ID_FILE_DELETE);

    // The first box is the question and the second reports the failure.
    ASSERT_EQ(presenter.boxes.size(), 2u);
    EXPECT_EQ(presenter.boxes[1].text, u"Cannot remove \\Docs\\Sub");
    EXPECT_EQ(device.Read("Docs/Sub/Deep/c.txt"), "c");
    EXPECT_FALSE(device.Exists("Docs/Sub/gone.txt"));
    EXPECT_NE(TreeItem(u"\\Docs\\Sub\\Deep"), nullptr);
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\Docs\\Sub");
    // The list had two rows before, so a single row shows that it was filled again after the
    // partial deletion.
    ASSERT_EQ(List()->GetListCtrl().GetItemCount(), 1);
    EXPECT_EQ(std::u16string(List()->GetItemRecord(0)->szName), u"Deep");
}

TEST_F(TreeCommandsTest, DeletingALinkedFolderAsksAboutTheLinkAloneAndKeepsItsTarget)
{
    device.Link("ToMusic", "Music");
    // The link was made after the tree had loaded, so the tree must be refreshed and the load
    // finished before the link can be selected.
    Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(WaitForTreeLoad());
    ASSERT_TRUE(SelectFolder(u"\\ToMusic"));
    Focus(Tree());
    Key(Qt::Key_Delete);

    ASSERT_EQ(presenter.boxes.size(), 1u);
    // For a link the question says nothing of contents, because only the link goes and the files
    // of Music stay.
    EXPECT_EQ(presenter.boxes[0].text, u"Are you sure you want to delete 'ToMusic'?\n");
    EXPECT_FALSE(device.Exists("ToMusic"));
    EXPECT_EQ(device.Read("Music/song.mp3"), "s");
    EXPECT_EQ(TreeItem(u"\\ToMusic"), nullptr);
    EXPECT_NE(TreeItem(u"\\Music"), nullptr);
}

TEST_F(TreeCommandsTest, DeleteWithTheRootSelectedAsksNothingAndDeletesNothing)
{
    ASSERT_TRUE(SelectFolder(u"\\"));
    // Shows up in the tree only if the command reads the folders again, which it must do although
    // nothing is deleted.
    device.Folder("Music/Later");  // the refresh covers the whole tree
    Focus(Tree());
    Command(ID_FILE_DELETE);

    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_EQ(device.CountEntries(), 3);
    EXPECT_EQ(device.Read("Docs/Sub/Deep/c.txt"), "c");
    EXPECT_EQ(device.Read("a.txt"), "a");
    EXPECT_NE(TreeItem(u"\\Music\\Later"), nullptr);
    EXPECT_EQ(ItemLabel(TreeCtrl().GetRootItem()), u"My Handheld PC");
}

TEST_F(TreeCommandsTest, DeleteWithNothingSelectedDoesNothing)
{
    // Clears the selection, so the command has no folder to act on and must return without a
    // question.
    TreeCtrl().Select(nullptr, TVGN_CARET);
    Focus(Tree());
    Command(ID_FILE_DELETE);
    EXPECT_TRUE(presenter.boxes.empty());
    ExpectDiskUntouched();
}

}  // namespace
