// The panes' context menus as a person meets them: the right button (which first selects
// what it is pressed on), Shift+F10 and the Menu key; each menu's commands go through the
// frame's routing to the pane that was clicked, as the menu's own commands do.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "dialogs/PropertiesDlg.h"
#include "list/FolderView.h"
#include "res/resource.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

// Tests compare these lists whole with a popup's Commands(), so the order of the entries counts as
// well as their presence: moving a menu item means moving it here too.
const std::vector<UINT> kFolderCommands = {ID_EDIT_CUT,    ID_EDIT_COPY,   ID_EDIT_PASTE,      ID_EDIT_PASTE_SHORTCUT,
                                           ID_FILE_DELETE, ID_FILE_RENAME, ID_FILE_PROPERTIES, ID_FILE_NEW,
                                           ID_VIEW_REFRESH};
const std::vector<UINT> kRowCommands = {ID_FILE_OPEN,   ID_EDIT_CUT,    ID_EDIT_COPY,
                                        ID_FILE_DELETE, ID_FILE_RENAME, ID_FILE_PROPERTIES};
const std::vector<UINT> kContentsCommands = {ID_EDIT_PASTE, ID_EDIT_PASTE_SHORTCUT, ID_FILE_NEW, ID_VIEW_REFRESH};

// Tests start with Docs as the current folder and address the list by row number: 0 is Sub, 1 is
// a.txt, 2 is b.txt. Another entry in BuildDevice can shift those numbers and the expected entry
// counts.
class ContextMenuTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override
    {
        // Docs holds three entries of its own. s.txt lies one level deeper, so it does not add to
        // CountEntries("Docs"), and it shows that the list has moved on to Sub.
        d.Folder("Docs").Folder("Docs/Sub").File("Docs/a.txt", "a").File("Docs/b.txt", "b").File("Docs/Sub/s.txt", "s");
    }
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(SelectFolder(u"\\Docs"));
        // Pins the row order that the literal row numbers in the tests depend on; a failure here
        // stops the test before a click lands on the wrong file.
        ASSERT_EQ(RecordNames(List()), (std::vector<std::u16string>{u"Sub", u"a.txt", u"b.txt"}));
    }

    QWidget* FrameWidget() const { return static_cast<QWidget*>(Frame()->GetWidget()); }
    QWindow* FrameWindow() const { return FrameWidget()->windowHandle(); }
    // Goes from the pane's client coordinates through screen coordinates to the frame's, because
    // the mouse events are sent to the frame's window and not to the pane. The point is taken by
    // value, so the conversion leaves the caller's copy alone.
    QPoint InFrame(CWnd* pWnd, POINT pt) const
    {
        pWnd->ClientToScreen(&pt);
        return FrameWidget()->mapFromGlobal(QPoint(pt.x, pt.y));
    }
    QPoint RowPoint(int nRow)
    {
        RECT rc{};
        EXPECT_TRUE(List()->GetListCtrl().GetItemRect(nRow, &rc, LVIR_LABEL));
        return InFrame(List(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    }
    // The TRUE asks for the rectangle of the text alone, so the centre falls on the label. The
    // item has to be showing: a subfolder needs its parent expanded first.
    QPoint TreePoint(const std::u16string& path)
    {
        RECT rc{};
        EXPECT_TRUE(Tree()->GetTreeCtrl().GetItemRect(TreeItem(path), &rc, TRUE));
        return InFrame(Tree(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    }
    // Just below the last row, clear of a scroll bar that columns wider than the pane bring.
    QPoint BelowRows()
    {
        // Measures from the last row, so the list must have at least one; with no rows the index
        // would be -1.
        CListCtrl& list = List()->GetListCtrl();
        RECT rc{};
        EXPECT_TRUE(list.GetItemRect(list.GetItemCount() - 1, &rc, LVIR_BOUNDS));
        return InFrame(List(), POINT{rc.left + 20, rc.bottom + 12});
    }
    // The right button, pressed and released at a point of the frame, through the window
    // system; the popup's answer is the next of presenter.popupAnswers.
    void RightClick(QPoint at, UINT nAnswer = 0)
    {
        // The answer is queued before the press, since the popup asks for it while the click is
        // being handled. An answer of 0 dismisses the menu.
        presenter.popupAnswers.push_back(nAnswer);
        QTest::mouseClick(FrameWindow(), Qt::RightButton, Qt::NoModifier, at);
        PumpEvents();
    }
    void MenuKey(Qt::Key key, Qt::KeyboardModifiers modifiers, UINT nAnswer = 0)
    {
        presenter.popupAnswers.push_back(nAnswer);
        Key(key, modifiers);
    }
    // Names come out in row order, not in the order of selecting; row i of the control is taken to
    // be entry i of RecordNames.
    std::vector<std::u16string> SelectedNames() const
    {
        std::vector<std::u16string> names;
        const auto all = RecordNames(List());
        for (int i = 0; i < static_cast<int>(all.size()); ++i) {
            if (List()->GetListCtrl().GetItemState(i, LVIS_SELECTED))
                names.push_back(all[static_cast<std::size_t>(i)]);
        }
        return names;
    }
    void Select(const std::vector<int>& rows)
    {
        CListCtrl& list = List()->GetListCtrl();
        // Index -1 addresses all rows, so the old selection and focus are gone before the new rows
        // are set. An empty argument therefore leaves nothing selected.
        list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (const int nRow : rows)
            list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        PumpEvents();
    }
    // The screen rectangle of a pane.
    QRect ScreenRect(CWnd* pWnd) const
    {
        RECT rc{};
        pWnd->GetWindowRect(&rc);
        // A RECT's right and bottom lie just outside it, while QRect's two corners are both
        // inside, hence the -1: left 0 and right 100 give corners 0 and 99, a width of 100.
        return QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1));
    }
};

TEST_F(ContextMenuTest, TheRightButtonOnARowSelectsItAloneAndItsCommandsActOnIt)
{
    // The focus and the selection both start in the wrong place, so the click has to change both.
    // Delete going to the tree would take Docs, and a kept selection would take b.txt; the checks
    // at the end tell these apart.
    Focus(Tree());
    Select({2});
    RightClick(RowPoint(1), ID_FILE_DELETE);
    ASSERT_EQ(presenter.popups.size(), 1u);
    EXPECT_EQ(presenter.popups[0].Commands(), kRowCommands);
    EXPECT_EQ(Frame()->m_pActivePane, List()) << "the clicked pane is the one worked in";
    // The list's Delete, on the row clicked: one question, about that file.
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_NE(presenter.boxes[0].text.find(u"a.txt"), std::u16string::npos) << Narrow(presenter.boxes[0].text);
    EXPECT_FALSE(device.Exists("Docs/a.txt"));
    EXPECT_TRUE(device.Exists("Docs/b.txt"));
    EXPECT_TRUE(device.IsFolder("Docs"));
}

TEST_F(ContextMenuTest, TheRightButtonOnASelectedRowKeepsTheSelection)
{
    Focus(List());
    // Both files must go although only row 2 is clicked: the press on a row already selected must
    // not narrow the selection to it.
    Select({1, 2});
    RightClick(RowPoint(2), ID_FILE_DELETE);
    ASSERT_EQ(presenter.popups.size(), 1u);
    EXPECT_EQ(presenter.popups[0].Commands(), kRowCommands);
    EXPECT_FALSE(device.Exists("Docs/a.txt"));
    EXPECT_FALSE(device.Exists("Docs/b.txt"));
    EXPECT_TRUE(device.IsFolder("Docs/Sub"));
}

TEST_F(ContextMenuTest, TheRightButtonBesideTheRowsOffersTheFoldersCommands)
{
    Focus(List());
    Select({1});
    RightClick(BelowRows(), ID_FILE_NEW);
    ASSERT_EQ(presenter.popups.size(), 1u);
    EXPECT_EQ(presenter.popups[0].Commands(), kContentsCommands);
    // New Folder in the current folder, its label open for a name.
    EXPECT_TRUE(device.IsFolder("Docs/New Folder"));
    EXPECT_TRUE(Frame()->m_bLabelEditing);
    EXPECT_EQ(SelectedNames(), std::vector<std::u16string>{u"New Folder"});
    // Escape ends the label edit but leaves the folder under its default name, which is why the
    // count below is 4: Sub, a.txt, b.txt and New Folder.
    Key(Qt::Key_Escape);

    // Dismissed, a menu does nothing.
    RightClick(BelowRows(), 0);
    EXPECT_EQ(presenter.popups.size(), 2u);
    EXPECT_TRUE(SelectedNames().empty());
    EXPECT_EQ(device.CountEntries("Docs"), 4);
}

TEST_F(ContextMenuTest, TheRightButtonOnATreeFolderMakesItCurrentAndItsCommandsActOnIt)
{
    Focus(List());
    std::u16string shown;
    // Registered before the click, because the dialog runs while the command is handled.
    // UpdateData(TRUE) copies the controls into the members, so the name read is the one on show;
    // IDCANCEL then closes without applying anything.
    presenter.OnDialog(IDD_PROPERTIES, [&](CDialog& dialog) {
        auto& dlg = static_cast<CPropertiesDlg&>(dialog);
        dlg.UpdateData(TRUE);
        shown = dlg.m_strFileName;
        return static_cast<INT_PTR>(IDCANCEL);
    });
    Tree()->GetTreeCtrl().Expand(TreeItem(u"\\Docs"), TVE_EXPAND);
    PumpEvents();
    RightClick(TreePoint(u"\\Docs\\Sub"), ID_FILE_PROPERTIES);
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\Docs\\Sub");
    EXPECT_EQ(RecordNames(List()), std::vector<std::u16string>{u"s.txt"}) << "the list follows";
    ASSERT_EQ(presenter.popups.size(), 1u);
    EXPECT_EQ(presenter.popups[0].Commands(), kFolderCommands);
    EXPECT_EQ(shown, u"Sub") << "the tree's Properties, of the folder clicked";

    RightClick(TreePoint(u"\\Docs"), ID_FILE_RENAME);
    EXPECT_EQ(std::u16string(Tree()->m_szPath), u"\\Docs");
    EXPECT_TRUE(Frame()->m_bLabelEditing);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(device.IsFolder("Docs"));
}

TEST_F(ContextMenuTest, ARightDragMovesNothing)
{
    Focus(List());
    QWindow* pWindow = FrameWindow();
    const QPoint from = RowPoint(1);
    presenter.popupAnswers.push_back(0);
    QTest::mousePress(pWindow, Qt::RightButton, Qt::NoModifier, from);
    PumpEvents();
    // The pointer moves up by 20, 40 and 60 pixels, and the drag state is checked after each step,
    // since a drag begun and ended in between would not show after the release.
    for (int i = 1; i <= 3; ++i) {
        QTest::mouseMove(pWindow, from + QPoint(0, -20 * i));
        PumpEvents();
        EXPECT_EQ(Frame()->m_pDragImage, nullptr);
        EXPECT_EQ(Frame()->m_pDragList, nullptr);
    }
    QTest::mouseRelease(pWindow, Qt::RightButton, Qt::NoModifier, from + QPoint(0, -60));
    PumpEvents();
    EXPECT_EQ(Frame()->m_pDragList, nullptr);
    EXPECT_EQ(device.CountEntries("Docs"), 3);
    EXPECT_EQ(SelectedNames(), std::vector<std::u16string>{u"a.txt"});
}

TEST_F(ContextMenuTest, ShiftF10AndTheMenuKeyOpenThePanesMenuBesideWhatIsSelected)
{
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}, {"Menu", Qt::Key_Menu, Qt::NoModifier}};
    const CMenu* pMain = Frame()->GetMenu();
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        // Emptied for each key, so the popups count from 0 again: 0 from the tree, 1 from the
        // selected row, 2 from the list with nothing selected.
        presenter.Clear();
        Focus(Tree());
        MenuKey(k.key, k.modifiers);
        Focus(List());
        Select({2});
        MenuKey(k.key, k.modifiers, ID_FILE_RENAME);
        ASSERT_TRUE(Frame()->m_bLabelEditing) << "Rename of the row";
        // The edit must end before the next menu key, which would otherwise go to the label's
        // field and open no popup.
        Key(Qt::Key_Escape);
        Select({});
        MenuKey(k.key, k.modifiers);

        ASSERT_EQ(presenter.popups.size(), 3u);
        EXPECT_EQ(presenter.popups[0].Commands(), kFolderCommands);
        EXPECT_EQ(presenter.popups[1].Commands(), kRowCommands);
        EXPECT_EQ(presenter.popups[2].Commands(), kContentsCommands);
        CWnd* panes[] = {Tree(), List(), List()};
        for (std::size_t i = 0; i < 3; ++i) {
            const POINT pt = presenter.popups[i].ptScreen;
            EXPECT_TRUE(ScreenRect(panes[i]).contains(QPoint(pt.x, pt.y)))
                << "popup " << i << " at " << pt.x << "," << pt.y;
            // Greyed or not exactly as the same command in the main menu.
            for (const auto& item : presenter.popups[i].items) {
                // Entries with the ID 0 carry no command to look up in the main menu.
                if (item.nID != 0) {
                    EXPECT_EQ(item.bEnabled, (pMain->GetMenuState(item.nID, MF_BYCOMMAND) & MF_GRAYED) == 0)
                        << item.nID;
                }
            }
        }
        // The row's menu opens at the row that was selected.
        RECT rc{};
        ASSERT_TRUE(List()->GetListCtrl().GetItemRect(2, &rc, LVIR_BOUNDS));
        POINT row{rc.left, rc.top};
        List()->ClientToScreen(&row);
        // The popup may open up to one row height either side of the row's lower edge: with a row
        // 16 high whose top is at 40, any y from 40 to 72 passes.
        EXPECT_NEAR(presenter.popups[1].ptScreen.y, row.y + (rc.bottom - rc.top), rc.bottom - rc.top);
    }
}

TEST_F(ContextMenuTest, WhileALabelIsEditedTheMenuKeysBelongToTheField)
{
    for (CWnd* pPane : {static_cast<CWnd*>(Tree()), static_cast<CWnd*>(List())}) {
        SCOPED_TRACE(pPane == Tree() ? "tree" : "list");
        // Gives the list a row for F2 to rename. The focus is set afterwards, so that F2 goes to
        // the pane under test.
        Select({1});
        Focus(pPane);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Frame()->m_bLabelEditing);
        // No popup answer is queued for these keys, as no menu may open; the edit must also
        // survive both of them.
        Key(Qt::Key_F10, Qt::ShiftModifier);
        Key(Qt::Key_Menu);
        EXPECT_TRUE(presenter.popups.empty());
        EXPECT_TRUE(Frame()->m_bLabelEditing);
        Key(Qt::Key_Escape);
    }
}

}  // namespace
