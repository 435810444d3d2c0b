// What a screen reader finds through Qt's accessibility (the interfaces AT-SPI is served
// from): the menus and the command-bar buttons with their texts, every shown tree item with
// its label, every list row with the text of each column, and the Options dialog's controls
// with their texts and check states.
#include <QAccessible>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeView>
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
    EXPECT_EQ(headings, (Names{"Name", "Size", "Type", "Modified"}));

    const CListCtrl& list = List()->GetListCtrl();
    ASSERT_EQ(pTable->rowCount(), 3);  // Docs, Music, note
    ASSERT_EQ(list.GetItemCount(), 3);
    for (int row = 0; row < list.GetItemCount(); ++row) {
        for (int column = 0; column < 4; ++column) {
            WCHAR szText[MAX_PATH] = {};
            list.GetItemText(row, column, szText, MAX_PATH);
            EXPECT_EQ(Name(pTable->cellAt(row, column)), Narrow(szText)) << "row " << row << ", column " << column;
        }
    }
    // The file's row has every column filled: name, size, type and date.
    for (int column = 0; column < 4; ++column)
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
