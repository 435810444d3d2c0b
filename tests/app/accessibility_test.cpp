// What a screen reader finds through Qt's accessibility (the interfaces AT-SPI is served
// from): a name for everything shown in the window, the menus and the command-bar buttons
// with their texts, every shown tree item with its label, every list row with the text of
// each column, the Options dialog's controls with their texts and check states, and the
// help window as a document.
#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "platform/afx/help_window.h"
#include "res/resource.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

using Names = std::vector<std::string>;

QAccessibleInterface* Interface(void* pWidget)
{
    return QAccessible::queryAccessibleInterface(static_cast<QWidget*>(pWidget));
}

// The name a screen reader speaks, without the mnemonic marks.
std::string Name(QAccessibleInterface* pIface)
{
    return pIface ? pIface->text(QAccessible::Name).remove(u'&').toStdString() : "(none)";
}

std::vector<QAccessibleInterface*> Children(QAccessibleInterface* pIface, QAccessible::Role role)
{
    std::vector<QAccessibleInterface*> children;
    for (int i = 0; pIface && i < pIface->childCount(); ++i) {
        QAccessibleInterface* pChild = pIface->child(i);
        if (pChild && pChild->role() == role)
            children.push_back(pChild);
    }
    return children;
}

// The texts of one column of an item view's shown rows, as its table interface gives them.
Names Column(QAccessibleTableInterface* pTable, int nColumn)
{
    Names texts;
    for (int row = 0; pTable && row < pTable->rowCount(); ++row)
        texts.push_back(Name(pTable->cellAt(row, nColumn)));
    return texts;
}

// A dialog control as a screen reader announces it.
struct Control {
    std::string name;
    QAccessible::Role role;
    bool checked;
    bool operator==(const Control&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Control& c)
    {
        return out << '"' << c.name << "\" role " << c.role << (c.checked ? " checked" : " unchecked");
    }
};

class AccessibilityTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("Docs").Folder("Docs/Letters").Folder("Music").File("note.txt", "hello");
    }
    void SetUp() override
    {
        // As while a screen reader listens: the item views then keep their interfaces up
        // to date as rows come and go.
        QAccessible::setActive(true);
        AppFixture::SetUp();
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        QAccessible::setActive(false);
    }
};

// Where an object sits in the accessible tree, by the names and roles above it.
std::string PathOf(const std::string& parent, QAccessibleInterface* pIface)
{
    return parent + "/" + Name(pIface) + "(" + std::to_string(pIface->role()) + ")";
}

// Every object that a reader presents (shown, with a rectangle of its own) has a name, or
// is a container that only holds others; the texts of cells and items are the data, and
// the tests of the panes read them.
void FindNameless(QAccessibleInterface* pIface, const std::string& parent, Names& nameless)
{
    using R = QAccessible::Role;
    static const std::vector<R> exempt = {
        R::Splitter, R::LayeredPane,  R::Grouping,  R::Client, R::Pane,     R::Separator,  // containers
        R::Cell,     R::ColumnHeader, R::RowHeader, R::Row,    R::ListItem, R::TreeItem,   // data
    };
    if (pIface == nullptr || pIface->state().invisible)
        return;
    const std::string path = PathOf(parent, pIface);
    const bool bExempt = std::find(exempt.begin(), exempt.end(), pIface->role()) != exempt.end();
    if (!bExempt && !pIface->rect().isEmpty() && Name(pIface).empty())
        nameless.push_back(path);
    for (int i = 0; i < pIface->childCount(); ++i)
        FindNameless(pIface->child(i), path, nameless);
}

// In the command bar nothing goes without a name but separators, and nothing is of no
// size but the popups of the menus while they are closed.
void FindUnfitInBar(QAccessibleInterface* pIface, const std::string& parent, Names& unfit)
{
    if (pIface == nullptr)
        return;
    const std::string path = PathOf(parent, pIface);
    const bool bSeparator = pIface->role() == QAccessible::Separator;
    const bool bClosedPopup = pIface->role() == QAccessible::PopupMenu && pIface->state().invisible;
    if (!bSeparator && Name(pIface).empty())
        unfit.push_back(path + " has no name");
    if (!bClosedPopup && pIface->rect().isEmpty())
        unfit.push_back(path + " has no size");
    for (int i = 0; i < pIface->childCount(); ++i)
        FindUnfitInBar(pIface->child(i), path, unfit);
}

TEST_F(AccessibilityTest, EverythingShownIsNamedInEveryViewStyle)
{
    auto* pFrame = static_cast<QWidget*>(Frame()->GetWidget());
    pFrame->show();
    ASSERT_TRUE(Tree()->GetTreeCtrl().Expand(TreeItem(u"\\Docs"), TVE_EXPAND));
    for (UINT nView : {ID_VIEW_DETAILS, ID_VIEW_LARGE_ICONS, ID_VIEW_SMALL_ICONS, ID_VIEW_LIST}) {
        ASSERT_TRUE(Command(nView));
        PumpEvents();
        Names nameless;
        FindNameless(QAccessible::queryAccessibleInterface(pFrame), "", nameless);
        EXPECT_EQ(nameless, Names{}) << "view " << nView;
    }
    QAccessibleInterface* pBar = QAccessible::queryAccessibleInterface(pFrame->findChild<QToolBar*>());
    Names unfit;
    FindUnfitInBar(pBar, "", unfit);
    EXPECT_EQ(unfit, Names{});

    // Too narrow for every button: the bar's own button for the rest shows, and is named.
    pFrame->resize(160, pFrame->height());
    PumpEvents();
    const auto more = Children(pBar, QAccessible::ButtonMenu);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(Name(more[0]), "More buttons");
    EXPECT_TRUE(more[0]->state().hasPopup);
    unfit.clear();
    FindUnfitInBar(pBar, "", unfit);
    EXPECT_EQ(unfit, Names{});
}

TEST_F(AccessibilityTest, ThePanesAreNamedAndTheTreesHiddenHeaderReadsAsTheTree)
{
    QAccessibleInterface* pTree = Interface(Tree()->GetWidget());
    ASSERT_NE(pTree, nullptr);
    EXPECT_EQ(Name(pTree), "Folders");
    ASSERT_NE(pTree->tableInterface(), nullptr);
    EXPECT_EQ(pTree->tableInterface()->columnDescription(0).toStdString(), "Folders");
    EXPECT_EQ(Name(pTree->child(0)), "Folders") << "the header, read out before the rows";

    EXPECT_EQ(Name(Interface(List()->GetWidget())), "Contents");
    // Each of the list's views is named too: the one that has the focus is read out.
    for (UINT nView : {ID_VIEW_DETAILS, ID_VIEW_LIST}) {
        ASSERT_TRUE(Command(nView));
        Focus(List());
        PumpEvents();
        EXPECT_EQ(Name(QAccessible::queryAccessibleInterface(QApplication::focusWidget())), "Contents") << nView;
    }
}

TEST_F(AccessibilityTest, TheHelpWindowIsADocumentThatEscAndCtrlWClose)
{
    const QKeyCombination keys[] = {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)};
    for (const QKeyCombination key : keys) {
        Focus(Tree());
        Key(Qt::Key_F1);
        QWidget* pHelp = AfxHelpWindow();
        ASSERT_NE(pHelp, nullptr);
        QAccessibleInterface* pDocument = QAccessible::queryAccessibleInterface(pHelp);
        ASSERT_NE(pDocument, nullptr);
        EXPECT_EQ(pDocument->role(), QAccessible::Document);
        EXPECT_EQ(Name(pDocument), "Folvane Help");
        EXPECT_TRUE(pDocument->state().readOnly);
        QAccessibleTextInterface* pText = pDocument->textInterface();
        ASSERT_NE(pText, nullptr);
        const QString text = pText->text(0, pText->characterCount());
        EXPECT_TRUE(text.startsWith(QStringLiteral("Folvane"))) << text.left(40).toStdString();
        EXPECT_FALSE(text.contains(QChar::ParagraphSeparator)) << "paragraphs read as line ends";
        EXPECT_TRUE(text.contains(QStringLiteral("The two panes")));

        QTest::keyClick(pHelp, key.key(), key.keyboardModifiers());
        PumpEvents();
        EXPECT_EQ(AfxHelpWindow(), nullptr) << QKeySequence(key).toString().toStdString();
    }
    AfxCloseHelpWindow();
}

TEST_F(AccessibilityTest, TheMenusAndEveryCommandBarButtonHaveTheirTexts)
{
    auto* pFrame = static_cast<QWidget*>(Frame()->GetWidget());
    QAccessibleInterface* pMenuBar = QAccessible::queryAccessibleInterface(pFrame->findChild<QMenuBar*>());
    ASSERT_NE(pMenuBar, nullptr);
    Names menus;
    for (QAccessibleInterface* pMenu : Children(pMenuBar, QAccessible::MenuItem)) {
        menus.push_back(Name(pMenu));
        // Each popup's commands are named too; separators have no name to give.
        for (QAccessibleInterface* pPopup : Children(pMenu, QAccessible::PopupMenu)) {
            for (QAccessibleInterface* pItem : Children(pPopup, QAccessible::MenuItem))
                EXPECT_FALSE(Name(pItem).empty()) << "an item of " << menus.back();
        }
    }
    EXPECT_EQ(menus, (Names{"File", "Edit", "View"}));

    QAccessibleInterface* pBar = QAccessible::queryAccessibleInterface(pFrame->findChild<QToolBar*>());
    ASSERT_NE(pBar, nullptr);
    EXPECT_FALSE(Name(pBar).empty());
    Names buttons;
    for (QAccessibleInterface* pButton : Children(pBar, QAccessible::Button)) {
        buttons.push_back(Name(pButton));
        EXPECT_FALSE(Name(pButton).empty());
        EXPECT_FALSE(pButton->text(QAccessible::Description).isEmpty()) << Name(pButton);
    }
    // Up, Cut, Copy, Paste, Undo, Delete and Properties.
    ASSERT_EQ(buttons.size(), 7u);
    EXPECT_EQ(buttons.front(), "Up");
}

TEST_F(AccessibilityTest, EveryShownTreeItemHasItsLabel)
{
    QAccessibleInterface* pTree = Interface(Tree()->GetWidget());
    ASSERT_NE(pTree, nullptr);
    QAccessibleTableInterface* pTable = pTree->tableInterface();
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(Column(pTable, 0), (Names{"My Handheld PC", "Docs", "Music"}));
    // The state of a branch is read out too.
    ASSERT_NE(pTable->cellAt(0, 0), nullptr);
    EXPECT_TRUE(pTable->cellAt(0, 0)->state().expanded);

    // Items shown later are found as well.
    ASSERT_TRUE(Tree()->GetTreeCtrl().Expand(TreeItem(u"\\Docs"), TVE_EXPAND));
    PumpEvents();
    EXPECT_EQ(Column(pTable, 0), (Names{"My Handheld PC", "Docs", "Letters", "Music"}));
}

TEST_F(AccessibilityTest, EveryListRowHasTheTextOfEachColumnInDetailsView)
{
    ASSERT_TRUE(Command(ID_VIEW_DETAILS));
    PumpEvents();
    auto* pReport = static_cast<QWidget*>(List()->GetWidget())->findChild<QTreeView*>();
    ASSERT_NE(pReport, nullptr);
    QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(pReport);
    ASSERT_NE(pList, nullptr);
    QAccessibleTableInterface* pTable = pList->tableInterface();
    ASSERT_NE(pTable, nullptr);

    Names headings;
    for (int column = 0; column < pTable->columnCount(); ++column)
        headings.push_back(pTable->columnDescription(column).toStdString());
    Names columns;
    for (const FolderColumn& column : kFolderColumns)
        columns.push_back(Narrow(column.pszHeading));
    EXPECT_EQ(headings, columns);

    const CListCtrl& list = List()->GetListCtrl();
    ASSERT_EQ(pTable->rowCount(), 3);  // Docs, Music, note
    ASSERT_EQ(list.GetItemCount(), 3);
    for (int row = 0; row < list.GetItemCount(); ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            WCHAR szText[MAX_PATH] = {};
            list.GetItemText(row, column, szText, MAX_PATH);
            EXPECT_EQ(Name(pTable->cellAt(row, column)), Narrow(szText)) << "row " << row << ", column " << column;
        }
    }
    // The file's row has every column filled: name, size, type and date.
    for (int column = 0; column < kColumnCount; ++column)
        EXPECT_FALSE(Name(pTable->cellAt(2, column)).empty()) << "column " << column;

    // A refill for another folder replaces the rows that are read out.
    ASSERT_TRUE(SelectFolder(u"\\Docs"));
    PumpEvents();
    ASSERT_EQ(pTable->rowCount(), 1);
    EXPECT_EQ(Name(pTable->cellAt(0, 0)), "Letters");
    EXPECT_EQ(Name(pTable->cellAt(0, 2)), "Folder");
}

TEST_F(AccessibilityTest, TheOptionsDialogControlsHaveTheirTextsAndCheckStates)
{
    const auto read = [](CDialog& dialog) {
        std::vector<Control> controls;
        QAccessibleInterface* pDialog = Interface(dialog.GetWidget());
        for (int i = 0; pDialog && i < pDialog->childCount(); ++i) {
            QAccessibleInterface* pChild = pDialog->child(i);
            if (pChild->role() == QAccessible::RadioButton || pChild->role() == QAccessible::CheckBox)
                controls.push_back({Name(pChild), pChild->role(), pChild->state().checked != 0});
        }
        return controls;
    };
    std::vector<Control> loaded, changed;
    std::string caption, frame;
    presenter.OnDialog(IDD_OPTIONS, [&](CDialog& dialog) {
        QAccessibleInterface* pDialog = Interface(dialog.GetWidget());
        caption = Name(pDialog);
        for (QAccessibleInterface* pBox : Children(pDialog, QAccessible::Grouping))
            frame = Name(pBox);
        loaded = read(dialog);
        dialog.CheckDlgButton(IDC_SHOW_ALL, BST_CHECKED);
        dialog.CheckDlgButton(IDC_HIDE_ROM, BST_UNCHECKED);
        changed = read(dialog);
        return IDCANCEL;
    });
    ASSERT_TRUE(Command(ID_VIEW_OPTIONS));
    EXPECT_EQ(caption, "Options");
    EXPECT_EQ(frame, "Hidden files:");
    using R = QAccessible::Role;
    EXPECT_EQ(loaded, (std::vector<Control>{{"Show all files", R::RadioButton, false},
                                            {"Hide Hidden, .DLL and .CPL files", R::RadioButton, true},
                                            {"Hide file extensions", R::CheckBox, true},
                                            {"Hide ROM files", R::CheckBox, true}}));
    // The states follow the controls: one radio button of the group, the check box cleared.
    EXPECT_EQ(changed, (std::vector<Control>{{"Show all files", R::RadioButton, true},
                                             {"Hide Hidden, .DLL and .CPL files", R::RadioButton, false},
                                             {"Hide file extensions", R::CheckBox, true},
                                             {"Hide ROM files", R::CheckBox, false}}));
}

}  // namespace
