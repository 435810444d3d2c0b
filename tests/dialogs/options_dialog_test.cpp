// The Options dialog: the list pane's live display options, edited in place and applied
// to the list at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/MainFrame.h"
#include "dialogs/OptionsDlg.h"
#include "list/FolderView.h"
#include "res/resource.h"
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

}  // namespace
