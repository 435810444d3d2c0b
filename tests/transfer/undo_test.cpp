// Undo on the real frame: each kind of change made through the panes, then Undo, which
// must leave the disk as it was before the change; changes made behind Undo's back, which
// it leaves alone; and Undo a second time, with nothing left to undo.
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>

#include "app/MainFrame.h"
#include "res/resource.h"
#include "tests/transfer/transfer_support.h"

namespace {

namespace fs = std::filesystem;

// Every entry of the device: a folder as "/", a file as its contents, with its time.
using Disk = std::map<std::string, std::string>;

// Makes changes through the real panes, sends the Undo command and compares the device's contents
// from before and after as Snapshot maps. The helpers of UndoTest carry out a change, and its Undo
// gives back the texts of the boxes the command brought up. UndoEach runs changes that must be
// taken back completely, UndoChanged runs ones that something later has overtaken, and the plain
// tests cover the mixed outcomes. Boxes gather in the shared presenter, so they are emptied
// between steps to let a check see only its own.
constexpr char16_t kSorry[] = u"Sorry, Undo not yet available";

// The helpers are public and the using declarations open up the inherited ones, because the cases'
// lambdas and free functions such as RenameAToC call them from outside the class.
class UndoTest : public TransferTest {
public:
    using AppFixture::Command;
    using AppFixture::device;
    using TransferTest::OpenFolder;

    // Two snapshots are equal only if the paths, the file contents and the file times all agree. A
    // file's value always holds " @", so it cannot be mistaken for a folder's "/". Folder times
    // are left out, so adding an entry to a folder and removing it again still compares equal.
    Disk Snapshot() const
    {
        Disk disk;
        const fs::path root = device.Host();
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            if (entry.is_directory()) {
                disk[rel] = "/";
                continue;
            }
            std::ostringstream text;
            text << device.Read(rel) << " @" << device.ModifiedTime(rel);
            disk[rel] = text.str();
        }
        return disk;
    }

    void Write(const std::string& rel, const std::string& content) const
    {
        // The temporary stream closes at the end of the statement, so the new contents are on the
        // disk when the helper returns. The panes are not told.
        std::ofstream(device.Host(rel), std::ios::binary | std::ios::trunc) << content;
    }

    // The texts of the boxes shown since the last call.
    Texts Boxes()
    {
        Texts texts;
        // The reason is joined on only where there is one, so a plain question compares as its
        // bare text. The box type is not checked here, since questions are collected as well as
        // errors.
        for (const MessageBoxRecord& box : presenter.boxes)
            texts.push_back(box.reason.empty() ? box.text : box.text + u" | " + box.reason);
        presenter.Clear();
        return texts;
    }

    // Drops older boxes first, so that the result holds just what this Undo showed. The command
    // must be accepted even with nothing to undo, because the answer is then the kSorry box.
    Texts Undo()
    {
        presenter.boxes.clear();
        EXPECT_TRUE(Command(ID_EDIT_UNDO));
        PumpEvents();
        return Boxes();
    }

    bool MenuOffersUndo() const
    {
        CMenu* pMenu = Frame()->GetMenu();
        return pMenu && (pMenu->GetMenuState(ID_EDIT_UNDO, MF_BYCOMMAND) & MF_GRAYED) == 0;
    }

    // The field of a label edit is looked for among all line edits below the pane's widget. Hidden
    // ones are passed over, and null means that no edit is open.
    QLineEdit* Editor(CWnd* pPane) const
    {
        for (QLineEdit* pEdit : static_cast<QWidget*>(pPane->GetWidget())->findChildren<QLineEdit*>()) {
            if (pEdit->isVisible())
                return pEdit;
        }
        return nullptr;
    }

    // A failed ASSERT ends only this helper, and the calling test runs on. The same goes for the
    // other helpers that assert.
    void TypeIntoEditor(CWnd* pPane, const QString& text)
    {
        QLineEdit* pEdit = Editor(pPane);
        ASSERT_NE(pEdit, nullptr);
        // With the old name selected, the first key typed replaces it.
        pEdit->selectAll();
        QTest::keyClicks(pEdit, text);
        Key(Qt::Key_Return);
    }

    void RenameRow(const std::u16string& folder, const std::u16string& row, const QString& text)
    {
        // With extensions shown, the text typed into the edit is the whole file name, as in
        // "c.txt".
        List()->m_dlgOptions.m_bHideExtensions = FALSE;
        OpenFolder(folder, {row});
        // OpenFolder sets only the selected state, so the row gets the focus separately before the
        // rename starts.
        ListCtrl().SetItemState(Row(row), LVIS_FOCUSED, LVIS_FOCUSED);
        ASSERT_TRUE(Command(ID_FILE_RENAME));
        TypeIntoEditor(List(), text);
    }

    void RenameTreeFolder(const std::u16string& path, const QString& text)
    {
        ASSERT_TRUE(SelectFolder(path));
        Focus(Tree());
        Key(Qt::Key_F2);
        TypeIntoEditor(Tree(), text);
    }

    // An empty name ends the edit with Escape. The folder stays on the disk all the same, under
    // the name "New Folder" that a case further down relies on.
    void NewFolder(const std::u16string& folder, const QString& name)
    {
        OpenFolder(folder);
        ASSERT_TRUE(Command(ID_FILE_NEW));
        if (name.isEmpty())
            Key(Qt::Key_Escape);
        else
            TypeIntoEditor(List(), name);
        PumpEvents();
    }

    // nCommand is Cut or Copy and decides whether the paste moves or copies. Opening the second
    // folder clears the selection there, so the paste depends on the clipboard alone.
    void Paste(UINT nCommand, const std::u16string& from, const std::set<std::u16string>& rows,
               const std::u16string& to)
    {
        OpenFolder(from, rows);
        ASSERT_TRUE(Command(nCommand));
        OpenFolder(to);
        ASSERT_TRUE(Command(ID_EDIT_PASTE));
        PumpEvents();
    }

    // A drop as the frame hands it to the pane under the pointer at the release.
    void DropOnRow(const std::u16string& folder, const std::set<std::u16string>& rows, const std::u16string& target,
                   UINT nFlags)
    {
        OpenFolder(folder, rows);
        // DropFiles receives only the flags, so the dragged paths and the target must be in place
        // before the call. The list is not freed here.
        Frame()->m_pDragList = new CFileList;
        for (const std::u16string& row : rows)
            ASSERT_TRUE(Frame()->m_pDragList->AddPath((folder + u"\\" + row).c_str()));
        // Row gives -1 for a name that is not listed, and the check below then stops before a drop
        // without a target. The target must be a row of the same folder as the dragged ones.
        List()->m_nDropItem = Row(target);
        ASSERT_GE(List()->m_nDropItem, 0);
        List()->DropFiles(nFlags);
        PumpEvents();
    }

    // Carries a single path to a tree folder. As with DropOnRow, flags of 0 make a move and
    // MK_CONTROL makes a copy.
    void DropOnTree(const std::u16string& path, const std::u16string& target, UINT nFlags)
    {
        Frame()->m_pDragList = new CFileList;
        ASSERT_TRUE(Frame()->m_pDragList->AddPath(path.c_str()));
        Tree()->m_hDropItem = TreeItem(target);
        ASSERT_NE(Tree()->m_hDropItem, nullptr);
        Tree()->DropFiles(nFlags);
        PumpEvents();
    }
};

// ---- Each kind of change, then Undo -----------------------------------------------------

struct UndoCase {
    const char* name;
    std::function<void(UndoTest&)> change;
    Texts question;  // what Undo asks first, if anything
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const UndoCase& c, std::ostream* os)
{
    *os << c.name;
}

class UndoEach : public UndoTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoEach, PutsTheDiskBackOnceAndThenHasNothingToUndo)
{
    const UndoCase& c = GetParam();
    ASSERT_FALSE(MenuOffersUndo());
    const Disk before = Snapshot();
    c.change(*this);
    ASSERT_TRUE(Boxes().empty());
    // Without this check, a change that did nothing would pass the comparison after Undo.
    ASSERT_NE(Snapshot(), before);
    EXPECT_TRUE(MenuOffersUndo());

    // No answer is queued, and the presenter then lets the deletion go ahead, so the copy cases
    // end with their copies gone.
    EXPECT_EQ(Undo(), c.question);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(MenuOffersUndo());
    // Both panes show the disk as it is now.
    std::string listed = Narrow(List()->m_szFolder);
    // Turns the list's folder into a path relative to the device: "\A\Sub" becomes "A/Sub".
    listed.erase(0, listed.find_first_not_of('\\'));
    std::replace(listed.begin(), listed.end(), '\\', '/');
    EXPECT_EQ(RecordNames(List()).size(), static_cast<std::size_t>(device.CountEntries(listed)));
    EXPECT_NE(TreeItem(u"\\A\\Sub"), nullptr);

    // Only one change is remembered, so a second Undo has nothing left and must not touch the
    // disk.
    EXPECT_EQ(Undo(), Texts{kSorry});
    EXPECT_EQ(Snapshot(), before);
}

// No name generator is given, so the tests are numbered and the case name shows through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndoEach,
    ::testing::Values(
        UndoCase{"RenameInTheList", [](UndoTest& f) { f.RenameRow(u"\\A", u"a.txt", QStringLiteral("c.txt")); }, {}},
        UndoCase{"RenameInTheTree", [](UndoTest& f) { f.RenameTreeFolder(u"\\A\\Sub", QStringLiteral("Other")); }, {}},
        UndoCase{"MoveByCutAndPaste",
                 [](UndoTest& f) {
                     f.Paste(ID_EDIT_CUT, u"\\A", {u"a.txt", u"Sub"}, u"\\B");
                 },
                 {}},
        UndoCase{"MoveByDropOnAFolderRow",
                 [](UndoTest& f) {
                     f.DropOnRow(u"\\A", {u"a.txt", u"b.txt"}, u"Sub", 0);
                 },
                 {}},
        UndoCase{"MoveByDropOnATreeFolder", [](UndoTest& f) { f.DropOnTree(u"\\A\\Sub", u"\\B", 0); }, {}},
        UndoCase{"NewFolder", [](UndoTest& f) { f.NewFolder(u"\\B", QString()); }, {}},
        UndoCase{"NewFolderNamedInItsEdit", [](UndoTest& f) { f.NewFolder(u"\\B", QStringLiteral("Fresh")); }, {}},
        UndoCase{"CopyByPasteAFileAndAFolder",
                 [](UndoTest& f) {
                     // Sub counts as one copy together with the file inside it, which makes 2 in
                     // the question.
                     f.Paste(ID_EDIT_COPY, u"\\A", {u"a.txt", u"Sub"}, u"\\B");
                 },
                 {u"Undo Copy will delete the 2 copies it made. Deleting is final. Are you sure?"}},
        UndoCase{"CopyByCtrlDrop",
                 [](UndoTest& f) { f.DropOnRow(u"\\A", {u"a.txt"}, u"Sub", MK_CONTROL); },
                 {u"Undo Copy will delete the copy 'a.txt'. Deleting is final. Are you sure?"}}));

// ---- What changed since -----------------------------------------------------------------

struct ChangedCase {
    const char* name;
    std::function<void(UndoTest&)> change;
    std::function<void(UndoTest&)> since;  // behind Undo's back, or a change Undo cannot take back
};

void PrintTo(const ChangedCase& c, std::ostream* os)
{
    *os << c.name;
}

class UndoChanged : public UndoTest, public ::testing::WithParamInterface<ChangedCase> {};

TEST_P(UndoChanged, LeavesItAloneAndSaysThereIsNothingToUndo)
{
    const ChangedCase& c = GetParam();
    c.change(*this);
    c.since(*this);
    // Discards what the two steps showed, such as the question of the deletion in the last case.
    Boxes();
    // Taken after the later change, so that Undo is held to leaving that change in place too.
    const Disk now = Snapshot();
    EXPECT_EQ(Undo(), Texts{kSorry});
    EXPECT_EQ(Snapshot(), now);
    EXPECT_FALSE(MenuOffersUndo());
}

void RenameAToC(UndoTest& f)
{
    f.RenameRow(u"\\A", u"a.txt", QStringLiteral("c.txt"));
}

void CopyAToB(UndoTest& f)
{
    f.Paste(ID_EDIT_COPY, u"\\A", {u"a.txt", u"Sub"}, u"\\B");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoChanged,
    ::testing::Values(
        ChangedCase{"RenamedAgain", RenameAToC,
                    [](UndoTest& f) { fs::rename(f.device.Host("A/c.txt"), f.device.Host("A/d.txt")); }},
        ChangedCase{"OldNameTakenSince", RenameAToC, [](UndoTest& f) { f.device.File("A/a.txt", "newcomer"); }},
        ChangedCase{"MovedEntryGone", [](UndoTest& f) { f.Paste(ID_EDIT_CUT, u"\\A", {u"a.txt"}, u"\\B"); },
                    [](UndoTest& f) { fs::remove(f.device.Host("B/a.txt")); }},
        ChangedCase{"CopiesModified", CopyAToB,
                    [](UndoTest& f) {
                        // Both copies have to differ from what was made, or Undo would still offer
                        // to delete the other one. This file gets new contents, while s.txt keeps
                        // its contents and gets only another time, which must be enough to keep
                        // the whole folder Sub.
                        f.Write("B/a.txt", "longer alpha");
                        f.device.ModifiedAt("B/Sub/s.txt", 1000000000);
                    }},
        ChangedCase{"CopiedFolderGainedAnEntryAndFileWasRenamed", CopyAToB,
                    [](UndoTest& f) {
                        // An added entry spares the copied folder, and the rename leaves no copy
                        // at the recorded path, so neither copy is left to delete.
                        f.device.File("B/Sub/mine.txt", "mine");
                        fs::rename(f.device.Host("B/a.txt"), f.device.Host("B/a2.txt"));
                    }},
        ChangedCase{"NewFolderNoLongerEmpty", [](UndoTest& f) { f.NewFolder(u"\\B", QString()); },
                    [](UndoTest& f) { f.device.File("B/New Folder/work.txt", "work"); }},
        ChangedCase{"DeletedAfterTheCopy", CopyAToB, [](UndoTest& f) {
                        // The copies themselves are untouched, so it is the deletion that makes
                        // the earlier copy impossible to undo.
                        f.OpenFolder(u"\\B", {u"keep.txt"});
                        f.Command(ID_FILE_DELETE);
                    }}));

// ---- Part of it changed since -----------------------------------------------------------

TEST_F(UndoTest, OnlyTheCopiesStillAsMadeGoAndTheQuestionSaysHowManyAreKept)
{
    Paste(ID_EDIT_COPY, u"\\A", {u"a.txt", u"b.txt", u"Sub"}, u"\\B");
    Write("B/b.txt", "edited");
    const std::string edited = Snapshot()["B/b.txt"];
    // Of the three copies one was edited, which leaves 2 to delete and one to report as kept.
    EXPECT_EQ(Undo(), (Texts{u"Undo Copy will delete the 2 copies it made. Deleting is final. Are you sure?\n\n"
                             u"One copy that has changed since it was made is kept."}));
    EXPECT_FALSE(device.Exists("B/a.txt"));
    EXPECT_FALSE(device.Exists("B/Sub"));
    EXPECT_EQ(Snapshot()["B/b.txt"], edited);
    EXPECT_EQ(device.Read("A/b.txt"), "beta");
}

TEST_F(UndoTest, NoToTheQuestionKeepsTheCopiesAndTheRecord)
{
    Paste(ID_EDIT_COPY, u"\\A", {u"a.txt"}, u"\\B");
    // The queued No serves the first Undo only. The record survives it, so the second Undo asks
    // again and deletes the copy.
    presenter.answers.push_back(IDNO);
    EXPECT_EQ(Undo().size(), 1u);
    EXPECT_TRUE(device.Exists("B/a.txt"));
    EXPECT_TRUE(MenuOffersUndo());
    EXPECT_EQ(Undo().size(), 1u);
    EXPECT_FALSE(device.Exists("B/a.txt"));
}

TEST_F(UndoTest, AMovedEntryWhoseOldPlaceIsTakenStaysAndIsReportedWhileTheOthersGoBack)
{
    Paste(ID_EDIT_CUT, u"\\A", {u"a.txt", u"b.txt"}, u"\\B");
    // Takes the old place of b.txt after the move, so only a.txt can go back.
    device.File("A/b.txt", "newcomer");
    EXPECT_EQ(Undo(), Texts{u"Cannot move b.txt back to \\A | An entry of that name exists already."});
    EXPECT_EQ(device.Read("A/a.txt"), "alpha");
    EXPECT_EQ(device.Read("A/b.txt"), "newcomer");
    EXPECT_EQ(device.Read("B/b.txt"), "beta");
    // The record is used up although b.txt is still in B.
    EXPECT_EQ(Undo(), Texts{kSorry});
}

TEST_F(UndoTest, AReadOnlyCopyGoesWithTheRest)
{
    // The source is made read-only before it is copied. Undo must remove the copy and leave the
    // source where it is.
    device.Mode("A/a.txt", 0444);
    Paste(ID_EDIT_COPY, u"\\A", {u"a.txt"}, u"\\B");
    ASSERT_TRUE(device.Exists("B/a.txt"));
    EXPECT_EQ(Undo().size(), 1u);
    EXPECT_FALSE(device.Exists("B/a.txt"));
    EXPECT_TRUE(device.Exists("A/a.txt"));
}

}  // namespace
