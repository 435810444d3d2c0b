// Dialogs from a template in dialog units, run through a scripted presenter that works
// the open dialog's controls as a person would.
#include "platform/afx/dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "platform/afx/presenter.h"
#include "platform/afx/resources.h"
#include "platform/afx/window_bridge.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

constexpr UINT IDD_TEST = 145;
constexpr UINT IDD_PLAIN = 146;
constexpr int IDC_ALL = 1010;
constexpr int IDC_HIDDEN = 1011;
constexpr int IDC_EXT = 1012;
constexpr int IDC_ROM = 1013;
constexpr int IDC_PRESS = 1021;
constexpr int IDC_NAME = 1030;
constexpr int IDC_AMP = 1031;

const DialogControl kControls[] = {
    {DialogControlKind::AutoRadioButton, IDC_ALL, u"&Show all files", 0, WS_GROUP | WS_TABSTOP, 10, 12, 57, 10},
    {DialogControlKind::AutoRadioButton, IDC_HIDDEN, u"Hi&de Hidden, .DLL and .CPL files", 0, WS_TABSTOP, 10, 24, 120, 10},
    {DialogControlKind::AutoCheckBox, IDC_EXT, u"Hide file &extensions", 0, WS_TABSTOP, 4, 47, 77, 10},
    {DialogControlKind::AutoCheckBox, IDC_ROM, u"Hide ROM files", 0, WS_TABSTOP, 4, 60, 63, 10},
    {DialogControlKind::GroupBox, IDC_STATIC, u"Hidden files:", 0, 0, 4, 2, 132, 37},
    {DialogControlKind::PushButton, IDC_PRESS, u"&Press", 0, WS_TABSTOP, 90, 58, 40, 14},
    {DialogControlKind::Static, IDC_NAME, u"&Name && more", 0, 0, 90, 44, 40, 8},
    {DialogControlKind::StaticNoPrefix, IDC_AMP, u"A & B", 0, 0, 90, 52, 40, 8},
};
const DialogTemplate kDialogs[] = {
    {IDD_TEST, u"Options", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_CAPTIONOKBTN, 140, 76, u"System", 8,
     kControls, static_cast<int>(std::size(kControls))},
    {IDD_PLAIN, u"Plain", WS_POPUP | WS_CAPTION, 0, 100, 40, u"System", 8, kControls + 2, 1},
};
const ResourceTable kResources = {nullptr, 0, nullptr, 0, nullptr, 0, kDialogs, 2, nullptr, 0, nullptr, 0};

class ScriptedPresenter : public CPresenter {
public:
    std::function<void(CDialog&)> script;
    int nRuns = 0;

    int ShowMessageBox(LPCWSTR, LPCWSTR, UINT) override { return IDOK; }
    INT_PTR RunModal(CDialog& dialog) override
    {
        ++nRuns;
        if (script)
            script(dialog);
        return dialog.GetModalResult();
    }
};

class COptionsLikeDlg : public CDialog {
public:
    COptionsLikeDlg() : CDialog(IDD_TEST) {}
    int m_bHideExtensions = 0;
    int m_bHideROM = 0;
    int m_nHidden = -1;
    int m_nPressed = 0;

    void OnPress() { ++m_nPressed; }

protected:
    void ExchangeData(CDataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_EXT, m_bHideExtensions);
        DDX_Check(pDX, IDC_ROM, m_bHideROM);
        DDX_Radio(pDX, IDC_ALL, m_nHidden);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COptionsLikeDlg, CDialog)
    ON_BN_CLICKED(IDC_PRESS, OnPress)
END_MESSAGE_MAP()

QWidget* Item(CDialog& dialog, int nID)
{
    return WindowBridge::Widget(dialog.GetDlgItem(nID));
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        m_pPreviousResources = AfxGetResources();
        AfxSetResources(&kResources);
        m_pPreviousPresenter = AfxSetPresenter(&m_presenter);
    }
    void TearDown() override
    {
        AfxSetPresenter(m_pPreviousPresenter);
        AfxSetResources(m_pPreviousResources);
        PumpAfxEvents();
    }

    ScriptedPresenter m_presenter;
    COptionsLikeDlg m_dlg;
    const ResourceTable* m_pPreviousResources = nullptr;
    CPresenter* m_pPreviousPresenter = nullptr;
};

struct OpenCase {
    int nHideExtensions, nHideROM, nHidden;
    UINT nExt, nRom, nAll, nHiddenButton;
    int nHiddenAfterOk;
};

TEST_F(DialogTest, OpensWithTheMembersInItsControls)
{
    const OpenCase cases[] = {
        {1, 1, 1, BST_CHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED, 1},
        {0, 1, 0, BST_UNCHECKED, BST_CHECKED, BST_CHECKED, BST_UNCHECKED, 0},
        {7, 0, -1, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, -1},  // any nonzero checks
        {0, 0, 5, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, -1},  // no such button
    };
    for (const OpenCase& c : cases) {
        m_dlg.m_bHideExtensions = c.nHideExtensions;
        m_dlg.m_bHideROM = c.nHideROM;
        m_dlg.m_nHidden = c.nHidden;
        UINT states[4] = {};
        m_presenter.script = [&](CDialog& dialog) {
            int i = 0;
            for (int nID : {IDC_EXT, IDC_ROM, IDC_ALL, IDC_HIDDEN})
                states[i++] = dialog.IsDlgButtonChecked(nID);
            dialog.ClickDlgButton(IDOK);
        };
        EXPECT_EQ(m_dlg.DoModal(), IDOK);
        EXPECT_EQ(states[0], c.nExt) << c.nHideExtensions;
        EXPECT_EQ(states[1], c.nRom) << c.nHideROM;
        EXPECT_EQ(states[2], c.nAll) << c.nHidden;
        EXPECT_EQ(states[3], c.nHiddenButton) << c.nHidden;
        EXPECT_EQ(m_dlg.m_nHidden, c.nHiddenAfterOk) << c.nHidden;
        EXPECT_EQ(m_dlg.m_bHideExtensions, c.nHideExtensions != 0 ? 1 : 0);
    }
}

TEST_F(DialogTest, ItsOwnOkButtonExchangesBackAndEndsWithOk)
{
    m_dlg.m_bHideExtensions = 1;
    m_dlg.m_bHideROM = 1;
    m_dlg.m_nHidden = 1;
    m_presenter.script = [](CDialog& dialog) {
        dialog.ClickDlgButton(IDC_EXT);
        dialog.ClickDlgButton(IDC_ALL);
        auto* pOk = qobject_cast<QPushButton*>(Item(dialog, IDOK));
        ASSERT_NE(pOk, nullptr);
        EXPECT_EQ(pOk->text(), QStringLiteral("OK"));
        EXPECT_TRUE(pOk->isDefault());
        // Below everything the template holds, inside the dialog.
        auto* pDialog = static_cast<QWidget*>(dialog.GetWidget());
        for (int nID : {IDC_ALL, IDC_HIDDEN, IDC_EXT, IDC_ROM, IDC_PRESS})
            EXPECT_GE(pOk->geometry().top(), Item(dialog, nID)->geometry().bottom()) << nID;
        EXPECT_TRUE(pDialog->rect().contains(pOk->geometry()));
        pOk->click();
    };
    EXPECT_EQ(m_dlg.DoModal(), IDOK);
    EXPECT_EQ(m_dlg.m_bHideExtensions, 0);
    EXPECT_EQ(m_dlg.m_bHideROM, 1);
    EXPECT_EQ(m_dlg.m_nHidden, 0);
    EXPECT_FALSE(m_dlg.IsOpen());
}

TEST_F(DialogTest, CloseButtonAndEscapeLeaveTheMembersAlone)
{
    const std::function<void(QWidget*)> closers[] = {
        [](QWidget* pDialog) {
            pDialog->show();
            pDialog->close();
        },
        [](QWidget* pDialog) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(pDialog, &escape);
        },
    };
    for (const auto& close : closers) {
        m_dlg.m_bHideExtensions = 1;
        m_dlg.m_bHideROM = 0;
        m_dlg.m_nHidden = 1;
        m_presenter.script = [&](CDialog& dialog) {
            dialog.ClickDlgButton(IDC_EXT);
            dialog.ClickDlgButton(IDC_ROM);
            dialog.ClickDlgButton(IDC_ALL);
            close(static_cast<QWidget*>(dialog.GetWidget()));
        };
        EXPECT_EQ(m_dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(m_dlg.m_bHideExtensions, 1);
        EXPECT_EQ(m_dlg.m_bHideROM, 0);
        EXPECT_EQ(m_dlg.m_nHidden, 1);
    }
}

TEST_F(DialogTest, RadioIndexMinusOneUnchecksTheWholeGroup)
{
    m_dlg.m_nHidden = 0;
    m_presenter.script = [this](CDialog& dialog) {
        ASSERT_EQ(dialog.IsDlgButtonChecked(IDC_ALL), BST_CHECKED);
        m_dlg.m_nHidden = -1;
        dialog.UpdateData(FALSE);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_ALL), BST_UNCHECKED);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_HIDDEN), BST_UNCHECKED);
        m_dlg.m_nHidden = 1;
        dialog.UpdateData(FALSE);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_ALL), BST_UNCHECKED);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_HIDDEN), BST_CHECKED);
        // The group is exclusive to the user.
        dialog.ClickDlgButton(IDC_ALL);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_HIDDEN), BST_UNCHECKED);
        dialog.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(m_dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, BuiltAsTheTemplateSays)
{
    m_presenter.script = [](CDialog& dialog) {
        auto* pDialog = static_cast<QDialog*>(dialog.GetWidget());
        EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Options"));
        EXPECT_TRUE(pDialog->isWindow());
        EXPECT_EQ(pDialog->parentWidget(), nullptr);  // no owner
        EXPECT_EQ(pDialog->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(pDialog->font().pointSize(), 8);

        // Prefix processing: "&x" is x, "&&" one '&'; without it the text stands.
        EXPECT_EQ(qobject_cast<QLabel*>(Item(dialog, IDC_NAME))->text(), QStringLiteral("Name & more"));
        EXPECT_EQ(qobject_cast<QLabel*>(Item(dialog, IDC_AMP))->text(), QStringLiteral("A & B"));
        EXPECT_EQ(qobject_cast<QCheckBox*>(Item(dialog, IDC_EXT))->text(), QStringLiteral("Hide file &extensions"));
        ASSERT_NE(qobject_cast<QRadioButton*>(Item(dialog, IDC_HIDDEN)), nullptr);

        // The group box frames the radio buttons from behind, as their sibling.
        auto* pBox = pDialog->findChild<QGroupBox*>();
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(Item(dialog, IDC_ALL)->parentWidget(), pDialog);
        EXPECT_TRUE(pBox->geometry().contains(Item(dialog, IDC_HIDDEN)->geometry()));
        EXPECT_EQ(pDialog->childAt(Item(dialog, IDC_ALL)->geometry().center()), Item(dialog, IDC_ALL));

        // A push button reaches the map and the dialog stays open.
        dialog.ClickDlgButton(IDC_PRESS);
        EXPECT_TRUE(dialog.IsOpen());
        dialog.EndDialog(IDCANCEL);
    };
    m_dlg.DoModal();
    EXPECT_EQ(m_dlg.m_nPressed, 1);
}

TEST_F(DialogTest, OnlyCaptionOkTemplatesGetAnOkButtonAndAMissingTemplateRunsNothing)
{
    CDialog plain(IDD_PLAIN);
    bool bHasOk = true;
    m_presenter.script = [&](CDialog& dialog) { bHasOk = dialog.GetDlgItem(IDOK) != nullptr; };
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
    EXPECT_FALSE(bHasOk);

    CDialog missing(999);
    const int nRuns = m_presenter.nRuns;
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_EQ(m_presenter.nRuns, nRuns);
}

}  // namespace
