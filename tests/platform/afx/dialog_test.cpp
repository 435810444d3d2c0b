// Dialogs from a template in dialog units, run through a scripted presenter that works
// the open dialog's controls as a person would.
#include "platform/afx/dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <string>

#include "platform/afx/icon_data.h"
#include "platform/afx/imagelist.h"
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

// Both the order and the flags matter here. WS_GROUP on IDC_ALL starts the radio group, so the
// exchanged index 0 is IDC_ALL and 1 is IDC_HIDDEN. The group box comes after the buttons it
// frames, so the test can tell whether it is kept behind them. kDialogs also points at entry 2,
// the IDC_EXT check box, for the plain dialog, so an entry added before it changes that dialog
// too.
const DialogControl kControls[] = {
    {DialogControlKind::AutoRadioButton, IDC_ALL, u"&Show all files", 0, WS_GROUP | WS_TABSTOP, 10, 12, 57, 10},
    {DialogControlKind::AutoRadioButton, IDC_HIDDEN, u"Hi&de Hidden, .DLL and .CPL files", 0, WS_TABSTOP, 10, 24, 120,
     10},
    {DialogControlKind::AutoCheckBox, IDC_EXT, u"Hide file &extensions", 0, WS_TABSTOP, 4, 47, 77, 10},
    {DialogControlKind::AutoCheckBox, IDC_ROM, u"Hide ROM files", 0, WS_TABSTOP, 4, 60, 63, 10},
    {DialogControlKind::GroupBox, IDC_STATIC, u"Hidden files:", 0, 0, 4, 2, 132, 37},
    {DialogControlKind::PushButton, IDC_PRESS, u"&Press", 0, WS_TABSTOP, 90, 58, 40, 14},
    {DialogControlKind::Static, IDC_NAME, u"&Name && more", 0, 0, 90, 44, 40, 8},
    {DialogControlKind::StaticNoPrefix, IDC_AMP, u"A & B", 0, 0, 90, 52, 40, 8},
};
// A properties sheet: texts the program fills, plain check boxes (one disabled) and an
// icon in a cell wider than high.
constexpr UINT IDD_PROPS = 147;
constexpr int IDC_P_NAME = 1040;
constexpr int IDC_P_EDIT = 1041;
constexpr int IDC_P_READONLY = 1042;
constexpr int IDC_P_ARCHIVE = 1043;
constexpr int IDC_P_PRESS = 1044;
constexpr int IDC_P_ICON = 1045;
// The disabled archive box stands between the read-only box and the push button on purpose: Tab
// from the first must land on the last. The name, the edit field and the icon start empty because
// ExchangeData fills them.
const DialogControl kPropsControls[] = {
    {DialogControlKind::Static, IDC_P_NAME, u"", 0, 0, 40, 4, 90, 8},
    {DialogControlKind::Edit, IDC_P_EDIT, u"", 0, WS_TABSTOP, 40, 14, 90, 12},
    {DialogControlKind::CheckBox, IDC_P_READONLY, u"&Read-only", 0, WS_TABSTOP, 4, 30, 60, 10},
    {DialogControlKind::CheckBox, IDC_P_ARCHIVE, u"&Archive", 0, WS_TABSTOP | WS_DISABLED, 4, 42, 60, 10},
    {DialogControlKind::PushButton, IDC_P_PRESS, u"&Press", 0, WS_TABSTOP, 70, 40, 40, 14},
    {DialogControlKind::Icon, IDC_P_ICON, u"", 0, 0, 4, 4, 32, 16},
};

// Two images of 4 x 4: red with a green corner, then blue.
constexpr UINT IDB_TWO = 310;
// The first string says 8 wide, 4 high, 3 colours, 1 character a pixel. Cut at a width of 4,
// columns 0 to 3 are image 0 and 4 to 7 image 1. The single "g" lets a test tell the top left
// pixel from the rest of the image.
const char* const kTwoXpm[] = {
    "8 4 3 1", "r c #FF0000", "g c #00FF00", "b c #0000FF", "grrrbbbb", "rrrrbbbb", "rrrrbbbb", "rrrrbbbb",
};
const BitmapResource kBitmaps[] = {{IDB_TWO, kTwoXpm}};

// WS_EX_CAPTIONOKBTN decides whether a dialog gets an OK button of its own, as no template lists
// one among its controls. The plain dialog leaves it out and borrows a single control from
// kControls.
const DialogTemplate kDialogs[] = {
    {IDD_TEST, u"Options", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_CAPTIONOKBTN, 140, 76, u"System",
     8, kControls, static_cast<int>(std::size(kControls))},
    {IDD_PLAIN, u"Plain", WS_POPUP | WS_CAPTION, 0, 100, 40, u"System", 8, kControls + 2, 1},
    {IDD_PROPS, u"Properties", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_CAPTIONOKBTN, 140, 60, u"System", 8,
     kPropsControls, static_cast<int>(std::size(kPropsControls))},
};
// The fields go by position, each array followed by its count. The 3 and the 1 are the lengths of
// kDialogs and kBitmaps and have to be raised by hand when those arrays grow.
const ResourceTable kResources = {nullptr, 0, nullptr, 0, nullptr, 0, kDialogs, 3, kBitmaps, 1, nullptr, 0, nullptr};

// Takes the place of a modal loop: RunModal calls the script once, with the dialog open, and
// returns as soon as the script does. No event loop waits for a person, so a script that forgets
// to end the dialog cannot hang the test.
class ScriptedPresenter : public CPresenter {
public:
    // Stays set between runs until a test replaces it. Scripts that capture locals by reference
    // must run while those locals are alive, which holds as DoModal is called in the same scope.
    std::function<void(CDialog&)> script;
    // Counts the runs, so that a test can show that a dialog never got as far as the presenter.
    int nRuns = 0;

    // Answers every message box with OK at once, without showing anything.
    int ShowMessageBox(LPCWSTR, LPCWSTR, UINT) override { return IDOK; }
    INT_PTR RunModal(CDialog& dialog) override
    {
        ++nRuns;
        if (script)
            script(dialog);
        // The result is whatever the script left in the dialog; a script that closes nothing gives
        // IDCANCEL, as the plain dialog's test expects.
        return dialog.GetModalResult();
    }
};

class COptionsLikeDlg : public CDialog {
public:
    COptionsLikeDlg() : CDialog(IDD_TEST) {}
    int m_bHideExtensions = 0;
    int m_bHideROM = 0;
    // Index of the checked radio button in its group, not a control ID; -1 means none.
    int m_nHidden = -1;
    int m_nPressed = 0;

    void OnPress() { ++m_nPressed; }

protected:
    // One function serves both directions: members to controls when the dialog opens or on
    // UpdateData(FALSE), controls to members on OK. DDX_Radio is given the first button alone and
    // counts on from it.
    void ExchangeData(CDataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_EXT, m_bHideExtensions);
        DDX_Check(pDX, IDC_ROM, m_bHideROM);
        DDX_Radio(pDX, IDC_ALL, m_nHidden);
    }
    DECLARE_MESSAGE_MAP()
};

// Only the push button needs an entry. The check boxes and radio buttons are of the auto kinds,
// change their own state and are read by ExchangeData.
BEGIN_MESSAGE_MAP(COptionsLikeDlg, CDialog)
    ON_BN_CLICKED(IDC_PRESS, OnPress)
END_MESSAGE_MAP()

class CPropsLikeDlg : public CDialog {
public:
    CPropsLikeDlg() : CDialog(IDD_PROPS) {}
    CString m_strName;
    CString m_strEdit;
    int m_bReadOnly = 0;
    int m_bArchive = 0;
    // Borrowed: the test that sets it also destroys the icon, after DoModal has returned.
    HICON m_hIcon = nullptr;
    int m_nReadOnlyClicks = 0;
    int m_nArchiveClicks = 0;

    // Counts the click and leaves the box as it is, so any change of its check mark would have to
    // come from the control itself.
    void OnReadOnly() { ++m_nReadOnlyClicks; }
    void OnArchive() { ++m_nArchiveClicks; }

protected:
    void ExchangeData(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_P_NAME, m_strName);
        DDX_Text(pDX, IDC_P_EDIT, m_strEdit);
        DDX_Check(pDX, IDC_P_READONLY, m_bReadOnly);
        DDX_Check(pDX, IDC_P_ARCHIVE, m_bArchive);
        // Sent whichever way the exchange runs, so on OK the control gets the same icon again. The
        // template must hold IDC_P_ICON, since the result of GetDlgItem is used unchecked.
        GetDlgItem(IDC_P_ICON)->SendMessage(STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_hIcon));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPropsLikeDlg, CDialog)
    ON_BN_CLICKED(IDC_P_READONLY, OnReadOnly)
    ON_BN_CLICKED(IDC_P_ARCHIVE, OnArchive)
END_MESSAGE_MAP()

QWidget* Item(CDialog& dialog, int nID)
{
    // Gives the Qt widget behind a control, so tests can look at it with qobject_cast, which
    // yields null when the widget is of another class.
    return WindowBridge::Widget(dialog.GetDlgItem(nID));
}

// Makes a string of the pointer so that EXPECT_EQ compares the characters; two LPCWSTR would be
// compared by address. psz must not be null.
std::u16string Str(LPCWSTR psz)
{
    return psz;
}

// Shows the dialog as the desktop would, active, so that focus and Tab work.
void ShowActive(CDialog& dialog)
{
    auto* pDialog = static_cast<QWidget*>(dialog.GetWidget());
    pDialog->show();
    // Activation is a request to the window system, so the wait that follows gives it up to two
    // seconds. Its outcome is dropped on purpose: the focus checks in the tests are what fail if
    // the window never became active.
    pDialog->activateWindow();
    (void)QTest::qWaitForWindowActive(pDialog, 2000);
}

// The box around the pixels of a grab of the dialog that are (nearly) rgb, inside area.
QRect PixelsOf(CDialog& dialog, QRgb rgb, const QRect& area)
{
    // The grab is read in device pixels while area is in the dialog's coordinates; the two agree
    // at a device pixel ratio of 1.
    const QImage shot = static_cast<QWidget*>(dialog.GetWidget())->grab().toImage();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // QRect's right() and bottom() are the last column and row inside, hence the <= in both
        // loops.
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            // Each channel may be off by up to 39, which leaves room for scaling and blending at
            // the edges. For pure blue, (30, 30, 220) counts, while a blue of 215 is 40 away and
            // does not.
            if (std::abs(qRed(p) - qRed(rgb)) < 40 && std::abs(qGreen(p) - qGreen(rgb)) < 40 &&
                std::abs(qBlue(p) - qBlue(rgb)) < 40)
                box |= QRect(x, y, 1, 1);
        }
    }
    // Stays a null rectangle when no pixel matched, which is what the isEmpty() checks rely on.
    return box;
}

// The resource table and the presenter are global, so SetUp swaps in the test's own and TearDown
// puts back the ones it found. The dialog members are constructed before SetUp, when kResources is
// not yet installed, so their constructors cannot count on finding a template.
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
        // Both globals are put back before the events are pumped, so whatever is still queued runs
        // here and not in the middle of the next test.
        AfxSetPresenter(m_pPreviousPresenter);
        AfxSetResources(m_pPreviousResources);
        PumpAfxEvents();
    }

    ScriptedPresenter m_presenter;
    COptionsLikeDlg m_dlg;
    const ResourceTable* m_pPreviousResources = nullptr;
    CPresenter* m_pPreviousPresenter = nullptr;
};

// The first three go into the members before opening, the next four are the button states expected
// while the dialog is open, and the last is the radio index expected after OK.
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
        {7, 0, -1, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, -1},   // any nonzero checks
        {0, 0, 5, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, -1},  // no such button
    };
    // The same dialog object is opened again for each case, so this also shows that nothing of one
    // run stays behind in the next.
    for (const OpenCase& c : cases) {
        m_dlg.m_bHideExtensions = c.nHideExtensions;
        m_dlg.m_bHideROM = c.nHideROM;
        m_dlg.m_nHidden = c.nHidden;
        UINT states[4] = {};
        // The states are copied out while the dialog is open and compared after DoModal, where a
        // failed check can name its case.
        m_presenter.script = [&](CDialog& dialog) {
            int i = 0;
            // The order of this list fixes the meaning of states: 0 is IDC_EXT, 1 IDC_ROM, 2
            // IDC_ALL, 3 IDC_HIDDEN.
            for (int nID : {IDC_EXT, IDC_ROM, IDC_ALL, IDC_HIDDEN})
                states[i++] = dialog.IsDlgButtonChecked(nID);
            dialog.ClickDlgButton(IDOK);
        };
        EXPECT_EQ(m_dlg.DoModal(), IDOK);
        EXPECT_EQ(states[0], c.nExt) << c.nHideExtensions;
        EXPECT_EQ(states[1], c.nRom) << c.nHideROM;
        EXPECT_EQ(states[2], c.nAll) << c.nHidden;
        EXPECT_EQ(states[3], c.nHiddenButton) << c.nHidden;
        // An index of 5 checks no button, so reading the group back finds none and the member
        // becomes -1, not 5.
        EXPECT_EQ(m_dlg.m_nHidden, c.nHiddenAfterOk) << c.nHidden;
        // The button knows just checked or unchecked, so a 7 that went in comes back as 1.
        EXPECT_EQ(m_dlg.m_bHideExtensions, c.nHideExtensions != 0 ? 1 : 0);
    }
}

TEST_F(DialogTest, ItsOwnOkButtonExchangesBackAndEndsWithOk)
{
    // From 1, 1, 1 the script clicks the extensions box (to 0) and the first radio button (index
    // 0). The ROM box is left alone and must come back as 1, so an exchange that clears or flips
    // everything would show.
    m_dlg.m_bHideExtensions = 1;
    m_dlg.m_bHideROM = 1;
    m_dlg.m_nHidden = 1;
    m_presenter.script = [](CDialog& dialog) {
        dialog.ClickDlgButton(IDC_EXT);
        dialog.ClickDlgButton(IDC_ALL);
        auto* pOk = qobject_cast<QPushButton*>(Item(dialog, IDOK));
        // A failing ASSERT leaves only the lambda; DoModal still returns, and the checks after it
        // run as well.
        ASSERT_NE(pOk, nullptr);
        EXPECT_EQ(pOk->text(), QStringLiteral("OK"));
        EXPECT_TRUE(pOk->isDefault());
        // Below everything the template holds, inside the dialog.
        auto* pDialog = static_cast<QWidget*>(dialog.GetWidget());
        for (int nID : {IDC_ALL, IDC_HIDDEN, IDC_EXT, IDC_ROM, IDC_PRESS})
            EXPECT_GE(pOk->geometry().top(), Item(dialog, nID)->geometry().bottom()) << nID;
        EXPECT_TRUE(pDialog->rect().contains(pOk->geometry()));
        // Clicks the Qt button itself and not ClickDlgButton, so the way from the button's own
        // signal to the end of the dialog is covered.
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
            // QDialog rejects on a close event only while it is visible, so it has to be shown
            // first.
            pDialog->show();
            pDialog->close();
        },
        [](QWidget* pDialog) {
            // QDialog acts on the press of Escape, so no release is sent.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(pDialog, &escape);
        },
    };
    for (const auto& close : closers) {
        // Set anew for each closer. The three clicks in the script would turn 1, 0, 1 into 0, 1,
        // 0, so every member would show an exchange that should not have happened.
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
        // Qt will not uncheck the checked button of an exclusive group by setChecked(false) alone,
        // which makes going from 0 to -1 the hard case; going on to 1 shows that the group still
        // works afterwards.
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
        // The template's font is "System" at 8 points; only the size is checked, as the family
        // depends on what the machine has.
        EXPECT_EQ(pDialog->font().pointSize(), 8);

        // Prefix processing: "&x" is x, "&&" one '&'; without it the text stands.
        EXPECT_EQ(qobject_cast<QLabel*>(Item(dialog, IDC_NAME))->text(), QStringLiteral("Name & more"));
        EXPECT_EQ(qobject_cast<QLabel*>(Item(dialog, IDC_AMP))->text(), QStringLiteral("A & B"));
        // A QCheckBox reads "&" as a mnemonic itself, so its text keeps the mark. A QLabel without
        // a buddy would draw it, which is why the label above has it taken out.
        EXPECT_EQ(qobject_cast<QCheckBox*>(Item(dialog, IDC_EXT))->text(), QStringLiteral("Hide file &extensions"));
        ASSERT_NE(qobject_cast<QRadioButton*>(Item(dialog, IDC_HIDDEN)), nullptr);

        // The group box frames the radio buttons from behind, as their sibling.
        auto* pBox = pDialog->findChild<QGroupBox*>();
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(Item(dialog, IDC_ALL)->parentWidget(), pDialog);
        EXPECT_TRUE(pBox->geometry().contains(Item(dialog, IDC_HIDDEN)->geometry()));
        // childAt gives the topmost child at a point, so a group box lying over the radio button
        // would be returned in its place and would also catch its clicks.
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
    // Ends nothing by itself, so the IDCANCEL below is the result of a dialog that nobody decided.
    m_presenter.script = [&](CDialog& dialog) { bHasOk = dialog.GetDlgItem(IDOK) != nullptr; };
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
    EXPECT_FALSE(bHasOk);

    CDialog missing(999);
    // Taken after the plain dialog has run; an unchanged count next to the -1 shows that the
    // presenter was never asked.
    const int nRuns = m_presenter.nRuns;
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_EQ(m_presenter.nRuns, nRuns);
}

}  // namespace

class PropertiesDialogTest : public DialogTest {
protected:
    CPropsLikeDlg m_props;
};

TEST_F(PropertiesDialogTest, TextsGoToTheControlsAsTheyStandAndComeBack)
{
    struct Case {
        LPCWSTR pszName, pszEdit, pszTyped;
    };
    // Ampersands check that texts set by the program get no prefix processing either way, the
    // empty row that nothing is made up, and the last row that characters beyond ASCII survive
    // both directions.
    const Case cases[] = {
        {u"Tom & Jerry.txt", u"R&D", u"new && name"},
        {u"", u"", u""},
        {u"\u00C4rger &", u"x", u"\u00E9t\u00E9"},
    };
    for (const Case& c : cases) {
        m_props.m_strName = c.pszName;
        m_props.m_strEdit = c.pszEdit;
        m_presenter.script = [&](CDialog& dialog) {
            EXPECT_EQ(qobject_cast<QLabel*>(Item(dialog, IDC_P_NAME))->text(), QString::fromUtf16(c.pszName));
            auto* pEdit = qobject_cast<QLineEdit*>(Item(dialog, IDC_P_EDIT));
            ASSERT_NE(pEdit, nullptr);
            EXPECT_EQ(pEdit->text(), QString::fromUtf16(c.pszEdit));
            // With everything selected, insert() replaces the old text, so the member must come
            // back as pszTyped alone.
            pEdit->selectAll();
            pEdit->insert(QString::fromUtf16(c.pszTyped));
            dialog.ClickDlgButton(IDOK);
        };
        EXPECT_EQ(m_props.DoModal(), IDOK);
        // DDX_Text reads the static control back too, so a mark lost in either direction would
        // change the name here.
        EXPECT_EQ(Str(m_props.m_strName), Str(c.pszName));
        EXPECT_EQ(Str(m_props.m_strEdit), Str(c.pszTyped));
    }
}

// Unlike the auto kind, a plain check box leaves its state to the program, whereas a QCheckBox
// toggles itself on a click. Each way of clicking must therefore send the command and still end
// with the old state.
TEST_F(PropertiesDialogTest, PlainCheckBoxSendsItsCommandAndKeepsTheStateTheProgramSet)
{
    m_props.m_bReadOnly = 1;
    m_presenter.script = [this](CDialog& dialog) {
        ShowActive(dialog);
        QWidget* pBox = Item(dialog, IDC_P_READONLY);
        ASSERT_NE(qobject_cast<QCheckBox*>(pBox), nullptr);
        dialog.ClickDlgButton(IDC_P_READONLY);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_P_READONLY), BST_CHECKED);
        QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, pBox->rect().center());
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_P_READONLY), BST_CHECKED);
        // Setting the state from the program sends no command: the call, the mouse and the Space
        // key make three clicks, and this line adds none.
        dialog.CheckDlgButton(IDC_P_READONLY, BST_UNCHECKED);
        pBox->setFocus();
        QTest::keyClick(pBox, Qt::Key_Space);
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_P_READONLY), BST_UNCHECKED);
        EXPECT_EQ(m_props.m_nReadOnlyClicks, 3);
        dialog.ClickDlgButton(IDOK);
    };
    EXPECT_EQ(m_props.DoModal(), IDOK);
    // OnReadOnly never writes the member; the 0 is the unchecked box read back on OK.
    EXPECT_EQ(m_props.m_bReadOnly, 0);
}

TEST_F(PropertiesDialogTest, DisabledControlIsGreyedTakesNoClickAndTabPassesIt)
{
    m_props.m_bArchive = 1;
    m_presenter.script = [this](CDialog& dialog) {
        ShowActive(dialog);
        QWidget* pArchive = Item(dialog, IDC_P_ARCHIVE);
        EXPECT_FALSE(pArchive->isEnabled());
        EXPECT_TRUE(Item(dialog, IDC_P_READONLY)->isEnabled());
        // The program still sets its state.
        EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_P_ARCHIVE), BST_CHECKED);
        QTest::mouseClick(pArchive, Qt::LeftButton, Qt::NoModifier, pArchive->rect().center());
        // The call is tried as well as the mouse, since it does not pass through Qt's own refusal
        // of mouse events on a disabled widget.
        dialog.ClickDlgButton(IDC_P_ARCHIVE);
        EXPECT_EQ(m_props.m_nArchiveClicks, 0);

        QWidget* pReadOnly = Item(dialog, IDC_P_READONLY);
        pReadOnly->setFocus(Qt::OtherFocusReason);
        // Holds only in an active window, because focusWidget() is null without one; ShowActive
        // has to come first.
        ASSERT_EQ(QApplication::focusWidget(), pReadOnly);
        QTest::keyClick(pReadOnly, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Item(dialog, IDC_P_PRESS));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), pReadOnly);
        dialog.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(m_props.DoModal(), IDCANCEL);
}

TEST_F(PropertiesDialogTest, IconOfAnImageListIsANewCopyOfThatImage)
{
    auto pList = std::make_unique<CImageList>();
    // A width of 4 cuts the 8 pixel strip into images 0 and 1, so -1 and 2 below are the nearest
    // indexes outside. CLR_NONE names no colour to make transparent.
    ASSERT_TRUE(pList->Create(IDB_TWO, 4, 0, CLR_NONE));
    HICON hFirst = ImageList_GetIcon(pList->GetSafeHandle(), 0, ILD_NORMAL);
    HICON hSecond = ImageList_GetIcon(pList->GetSafeHandle(), 1, ILD_NORMAL);
    ASSERT_NE(hFirst, nullptr);
    ASSERT_NE(hSecond, nullptr);
    EXPECT_NE(hFirst, hSecond);
    for (int i : {-1, 2})
        EXPECT_EQ(ImageList_GetIcon(pList->GetSafeHandle(), i, ILD_NORMAL), nullptr) << i;
    EXPECT_EQ(ImageList_GetIcon(nullptr, 0, ILD_NORMAL), nullptr);

    // The icons outlive their list.
    pList.reset();
    // Read after the list is gone, so an icon that merely pointed into the list would fail here.
    const QImage first = hFirst->image.toImage();
    const QImage second = hSecond->image.toImage();
    EXPECT_EQ(first.size(), QSize(4, 4));
    EXPECT_EQ(first.pixel(0, 0), qRgb(0, 0xFF, 0));
    EXPECT_EQ(first.pixel(3, 3), qRgb(0xFF, 0, 0));
    // Pixel (0, 0) of the second icon is column 4 of the strip, the first blue one.
    EXPECT_EQ(second.pixel(0, 0), qRgb(0, 0, 0xFF));
    // Every icon handed out belongs to the caller and needs a DestroyIcon of its own; null is
    // refused.
    EXPECT_TRUE(DestroyIcon(hFirst));
    EXPECT_TRUE(DestroyIcon(hSecond));
    EXPECT_FALSE(DestroyIcon(nullptr));
}

TEST_F(PropertiesDialogTest, IconControlShowsTheIconItIsGivenFittedToItsCell)
{
    CImageList list;
    ASSERT_TRUE(list.Create(IDB_TWO, 4, 0, CLR_NONE));
    HICON hBlue = ImageList_GetIcon(list.GetSafeHandle(), 1, ILD_NORMAL);
    HICON hRed = ImageList_GetIcon(list.GetSafeHandle(), 0, ILD_NORMAL);
    ASSERT_NE(hBlue, nullptr);
    ASSERT_NE(hRed, nullptr);
    // Image 1 is used first, so a control that always drew image 0 would show red and fail.
    m_props.m_hIcon = hBlue;
    m_presenter.script = [&](CDialog& dialog) {
        ShowActive(dialog);
        CWnd* pIcon = dialog.GetDlgItem(IDC_P_ICON);
        ASSERT_NE(pIcon, nullptr);
        const QRect cell = Item(dialog, IDC_P_ICON)->geometry();
        // Fitting can be told from stretching only when the cell is not square, so this guards the
        // checks that follow.
        ASSERT_GT(cell.width(), cell.height());
        // A square in the middle of the cell, as high as the cell.
        const QRect blue = PixelsOf(dialog, qRgb(0, 0, 0xFF), cell);
        EXPECT_EQ(blue.height(), cell.height());
        EXPECT_EQ(blue.width(), blue.height());
        // One pixel is allowed because the space left over may be odd: 7 pixels can only be split
        // as 3 and 4.
        EXPECT_LE(std::abs(blue.center().x() - cell.center().x()), 1);

        // Each call hands back the icon before it; the icon is the caller's still.
        EXPECT_EQ(pIcon->SendMessage(STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hRed)),
                  reinterpret_cast<LRESULT>(hBlue));
        EXPECT_TRUE(PixelsOf(dialog, qRgb(0, 0, 0xFF), cell).isEmpty());
        EXPECT_FALSE(PixelsOf(dialog, qRgb(0xFF, 0, 0), cell).isEmpty());
        EXPECT_EQ(pIcon->SendMessage(STM_SETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(hRed));
        EXPECT_TRUE(PixelsOf(dialog, qRgb(0xFF, 0, 0), cell).isEmpty());
        EXPECT_EQ(pIcon->SendMessage(STM_SETIMAGE, IMAGE_ICON, 0), 0);
        // Another kind of image is not taken.
        EXPECT_EQ(pIcon->SendMessage(STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(hRed)), 0);
        EXPECT_TRUE(PixelsOf(dialog, qRgb(0xFF, 0, 0), cell).isEmpty());
        dialog.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(m_props.DoModal(), IDCANCEL);
    // The control only borrowed the icons, so both are still the test's to destroy once the dialog
    // has closed.
    EXPECT_TRUE(DestroyIcon(hBlue));
    EXPECT_TRUE(DestroyIcon(hRed));
}
