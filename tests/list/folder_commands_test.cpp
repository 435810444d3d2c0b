// The list commands on the real frame: Open and double-click, New Folder, Rename through
// the real label editor, Delete, Select All and Invert Selection. Each test looks at the
// disk afterwards.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "res/resource.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

using Names = std::vector<std::u16string>;

// Common ground of the suites below: each test starts from the same small disk tree, opens a
// folder in both panes, selects rows, acts by command, key or mouse, then compares the disk, the
// panes and the recorded message boxes. Rows are looked up by the whole name in their records
// because a label may lack its extension.
class ListCommandsTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override
    {
        // Docs holds exactly five direct entries, and many checks below compare
        // CountEntries("Docs") with 5, so an entry added here breaks them. "New Folder" is taken
        // beforehand to force the next generated name to "New Folder (2)", and the folder v1.2
        // carries a dot that must not be mistaken for the start of a file extension.
        d.Folder("Docs")
            .File("Docs/Letter.txt", "letter")
            .File("Docs/Notes", "notes")
            .File("Docs/Plan.doc", "plan")
            .Folder("Docs/Sub")
            .File("Docs/Sub/x.txt", "x")
            .Folder("Docs/New Folder")
            .Folder("v1.2")
            .File("v1.2/Readme", "readme")
            .Folder("Empty");
    }

    CListCtrl& ListCtrl() const { return List()->GetListCtrl(); }

    // The index into RecordNames serves as the row number, so this relies on that helper listing
    // the records in row order. The match is exact, case included. An unknown name records a
    // failure without ending the test, and the caller goes on with -1.
    int Row(const std::u16string& name) const
    {
        const Names names = RecordNames(List());
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return static_cast<int>(i);
        }
        ADD_FAILURE() << "no row " << Narrow(name);
        return -1;
    }

    // Exactly these rows selected; the focus on the first of them.
    void SelectRows(const std::set<std::u16string>& names)
    {
        // The focus goes to the lowest row number, not to the first name in the set: with {Notes,
        // Sub} the set yields Notes first, but Sub stands higher in the list and gets the focus.
        bool bFocused = false;
        for (int i = 0; i < ListCtrl().GetItemCount(); ++i) {
            const bool bSelected = names.count(List()->GetItemRecord(i)->szName) != 0;
            UINT nState = bSelected ? LVIS_SELECTED : 0;
            if (bSelected && !bFocused) {
                nState |= LVIS_FOCUSED;
                bFocused = true;
            }
            // The mask names both bits, so a row outside the set also loses whatever selection or
            // focus it had. An empty set therefore leaves no row selected and none focused.
            ListCtrl().SetItemState(i, nState, LVIS_SELECTED | LVIS_FOCUSED);
        }
        PumpEvents();
    }

    Names SelectedNames() const
    {
        Names names;
        for (int i = ListCtrl().GetNextItem(-1, LVNI_SELECTED); i >= 0; i = ListCtrl().GetNextItem(i, LVNI_SELECTED))
            names.push_back(List()->GetItemRecord(i)->szName);
        return names;
    }

    std::u16string Label(int nRow) const
    {
        WCHAR szText[MAX_PATH] = {};
        ListCtrl().GetItemText(nRow, 0, szText, MAX_PATH);
        return szText;
    }

    // Opens a folder in both panes with the given extension option.
    void OpenFolder(const std::u16string& path, int bHideExtensions = 0)
    {
        // The option must be set before the folder is selected, because the label texts are made
        // when the list is filled.
        List()->m_dlgOptions.m_bHideExtensions = bHideExtensions;
        ASSERT_TRUE(SelectFolder(path));
        Focus(List());
    }

    // The open label editor of the list, or null.
    QLineEdit* Editor() const
    {
        // Hidden line edits are passed over, so null means that no edit is in progress rather than
        // that no editor was ever made.
        for (QLineEdit* pEdit : static_cast<QWidget*>(List()->GetWidget())->findChildren<QLineEdit*>()) {
            if (pEdit->isVisible())
                return pEdit;
        }
        return nullptr;
    }

    // Types over the whole label (the editor opens with it selected) and ends with a key.
    void TypeAndEnd(const QString& text, Qt::Key end = Qt::Key_Return)
    {
        QLineEdit* pEdit = Editor();
        ASSERT_NE(pEdit, nullptr);
        ASSERT_TRUE(Frame()->m_bLabelEditing);
        pEdit->selectAll();
        // Clicking the keys of an empty text would send nothing and leave the old label in place.
        // Backspace on the selected text is what produces the empty name.
        if (text.isEmpty())
            QTest::keyClick(pEdit, Qt::Key_Backspace);
        else
            QTest::keyClicks(pEdit, text);
        Key(end);
    }

    // The visible item view of the list, for mouse events.
    QAbstractItemView* View() const
    {
        for (QAbstractItemView* pView :
             static_cast<QWidget*>(List()->GetWidget())->findChildren<QAbstractItemView*>()) {
            if (pView->isVisible())
                return pView;
        }
        return nullptr;
    }

    // The path is joined without any percent-encoding. That suits the files opened below, whose
    // names have no character that a URL would have to escape.
    std::string FileUrl(const std::string& rel) const { return "file://" + device.Host(rel); }
};

// ---- Open ---------------------------------------------------------------------------------

enum class Via { Command, EnterKey, DoubleClick };

// One row of the table: what is selected, how the opening is asked for, and what must follow. A
// null expectUrl means that nothing may reach the desktop, and an expectFolder of \Docs means that
// neither pane has moved.
struct OpenCase {
    // Becomes the last part of the test's name, so googletest requires it to be unique in the
    // table and made of letters, digits or underscores.
    const char* name;
    std::set<std::u16string> selected;
    Via via;
    const char* expectUrl;         // the host file handed to the desktop, or none
    const char16_t* expectFolder;  // the current folder of both panes afterwards
};

// googletest finds this by argument-dependent lookup and prints the case by its name. Without it
// the struct would be shown as raw bytes. It has to stay in the namespace of the type.
void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListOpen : public ListCommandsTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ListOpen, OpensTheFirstSelectedRowOnly)
{
    const OpenCase& c = GetParam();
    OpenFolder(u"\\Docs");
    SelectRows(c.selected);
    switch (c.via) {
    case Via::Command:
        Command(ID_FILE_OPEN);
        break;
    case Via::EnterKey:
        Key(Qt::Key_Return);
        break;
    case Via::DoubleClick: {
        // On the first selected row, or on empty space below the rows.
        QAbstractItemView* pView = View();
        ASSERT_NE(pView, nullptr);
        const int nRow = ListCtrl().GetNextItem(-1, LVNI_SELECTED);
        // Near the left edge and 3 pixels above the bottom of the viewport, which is below the
        // last row as long as the five rows of Docs do not fill the view.
        QPoint at(5, pView->viewport()->height() - 3);
        if (nRow >= 0) {
            RECT rc{};
            ASSERT_TRUE(ListCtrl().GetItemRect(nRow, &rc, LVIR_LABEL));
            // The label rectangle is in coordinates of the list widget, while the event goes to
            // the viewport of the view inside it, so the centre has to be mapped. A label from x
            // 20 to 80 is clicked at 50 before the mapping.
            at = pView->viewport()->mapFrom(static_cast<QWidget*>(List()->GetWidget()),
                                            QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        }
        QTest::mouseDClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        PumpEvents();
        break;
    }
    }

    // Comparing the whole vector also proves the number of openings: three selected files must
    // give one URL.
    if (c.expectUrl)
        EXPECT_EQ(opened.urls, std::vector<std::string>{FileUrl(c.expectUrl)});
    else
        EXPECT_TRUE(opened.urls.empty());
    EXPECT_EQ(std::u16string(Tree()->m_szPath), c.expectFolder);
    EXPECT_EQ(std::u16string(List()->m_szFolder), c.expectFolder);
    EXPECT_FALSE(Frame()->m_bLabelEditing);
    EXPECT_TRUE(presenter.boxes.empty());
    // Opening changes nothing on the disk.
    EXPECT_EQ(device.Read("Docs/Letter.txt"), "letter");
    EXPECT_EQ(device.CountEntries("Docs"), 5);
}

// Docs lists its folders first: New Folder, Sub, Letter.txt, Notes, Plan.doc. So {Notes, Sub}
// opens Sub, and {Plan.doc, Notes, Letter.txt} hands over Letter.txt alone, whatever the order in
// which the case names them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListOpen,
    ::testing::Values(OpenCase{"FolderRowMovesBothPanes", {u"Sub"}, Via::Command, nullptr, u"\\Docs\\Sub"},
                      OpenCase{"FolderRowByEnter", {u"Sub"}, Via::EnterKey, nullptr, u"\\Docs\\Sub"},
                      OpenCase{"FileRowGoesToTheDesktop", {u"Letter.txt"}, Via::Command, "Docs/Letter.txt", u"\\Docs"},
                      OpenCase{"FileRowByDoubleClick", {u"Plan.doc"}, Via::DoubleClick, "Docs/Plan.doc", u"\\Docs"},
                      OpenCase{"OnlyTheLowestSelectedRowCounts",
                               {u"Plan.doc", u"Notes", u"Letter.txt"},
                               Via::Command,
                               "Docs/Letter.txt",
                               u"\\Docs"},
                      OpenCase{"AFolderFirstWins", {u"Notes", u"Sub"}, Via::Command, nullptr, u"\\Docs\\Sub"},
                      OpenCase{"NothingSelected", {}, Via::Command, nullptr, u"\\Docs"},
                      OpenCase{"DoubleClickOnEmptySpace", {}, Via::DoubleClick, nullptr, u"\\Docs"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ListCommandsTest, AFileWithoutAProgramSaysSoAndChangesNothing)
{
    OpenFolder(u"\\Docs");
    SelectRows({u"Plan.doc"});
    opened.bNoProgram = true;
    Key(Qt::Key_Return);

    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, u"There is no program to open \\Docs\\Plan.doc.");
    EXPECT_EQ(presenter.boxes[0].caption, u"Folvane");
    EXPECT_EQ(presenter.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND));
    EXPECT_TRUE(opened.urls.empty());
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\Docs");
    EXPECT_EQ(SelectedNames(), Names{u"Plan.doc"});
}

// ---- New Folder ---------------------------------------------------------------------------

TEST_F(ListCommandsTest, NewFolderAppendsTheNextFreeNameInEditAsTheOnlySelectedRow)
{
    OpenFolder(u"\\Docs");
    // Two rows start out selected, so the later check also proves that the new row replaces the
    // selection instead of joining it.
    SelectRows({u"Letter.txt", u"Notes"});
    const int nRowsBefore = ListCtrl().GetItemCount();

    Focus(Tree());  // New Folder reaches the list from either pane
    Command(ID_FILE_NEW);

    EXPECT_TRUE(device.IsFolder("Docs/New Folder (2)"));
    ASSERT_EQ(ListCtrl().GetItemCount(), nRowsBefore + 1);
    // With the five rows of Docs numbered 0 to 4, the new one is row 5. Sorted in, it would stand
    // among the folders at the top.
    const int nNew = nRowsBefore;  // appended, not sorted in
    EXPECT_EQ(std::u16string(List()->GetItemRecord(nNew)->szName), u"New Folder (2)");
    EXPECT_EQ(SelectedNames(), Names{u"New Folder (2)"});
    EXPECT_EQ(ListCtrl().GetNextItem(-1, LVNI_FOCUSED), nNew);
    EXPECT_NE(TreeItem(u"\\Docs\\New Folder (2)"), nullptr);
    EXPECT_TRUE(ListCtrl().IsEditingLabel());
    EXPECT_TRUE(Frame()->m_bLabelEditing);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), QStringLiteral("New Folder (2)"));

    // Cancelling keeps the generated name.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(ListCtrl().IsEditingLabel());
    EXPECT_FALSE(Frame()->m_bLabelEditing);
    EXPECT_TRUE(device.IsFolder("Docs/New Folder (2)"));
    EXPECT_EQ(Label(nNew), u"New Folder (2)");
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(ListCommandsTest, NewFolderNamedAtOnce)
{
    // No name is taken here, so the generated one is plain "New Folder", without a number.
    OpenFolder(u"\\Empty");
    Command(ID_FILE_NEW);
    TypeAndEnd(QStringLiteral("Projects"));

    EXPECT_TRUE(device.IsFolder("Empty/Projects"));
    EXPECT_EQ(device.CountEntries("Empty"), 1);
    EXPECT_EQ(RecordNames(List()), Names{u"Projects"});
    EXPECT_EQ(Label(0), u"Projects");
    EXPECT_NE(TreeItem(u"\\Empty\\Projects"), nullptr);
    EXPECT_EQ(TreeItem(u"\\Empty\\New Folder"), nullptr);
    EXPECT_FALSE(Frame()->m_bLabelEditing);
    EXPECT_TRUE(presenter.boxes.empty());
}

// ---- Rename -------------------------------------------------------------------------------

struct RenameCase {
    const char* name;
    const char16_t* folder;
    int bHideExtensions;
    const char16_t* row;  // the record's whole name
    // Typed over the label, so with hidden extensions it stands for the name without one: "Memo"
    // on Letter.txt has to end as Memo.txt.
    const char* typed;
    const char* oldRel;      // host path before, which must be gone afterwards
    const char* newRel;      // host path afterwards
    const char16_t* label;   // the row's label afterwards
    const char16_t* record;  // the record's whole name afterwards
};

void PrintTo(const RenameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListRename : public ListCommandsTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(ListRename, RenamesTheFileBehindTheRow)
{
    const RenameCase& c = GetParam();
    OpenFolder(c.folder, c.bHideExtensions);
    SelectRows({c.row});
    const std::string content = device.Read(c.oldRel);

    Key(Qt::Key_F2);
    ASSERT_TRUE(ListCtrl().IsEditingLabel());
    TypeAndEnd(QString::fromUtf8(c.typed));

    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_FALSE(Frame()->m_bLabelEditing);
    EXPECT_EQ(device.Read(c.newRel), content);
    // One side is made a std::string because two char pointers would be compared by address. After
    // a mere change of case, the old path can be gone only where the host file system tells case
    // apart.
    if (std::string(c.oldRel) != c.newRel) {
        EXPECT_FALSE(device.Exists(c.oldRel));
    }
    // Finding the row by the new record name proves that the record was rewritten; the label is
    // compared separately, since it may lack the extension.
    const int nRow = Row(c.record);
    EXPECT_EQ(Label(nRow), c.label);
}

// In the second case only the folder has a dot. A search for the last dot in the whole path
// \v1.2\Readme would take ".2\Readme" for an extension and add it to Guide, so the search must
// stay within the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRename,
    ::testing::Values(RenameCase{"HiddenExtensionStaysOnTheFile", u"\\Docs", 1, u"Letter.txt", "Memo",
                                 "Docs/Letter.txt", "Docs/Memo.txt", u"Memo", u"Memo.txt"},
                      RenameCase{"NoDotInTheNameAddsNothingInADottedFolder", u"\\v1.2", 1, u"Readme", "Guide",
                                 "v1.2/Readme", "v1.2/Guide", u"Guide", u"Guide"},
                      RenameCase{"ShownExtensionCanBeDropped", u"\\Docs", 0, u"Letter.txt", "Memo", "Docs/Letter.txt",
                                 "Docs/Memo", u"Memo", u"Memo"},
                      RenameCase{"ACaseChangeIsARename", u"\\Docs", 0, u"Letter.txt", "letter.TXT", "Docs/Letter.txt",
                                 "Docs/letter.TXT", u"letter.TXT", u"letter.TXT"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ListCommandsTest, RenamedFolderRowIsFollowedByTheTree)
{
    OpenFolder(u"\\Docs");
    SelectRows({u"Sub"});
    Key(Qt::Key_F2);
    TypeAndEnd(QStringLiteral("Inner"));
    EXPECT_TRUE(device.Exists("Docs/Inner/x.txt"));
    EXPECT_NE(TreeItem(u"\\Docs\\Inner"), nullptr);
    EXPECT_EQ(TreeItem(u"\\Docs\\Sub"), nullptr);
    // The renamed row opens under its new name.
    Command(ID_FILE_OPEN);
    // The path opened comes from the row's record, so a record still holding "Sub" would lead to a
    // folder that no longer exists.
    EXPECT_EQ(std::u16string(List()->m_szFolder), u"\\Docs\\Inner");
    EXPECT_EQ(RecordNames(List()), Names{u"x.txt"});
}

TEST_F(ListCommandsTest, EmptyNameAsksForANameAndEditsAgain)
{
    OpenFolder(u"\\Docs", 1);
    SelectRows({u"Letter.txt"});
    Key(Qt::Key_F2);
    TypeAndEnd(QString());

    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, u"You must type a filename");
    EXPECT_EQ(presenter.boxes[0].caption, u"Folvane");
    // 0 is MB_OK with no icon: a plain request for a name, unlike the error box of a refused
    // rename.
    EXPECT_EQ(presenter.boxes[0].type, 0u);
    // The edit starts over on the same row.
    EXPECT_TRUE(ListCtrl().IsEditingLabel());
    EXPECT_TRUE(Frame()->m_bLabelEditing);
    ASSERT_NE(Editor(), nullptr);
    // The editor reopens with the old label, not with the rejected empty text; as extensions are
    // hidden, that is "Letter".
    EXPECT_EQ(Editor()->text(), QStringLiteral("Letter"));

    Key(Qt::Key_Escape);
    EXPECT_FALSE(Frame()->m_bLabelEditing);
    EXPECT_EQ(device.Read("Docs/Letter.txt"), "letter");
    EXPECT_EQ(device.CountEntries("Docs"), 5);
    EXPECT_EQ(presenter.boxes.size(), 1u);
}

struct RefusedRenameCase {
    const char* name;
    int bHideExtensions;
    const char* typed;
    const char16_t* message;  // none: nothing is shown
};

void PrintTo(const RefusedRenameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListRenameRefused : public ListCommandsTest, public ::testing::WithParamInterface<RefusedRenameCase> {};

TEST_P(ListRenameRefused, LeavesFileRecordAndLabel)
{
    const RefusedRenameCase& c = GetParam();
    OpenFolder(u"\\Docs", c.bHideExtensions);
    SelectRows({u"Letter.txt"});
    // Taken before the edit, so that the checks afterwards look at this very row and do not depend
    // on finding the old name again.
    const int nRow = Row(u"Letter.txt");
    const std::u16string label = Label(nRow);
    Key(Qt::Key_F2);
    TypeAndEnd(QString::fromUtf8(c.typed));

    if (c.message) {
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].text, c.message);
        // 16 is MB_OK with MB_ICONHAND, the error box.
        EXPECT_EQ(presenter.boxes[0].type, 16u);
    } else {
        EXPECT_TRUE(presenter.boxes.empty());
    }
    EXPECT_FALSE(Frame()->m_bLabelEditing);
    EXPECT_EQ(Label(nRow), label);
    EXPECT_EQ(std::u16string(List()->GetItemRecord(nRow)->szName), u"Letter.txt");
    EXPECT_EQ(device.Read("Docs/Letter.txt"), "letter");
    // The targets are checked too: Notes must not have been overwritten, and Sub must still hold
    // x.txt alone, with nothing moved into it.
    EXPECT_EQ(device.Read("Docs/Notes"), "notes");
    EXPECT_EQ(device.CountEntries("Docs"), 5);
    EXPECT_EQ(device.CountEntries("Docs/Sub"), 1);
}

// The hidden extension is part of the name in the message, so typing "Sub\Moved" is reported as
// "Sub\Moved.txt".
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRenameRefused,
    ::testing::Values(RefusedRenameCase{"OntoAnExistingName", 0, "Notes", u"Cannot rename Letter.txt to Notes"},
                      RefusedRenameCase{"OntoAnExistingFolder", 0, "Sub", u"Cannot rename Letter.txt to Sub"},
                      // A "\" would turn the rename into a move into Sub.
                      RefusedRenameCase{"ASeparatorInTheName", 0, "Sub\\Letter.txt",
                                        u"Cannot rename Letter.txt to Sub\\Letter.txt"},
                      RefusedRenameCase{"ASeparatorBeforeAHiddenExtension", 1, "Sub\\Moved",
                                        u"Cannot rename Letter.txt to Sub\\Moved.txt"},
                      // Enter on an unchanged label renames nothing and says nothing.
                      RefusedRenameCase{"UnchangedShownExtension", 0, "Letter.txt", nullptr},
                      RefusedRenameCase{"UnchangedHiddenExtension", 1, "Letter", nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ListCommandsTest, KeysReachTheEditFieldWhileEditing)
{
    OpenFolder(u"\\Docs");
    SelectRows({u"Letter.txt"});
    Key(Qt::Key_F2);
    QLineEdit* pEdit = Editor();
    ASSERT_NE(pEdit, nullptr);
    ASSERT_TRUE(Frame()->m_bLabelEditing);

    // Delete deletes a character; F2 and Ctrl+A start no command.
    QTest::keyClick(pEdit, Qt::Key_Home);
    Key(Qt::Key_Delete);
    Key(Qt::Key_F2);
    Key(Qt::Key_A, Qt::ControlModifier);
    // Home dropped the selection and put the cursor in front, so Delete takes just the "L" of
    // "Letter.txt".
    EXPECT_EQ(pEdit->text(), QStringLiteral("etter.txt"));
    EXPECT_TRUE(presenter.boxes.empty());
    // A Ctrl+A taken as Select All would have selected all five rows.
    EXPECT_EQ(SelectedNames(), Names{u"Letter.txt"});

    // Enter ends the edit and opens nothing.
    Key(Qt::Key_Return);
    EXPECT_FALSE(Frame()->m_bLabelEditing);
    EXPECT_TRUE(opened.urls.empty());
    EXPECT_EQ(device.Read("Docs/etter.txt"), "letter");
    EXPECT_FALSE(device.Exists("Docs/Letter.txt"));
    EXPECT_EQ(device.CountEntries("Docs"), 5);

    // Afterwards the keys are commands again.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedNames().size(), 5u);
}

// ---- Delete -------------------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    std::set<std::u16string> selected;
    bool bByKey;
    int nAnswer;               // IDYES or IDNO, when asked
    const char16_t* question;  // none: nothing is asked
    // Only the selected entries are named; what lies below a named folder counts as gone with it.
    std::vector<std::string> gone;
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListDelete : public ListCommandsTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ListDelete, AsksOnceThenRefreshesBothPanes)
{
    const DeleteCase& c = GetParam();
    OpenFolder(u"\\Docs");
    SelectRows(c.selected);
    // Changes made behind the program's back show after the command, whatever the answer.
    device.File("Docs/Outside.txt", "o").Folder("Docs/Outer");
    // Queued before the command, because the question is answered while the command runs. The case
    // that asks nothing leaves it unused.
    presenter.answers.push_back(c.nAnswer);

    if (c.bByKey)
        Key(Qt::Key_Delete);
    else
        Command(ID_FILE_DELETE);

    if (c.question) {
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].text, c.question);
        // 52 is MB_YESNO (4) plus MB_ICONEXCLAMATION (48).
        EXPECT_EQ(presenter.boxes[0].type, 52u);
    } else {
        EXPECT_TRUE(presenter.boxes.empty());
    }
    const std::vector<std::string> all = {"Docs/Letter.txt", "Docs/Notes",     "Docs/Plan.doc",
                                          "Docs/Sub",        "Docs/Sub/x.txt", "Docs/New Folder"};
    for (const std::string& rel : all) {
        // Becomes true for a named entry itself or for anything below it: rfind at position 0
        // tests for a prefix. The added "/" keeps "Docs/Sub" from covering a name such as
        // "Docs/Subway", while "Docs/Sub/x.txt" is covered.
        bool bGone = false;
        for (const std::string& g : c.gone)
            bGone = bGone || rel == g || rel.rfind(g + "/", 0) == 0;
        EXPECT_EQ(device.Exists(rel), !bGone) << rel;
    }
    EXPECT_EQ(device.Read("Docs/Outside.txt"), "o");

    // Both panes show the folder as it now is.
    Names expected;
    // The expected rows are taken from the disk as it now is, not from the case, so the entries
    // added behind the program's back are included. Both sides are sorted, since row order does
    // not matter here.
    for (const char16_t* name :
         {u"Letter.txt", u"Notes", u"Plan.doc", u"Sub", u"New Folder", u"Outside.txt", u"Outer"}) {
        if (device.Exists("Docs/" + Narrow(name)))
            expected.push_back(name);
    }
    Names rows = RecordNames(List());
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    EXPECT_NE(TreeItem(u"\\Docs\\Outer"), nullptr);
    // Both sides are truth values: the tree shows Sub exactly when the disk still has it, whatever
    // the answer was.
    EXPECT_EQ(TreeItem(u"\\Docs\\Sub") != nullptr, device.Exists("Docs/Sub"));
}

// The question counts the selected rows, not the files behind them: with Sub among three selected
// rows it says 3, although x.txt goes too.
INSTANTIATE_TEST_SUITE_P(Cases, ListDelete,
                         ::testing::Values(DeleteCase{"ThreeRowsYes",
                                                      {u"Letter.txt", u"Notes", u"Sub"},
                                                      false,
                                                      IDYES,
                                                      u"Are you sure you want to delete these 3 items?\n",
                                                      {"Docs/Letter.txt", "Docs/Notes", "Docs/Sub"}},
                                           DeleteCase{"ThreeRowsNo",
                                                      {u"Letter.txt", u"Notes", u"Sub"},
                                                      false,
                                                      IDNO,
                                                      u"Are you sure you want to delete these 3 items?\n",
                                                      {}},
                                           DeleteCase{"OneFileByTheDeleteKey",
                                                      {u"Plan.doc"},
                                                      true,
                                                      IDYES,
                                                      u"Are you sure you want to delete 'Plan.doc'?\n",
                                                      {"Docs/Plan.doc"}},
                                           DeleteCase{"NothingSelected", {}, false, IDYES, nullptr, {}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ListCommandsTest, DeletingALinkToAFolderAsksAboutTheLinkAloneAndKeepsTheFolder)
{
    // Made before the folder is opened, so that the first listing has it. The target is relative
    // to the link's own folder, which makes it Docs/Sub.
    device.Link("Docs/ToSub", "Sub");
    OpenFolder(u"\\Docs");
    SelectRows({u"ToSub"});
    ASSERT_EQ(SelectedNames(), Names{u"ToSub"});
    // No answer is queued, so the deletion relies on what the presenter returns by itself.
    Key(Qt::Key_Delete);

    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, u"Are you sure you want to delete 'ToSub'?\n");
    EXPECT_FALSE(device.Exists("Docs/ToSub"));
    EXPECT_EQ(device.Read("Docs/Sub/x.txt"), "x");
}

// ---- Selection ----------------------------------------------------------------------------

struct SelectionCase {
    const char* name;
    std::set<std::u16string> selected;
    std::vector<UINT> commands;
    Names expected;  // in row order
};

void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListSelection : public ListCommandsTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ListSelection, SelectsFromEitherPaneAndKeepsTheFocusMark)
{
    const SelectionCase& c = GetParam();
    OpenFolder(u"\\Docs");
    SelectRows(c.selected);
    const int nFocus = ListCtrl().GetNextItem(-1, LVNI_FOCUSED);
    Focus(Tree());
    for (UINT nID : c.commands)
        EXPECT_TRUE(Command(nID));
    EXPECT_EQ(SelectedNames(), c.expected);
    // The mark is independent of the selection: after inverting {Sub, Notes}, Sub is no longer
    // selected but still has the focus.
    EXPECT_EQ(ListCtrl().GetNextItem(-1, LVNI_FOCUSED), nFocus);
    EXPECT_EQ(device.CountEntries("Docs"), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListSelection,
    ::testing::Values(
        SelectionCase{"SelectAll",
                      {u"Notes"},
                      {ID_EDIT_SELECT_ALL},
                      {u"New Folder", u"Sub", u"Letter.txt", u"Notes", u"Plan.doc"}},
        SelectionCase{"SelectAllThenInvertLeavesNone", {}, {ID_EDIT_SELECT_ALL, ID_EDIT_INVERT_SELECTION}, {}},
        SelectionCase{"InvertSwapsEachRow",
                      {u"Sub", u"Notes"},
                      {ID_EDIT_INVERT_SELECTION},
                      {u"New Folder", u"Letter.txt", u"Plan.doc"}},
        SelectionCase{"InvertTwiceRestores", {u"Sub"}, {ID_EDIT_INVERT_SELECTION, ID_EDIT_INVERT_SELECTION}, {u"Sub"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
