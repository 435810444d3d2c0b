// The desktop's keys beside the device's: Backspace and Alt+Up for Up, Alt+Enter for
// Properties, from either pane, and silent while a label is edited.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <utility>

#include "app/MainFrame.h"
#include "dialogs/PropertiesDlg.h"
#include "list/FolderView.h"
#include "res/resource.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

// Presses real keys in the running main window and checks which folder, dialog or label editor
// they act on. Each test first selects \Docs\Old in the tree, gives one pane the focus, sends the
// key, then reads the tree's path, the recorded dialogs and boxes, or the device itself. Escape
// and Return end the label edits, so the second pane starts from a settled state. The list's steps
// rely on memo.txt being the only entry of the selected folder, and so item 0.
class DesktopKeysTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override { d.Folder("Docs").Folder("Docs/Old").File("Docs/Old/memo.txt", "m"); }

    std::u16string Current() const { return Tree()->m_szPath; }
    // The name that the Properties dialog shows, or "" when none opened.
    std::u16string PropertiesOf(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        std::u16string name;
        // The handler runs while the dialog is up, so the name is copied out there, before
        // IDCANCEL ends it.
        presenter.OnDialog(IDD_PROPERTIES, [&](CDialog& dialog) {
            auto& dlg = static_cast<CPropertiesDlg&>(dialog);
            // UpdateData(TRUE) copies the controls into the members, so the name compared is the
            // one on show.
            dlg.UpdateData(TRUE);
            name = dlg.m_strFileName;
            return static_cast<INT_PTR>(IDCANCEL);
        });
        Key(key, modifiers);
        return name;
    }
    QLineEdit* Editor(CWnd* pPane) const
    {
        // Hidden line edits are passed over, so nullptr means that no label is being edited in
        // this pane.
        for (QLineEdit* pEdit : static_cast<QWidget*>(pPane->GetWidget())->findChildren<QLineEdit*>()) {
            if (pEdit->isVisible())
                return pEdit;
        }
        return nullptr;
    }
};

TEST_F(DesktopKeysTest, BackspaceAndAltUpGoUpFromEitherPane)
{
    const struct {
        const char* what;
        bool bList;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {
        {"Backspace in the tree", false, Qt::Key_Backspace, Qt::NoModifier},
        {"Backspace in the list", true, Qt::Key_Backspace, Qt::NoModifier},
        {"Alt+Up in the tree", false, Qt::Key_Up, Qt::AltModifier},
        {"Alt+Up in the list", true, Qt::Key_Up, Qt::AltModifier},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        // Each way ends at the root, so the start is selected anew: \Docs\Old, then \Docs, then \.
        ASSERT_TRUE(SelectFolder(u"\\Docs\\Old"));
        Focus(way.bList ? static_cast<CWnd*>(List()) : static_cast<CWnd*>(Tree()));
        Key(way.key, way.modifiers);
        EXPECT_EQ(Current(), u"\\Docs");
        EXPECT_EQ(Narrow(List()->m_szFolder), "\\Docs") << "the list follows";
        // The focus is not set again: the second press must still work after the first has changed
        // the folder.
        Key(way.key, way.modifiers);
        EXPECT_EQ(Current(), u"\\");
    }
    EXPECT_TRUE(presenter.boxes.empty()) << "Alt+Backspace's Undo must not have run";
}

TEST_F(DesktopKeysTest, AltEnterShowsThePropertiesOfThePaneWithTheFocus)
{
    ASSERT_TRUE(SelectFolder(u"\\Docs\\Old"));
    Focus(Tree());
    EXPECT_EQ(PropertiesOf(Qt::Key_Return, Qt::AltModifier), u"Old");

    Focus(List());
    CListCtrl& list = List()->GetListCtrl();
    ASSERT_EQ(list.GetItemCount(), 1);
    // The third argument is the mask: only the selected and focused bits change.
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    PumpEvents();
    EXPECT_EQ(PropertiesOf(Qt::Key_Return, Qt::AltModifier), u"memo");  // extensions hidden
    // Enter alone still opens: nothing else changed.
    presenter.dialogs.clear();
    // The earlier calls left their dialogs on record, hence the clearing before this press.
    EXPECT_EQ(PropertiesOf(Qt::Key_Return, Qt::NoModifier), u"");
    EXPECT_TRUE(presenter.dialogs.empty());
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_NE(opened.urls[0].find("memo.txt"), std::string::npos);
}

TEST_F(DesktopKeysTest, InALabelEditorBackspaceDeletesACharacterAndAltUpStaysThere)
{
    ASSERT_TRUE(SelectFolder(u"\\Docs\\Old"));
    for (CWnd* pPane : {static_cast<CWnd*>(Tree()), static_cast<CWnd*>(List())}) {
        SCOPED_TRACE(pPane == Tree() ? "the tree's label" : "the list's label");
        List()->GetListCtrl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Focus(pPane);
        Key(Qt::Key_F2);
        QLineEdit* pEdit = Editor(pPane);
        ASSERT_NE(pEdit, nullptr);
        ASSERT_TRUE(Frame()->m_bLabelEditing);
        // end(false) puts the caret last and drops the selection. With text still selected,
        // Backspace would delete all of it instead of one character: "Old" must become "Ol", not
        // empty.
        pEdit->end(false);
        const QString before = pEdit->text();
        Key(Qt::Key_Backspace);
        EXPECT_EQ(pEdit->text(), before.left(before.size() - 1));
        Key(Qt::Key_Up, Qt::AltModifier);
        // The same pointer, not just some editor: an edit ended and begun again would not do.
        EXPECT_EQ(Editor(pPane), pEdit) << "the edit goes on";
        EXPECT_EQ(Current(), u"\\Docs\\Old");
        EXPECT_TRUE(presenter.dialogs.empty());
        // Escape drops the shortened text, so the folder keeps its name for the list's pass.
        Key(Qt::Key_Escape);
        EXPECT_FALSE(Frame()->m_bLabelEditing);
    }
    EXPECT_TRUE(device.Exists("Docs/Old/memo.txt"));
}

// Keys that the field has no use for stay in it: Alt+Up in the tree's field once moved the
// tree's caret, and the edit then renamed the folder above instead.
TEST_F(DesktopKeysTest, ArrowAndPageKeysInALabelEditorLeaveTheItemBeingRenamed)
{
    ASSERT_TRUE(SelectFolder(u"\\Docs\\Old"));
    for (CWnd* pPane : {static_cast<CWnd*>(Tree()), static_cast<CWnd*>(List())}) {
        SCOPED_TRACE(pPane == Tree() ? "the tree's label" : "the list's label");
        List()->GetListCtrl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Focus(pPane);
        Key(Qt::Key_F2);
        QLineEdit* pEdit = Editor(pPane);
        ASSERT_NE(pEdit, nullptr);
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Up, Qt::NoModifier},      {Qt::Key_Up, Qt::AltModifier},      {Qt::Key_Down, Qt::AltModifier},
            {Qt::Key_Up, Qt::ControlModifier}, {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_Home, Qt::ControlModifier},
        };
        for (const auto& [key, modifiers] : keys)
            Key(key, modifiers);
        ASSERT_EQ(Editor(pPane), pEdit);
        // The order of the panes matters: the first pass renames Old to Older, the second renames
        // memo.txt inside it, which gives Docs/Older/note.txt.
        pEdit->setText(pPane == Tree() ? QStringLiteral("Older") : QStringLiteral("note"));
        Key(Qt::Key_Return);
    }
    EXPECT_TRUE(device.IsFolder("Docs/Older"));
    EXPECT_TRUE(device.Exists("Docs/Older/note.txt"));
    // The parent must keep its name, which shows that the edit was applied to the item it began
    // on.
    EXPECT_TRUE(device.IsFolder("Docs"));
    EXPECT_EQ(Current(), u"\\Docs\\Older");
}

}  // namespace
