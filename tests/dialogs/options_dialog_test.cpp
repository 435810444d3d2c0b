// The Options dialog: the list pane's live display options, edited in place and applied
// to the list at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/MainFrame.h"
#include "dialogs/OptionsDlg.h"
#include "list/FolderView.h"
#include "res/resource.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

using Names = std::vector<std::u16string>;

class OptionsTest : public AppFixture {
protected:
    // With the default options only Letter.txt is listed, as "Letter"; once ShowEverything is
    // applied all four names appear whole. A change to these files changes the label lists that
    // the tests expect.
    void BuildDevice(TempDevice& d) override { d.File(".hidden").File("lib.dll").File("panel.CPL").File("Letter.txt"); }

    // The labels are sorted by code unit, so the tests do not depend on the list's own order: '.'
    // comes before 'L', and capitals before small letters, which puts "Letter.txt" ahead of
    // "lib.dll".
    Names Labels()
    {
        Names labels;
        const CListCtrl& list = List()->GetListCtrl();
        WCHAR szText[MAX_PATH];
        for (int i = 0; i < list.GetItemCount(); ++i) {
            // Emptied for each row, so that a call that writes nothing gives an empty label and
            // not the text of the row before.
            szText[0] = 0;
            list.GetItemText(i, 0, szText, MAX_PATH);
            labels.push_back(szText);
        }
        std::sort(labels.begin(), labels.end());
        return labels;
    }

    struct Controls {
        UINT showAll, hideHidden, hideExtensions, hideROM;
    };
    static Controls Read(CDialog& dialog)
    {
        // The values fill Controls by position, so their order must stay that of its fields.
        return {dialog.IsDlgButtonChecked(IDC_SHOW_ALL), dialog.IsDlgButtonChecked(IDC_HIDE_HIDDEN),
                dialog.IsDlgButtonChecked(IDC_HIDE_EXTENSIONS), dialog.IsDlgButtonChecked(IDC_HIDE_ROM)};
    }
    // IDC_HIDE_HIDDEN is left alone on purpose: the OK test expects that checking IDC_SHOW_ALL
    // clears it.
    static void ShowEverything(CDialog& dialog)
    {
        dialog.CheckDlgButton(IDC_SHOW_ALL, BST_CHECKED);
        dialog.CheckDlgButton(IDC_HIDE_EXTENSIONS, BST_UNCHECKED);
        dialog.CheckDlgButton(IDC_HIDE_ROM, BST_UNCHECKED);
    }
};

TEST_F(OptionsTest, TheLoadedDefaultsShowInTheControls)
{
    // Starts as all zeros, which is BST_UNCHECKED, so the three BST_CHECKED expectations fail if
    // the script never runs.
    Controls seen{};
    presenter.OnDialog(IDD_OPTIONS, [&](CDialog& dialog) {
        seen = Read(dialog);
        return IDCANCEL;
    });
    EXPECT_TRUE(Command(ID_VIEW_OPTIONS));
    EXPECT_EQ(presenter.dialogs, std::vector<UINT>{IDD_OPTIONS});
    EXPECT_EQ(seen.showAll, BST_UNCHECKED);
    EXPECT_EQ(seen.hideHidden, BST_CHECKED);
    EXPECT_EQ(seen.hideExtensions, BST_CHECKED);
    EXPECT_EQ(seen.hideROM, BST_CHECKED);
}

TEST_F(OptionsTest, OkAppliesTheOptionsToTheListAtOnce)
{
    EXPECT_EQ(Labels(), (Names{u"Letter"}));
    Controls seen{};
    presenter.OnDialog(IDD_OPTIONS, [&](CDialog& dialog) {
        ShowEverything(dialog);
        // Read after the clicks but before the answer, so it holds the state that OK is about to
        // apply.
        seen = Read(dialog);
        return IDOK;
    });
    // From the tree pane as well: only the list handles the command.
    Focus(Tree());
    EXPECT_TRUE(Command(ID_VIEW_OPTIONS));
    EXPECT_EQ(seen.hideHidden, BST_UNCHECKED) << "the radio buttons are one group";
    // 0 shows hidden files and 1 hides them.
    EXPECT_EQ(List()->m_dlgOptions.m_nHidden, 0);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideExtensions, 0);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideROM, 0);
    EXPECT_EQ(Labels(), (Names{u".hidden", u"Letter.txt", u"lib.dll", u"panel.CPL"}));

    // Kept by a normal close, and back at the next start.
    Close();
    // The profile is read only after Close, which is when the options are expected there.
    EXPECT_EQ(profile.Read("FolderView", "Hidden"), 0);
    EXPECT_EQ(profile.Read("FolderView", "HideExtensions"), 0);
    EXPECT_EQ(profile.Read("FolderView", "HideROM"), 0);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Labels(), (Names{u".hidden", u"Letter.txt", u"lib.dll", u"panel.CPL"}));
}

TEST_F(OptionsTest, TheCloseButtonKeepsTheOptionsButTheListIsListedAgain)
{
    presenter.OnDialog(IDD_OPTIONS, [&](CDialog& dialog) {
        ShowEverything(dialog);
        return IDCANCEL;
    });
    device.File("Memo.txt");  // made behind the program's back: only a refill shows it
    EXPECT_TRUE(Command(ID_VIEW_OPTIONS));
    EXPECT_EQ(List()->m_dlgOptions.m_nHidden, 1);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideExtensions, 1);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideROM, 1);
    // "Memo" proves the refill, and the missing extensions and files prove that the old options
    // still rule it.
    EXPECT_EQ(Labels(), (Names{u"Letter", u"Memo"}));

    // The next opening shows the options in force, not what was clicked before.
    Controls seen{};
    presenter.OnDialog(IDD_OPTIONS, [&](CDialog& dialog) {
        seen = Read(dialog);
        return IDCANCEL;
    });
    EXPECT_TRUE(Command(ID_VIEW_OPTIONS));
    EXPECT_EQ(seen.hideHidden, BST_CHECKED);
    EXPECT_EQ(seen.hideExtensions, BST_CHECKED);
}

// Ctrl+H switches between the dialog's two buttons, from either pane, as the dialog would:
// what the dialog shows next, what the list shows and what is kept agree.
TEST_F(OptionsTest, CtrlHSwitchesHiddenFilesAsTheDialogDoes)
{
    const Names kAll = {u".hidden", u"Letter.txt", u"lib.dll", u"panel.CPL"};
    const Names kSome = {u"Letter.txt"};
    auto shown = [&] {
        EXPECT_TRUE(WaitForList());
        Names names = RecordNames(List());
        std::sort(names.begin(), names.end());
        return names;
    };
    auto dialogShowsAll = [&] {
        Controls seen{};
        presenter.OnDialog(IDD_OPTIONS, [&](CDialog& dialog) {
            seen = Read(dialog);
            return IDCANCEL;
        });
        EXPECT_TRUE(Command(ID_VIEW_OPTIONS));
        EXPECT_NE(seen.showAll, seen.hideHidden);
        return seen.showAll == BST_CHECKED;
    };
    CListCtrl& list = List()->GetListCtrl();
    for (CWnd* pPane : {static_cast<CWnd*>(List()), static_cast<CWnd*>(Tree())}) {
        SCOPED_TRACE(pPane == Tree() ? "in the tree" : "in the list");
        // The row the person selected stays selected through the switch (the dialog's
        // listing anew does not keep it).
        ASSERT_EQ(list.GetItemCount(), 1);
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Focus(pPane);
        Key(Qt::Key_H, Qt::ControlModifier);
        EXPECT_EQ(List()->m_dlgOptions.m_nHidden, 0);
        EXPECT_EQ(shown(), kAll);
        const int nLetter = list.GetNextItem(-1, LVNI_SELECTED);
        ASSERT_GE(nLetter, 0);
        EXPECT_EQ(std::u16string(List()->GetItemRecord(nLetter)->szName), u"Letter.txt");
        EXPECT_EQ(list.GetSelectedCount(), 1u);
        EXPECT_TRUE(dialogShowsAll());

        Focus(pPane);
        Key(Qt::Key_H, Qt::ControlModifier);
        EXPECT_EQ(List()->m_dlgOptions.m_nHidden, 1);
        EXPECT_EQ(shown(), kSome);
        EXPECT_FALSE(dialogShowsAll());
    }
    // The other options stay as they are.
    EXPECT_EQ(List()->m_dlgOptions.m_bHideExtensions, 1);
    EXPECT_EQ(List()->m_dlgOptions.m_bHideROM, 1);

    // Kept as the dialog's choice is, by a normal close.
    Key(Qt::Key_H, Qt::ControlModifier);
    Close();
    EXPECT_EQ(profile.Read("FolderView", "Hidden"), 0);
    ASSERT_TRUE(Start());
    EXPECT_EQ(shown(), kAll);
    Key(Qt::Key_H, Qt::ControlModifier);
    Close();
    EXPECT_EQ(profile.Read("FolderView", "Hidden"), 1);
}

class StoredHiddenTest : public OptionsTest {
protected:
    void BuildProfile(TempProfile& p) override { p.Write("FolderView", "Hidden", 7); }
};

// Any stored value but 0 hides, so Ctrl+H from one shows everything.
TEST_F(StoredHiddenTest, CtrlHFromAnyHidingValueShowsAll)
{
    Focus(List());
    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(List()->m_dlgOptions.m_nHidden, 0);
    ASSERT_TRUE(WaitForList());
    EXPECT_EQ(List()->GetListCtrl().GetItemCount(), 4);
}

}  // namespace
