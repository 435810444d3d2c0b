/*
 * Checks that message boxes, help and modal dialogs go through the installed CPresenter.
 * PresenterTest installs a scripted presenter in SetUp, so AfxMessageBox, CWnd::MessageBox and a
 * failing OnHelp end as entries in m_boxes rather than as windows. PlatformPresenter and
 * PlatformRunModal put the platform's own presenter back with AfxSetPresenter(nullptr) and answer
 * the real box or dialog from a zero timer, which has to be queued before the call that blocks.
 * The presenter in force is global state, so PresenterTest resets it before its own m_presenter is
 * destroyed.
 */
#include "platform/afx/presenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>

#include <ostream>
#include <string>
#include <vector>

#include "platform/afx/dialog.h"
#include "platform/afx/help_window.h"
#include "platform/afx/resources.h"
#include "platform/afx/winapp.h"
#include "platform/afx/wnd.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

class CScriptedPresenter : public CPresenter {
public:
    // Owns copies of both strings, so a recorded box stays readable after the caller's pointers
    // are gone.
    struct Box {
        std::u16string text;
        std::u16string caption;
        UINT nType;
    };
    std::vector<Box> m_boxes;
    int m_nAnswer = IDOK;

    // Returns at once with m_nAnswer. Both pointers must be non-null, since std::u16string is
    // built from them.
    int ShowMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) override
    {
        m_boxes.push_back({lpszText, lpszCaption, nType});
        return m_nAnswer;
    }
    // Reports a cancelled dialog without running it, so no test that uses this presenter can block
    // in a modal loop.
    INT_PTR RunModal(CDialog&) override { return IDCANCEL; }
};

class PresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        m_pPrevious = AfxSetPresenter(&m_presenter);
    }
    void TearDown() override
    {
        // The global pointer must let go of m_presenter first, because the fixture's members are
        // destroyed after TearDown. The help window lives outside the fixture too and would stay
        // open into the next test.
        AfxSetPresenter(nullptr);
        AfxCloseHelpWindow();
        PumpAfxEvents();
    }

    // Supplies the caption of boxes that name none, and the help file that OnHelp opens.
    CWinApp m_app{u"Folvane", u"Folvane.htc"};
    CScriptedPresenter m_presenter;
    CPresenter* m_pPrevious = nullptr;
};

TEST_F(PresenterTest, MessageBoxesReachThePresenterWithTheApplicationsName)
{
    // IDNO differs from the default IDOK, so getting it back shows that the presenter's answer is
    // passed through.
    m_presenter.m_nAnswer = IDNO;
    EXPECT_EQ(AfxMessageBox(u"Delete it?", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
    CWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, 0, RECT{0, 0, 10, 10}, nullptr, 0));
    wnd.MessageBox(u"Plain");
    wnd.MessageBox(u"Own caption", u"Other", MB_OKCANCEL);

    ASSERT_EQ(m_presenter.m_boxes.size(), 3u);
    EXPECT_EQ(m_presenter.m_boxes[0].text, u"Delete it?");
    EXPECT_EQ(m_presenter.m_boxes[0].caption, u"Folvane");
    // MB_YESNO is 0x04 and MB_ICONEXCLAMATION 0x30, together 0x34 or 52: the flags arrive
    // unchanged.
    EXPECT_EQ(m_presenter.m_boxes[0].nType, 52u);
    EXPECT_EQ(m_presenter.m_boxes[1].caption, u"Folvane");
    EXPECT_EQ(m_presenter.m_boxes[2].caption, u"Other");

    // Null puts the platform's own presenter back.
    EXPECT_EQ(AfxSetPresenter(nullptr), &m_presenter);
    EXPECT_NE(&AfxGetPresenter(), &m_presenter);
    // Holds as long as the platform's presenter was in force when SetUp ran, which is why the
    // TearDown above resets to null.
    EXPECT_EQ(&AfxGetPresenter(), m_pPrevious);
}

TEST_F(PresenterTest, HelpShowsTheShippedFileOrSaysItIsMissing)
{
    m_app.OnHelp();
    QWidget* help = AfxHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Folvane Help"));
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isModal());
    // The cast is unchecked and relies on the help window being a QTextBrowser.
    EXPECT_FALSE(static_cast<QTextBrowser*>(help)->toPlainText().trimmed().isEmpty());
    EXPECT_TRUE(m_presenter.m_boxes.empty());

    // A second application with the same name but a file that does not exist. m_presenter is still
    // installed, so the complaint becomes its first recorded box.
    CWinApp missing(u"Folvane", u"Missing.htc");
    missing.OnHelp();
    ASSERT_EQ(m_presenter.m_boxes.size(), 1u);
    EXPECT_NE(m_presenter.m_boxes[0].text.find(u"Missing.htc"), std::u16string::npos);
    EXPECT_EQ(m_presenter.m_boxes[0].nType, MB_OK | MB_ICONHAND);
}

// Installed, the help file lies in the data folder beside the program's folder, and no copy
// of the sources is there to fall back on.
TEST_F(PresenterTest, HelpIsFoundWhereItIsInstalled)
{
    const QString dataPath = QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(FOLVANE_DATA_DIR_FROM_BIN)));
    ASSERT_TRUE(QDir().mkpath(dataPath));
    // The process id keeps test programs that run side by side from writing and removing the same
    // file.
    const QString name = QStringLiteral("Installed%1.htc").arg(QCoreApplication::applicationPid());
    QFile file(QDir(dataPath).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><p>Installed help</p></body></html>");
    file.close();

    const std::u16string helpName = name.toStdU16String();
    // helpName is declared first and so outlives the application that was given its c_str()
    // pointer.
    CWinApp installed(u"Folvane", helpName.c_str());
    installed.OnHelp();
    // Removed before the checks, so that a failing ASSERT leaves no file behind. The text must
    // therefore be loaded by the time OnHelp returns. rmpath takes away empty folders and stops at
    // one that still holds something.
    file.remove();
    QDir().rmpath(dataPath);

    EXPECT_TRUE(m_presenter.m_boxes.empty());
    QWidget* help = AfxHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(static_cast<QTextBrowser*>(help)->toPlainText().trimmed(), QStringLiteral("Installed help"));
}

// One row of the table: the flags passed in, what the QMessageBox must then show, the button to
// press and the value expected back. The button in press must be among buttons, as the test clicks
// it without a null check.
struct BoxCase {
    const char* name;
    UINT nType;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;
    int nExpected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BoxCase. It prints a failing row readably, and std::dec puts the stream back to decimal.
void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name << ": type 0x" << std::hex << c.nType << std::dec;
}

class PlatformPresenter : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override { EnsureAfxTestApp(); }
};

// The platform's own boxes need a click; a zero timer answers from inside their loop.
TEST_P(PlatformPresenter, ShowsTheTypesIconAndButtonsAndReturnsTheChoice)
{
    const BoxCase& c = GetParam();
    AfxSetPresenter(nullptr);
    // Filled in by the timer while the box is open and compared after it has closed.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString caption;
    QString text;
    QTimer::singleShot(0, [&]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        buttons = box->standardButtons();
        caption = box->windowTitle();
        text = box->text();
        // Comes last because the click ends the box's loop and lets ShowMessageBox return.
        box->button(c.press)->click();
    });
    // Blocks in the box's own event loop, where the queued timer fires. The locals captured by
    // reference are still alive then.
    EXPECT_EQ(AfxGetPresenter().ShowMessageBox(u"Some text", u"Folvane", c.nType), c.nExpected);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(caption, QStringLiteral("Folvane"));
    EXPECT_EQ(text, QStringLiteral("Some text"));
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Types, PlatformPresenter,
    ::testing::Values(
        BoxCase{"Error", MB_OK | MB_ICONHAND, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, IDOK},
        BoxCase{"DeleteYes", MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes, IDYES},
        BoxCase{"PlainNo", MB_YESNO, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, IDNO},
        BoxCase{"QuestionCancel", MB_OKCANCEL | MB_ICONQUESTION, QMessageBox::Question,
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, IDCANCEL},
        BoxCase{"Notice", MB_OK | MB_ICONASTERISK, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, IDOK}),
    [](const ::testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });

// The platform's presenter runs a real dialog and returns how it ended.
TEST(PlatformRunModal, ReturnsTheResultTheDialogEndedWith)
{
    EnsureAfxTestApp();
    AfxSetPresenter(nullptr);
    // The three tables point to one another, and static storage keeps them valid for as long as
    // they are installed. The count after each array must match its length, here 1.
    static const DialogControl controls[] = {
        {DialogControlKind::Static, IDC_STATIC, u"Text", 0, 0, 5, 5, 60, 10},
    };
    static const DialogTemplate dialogs[] = {
        {300, u"Probe", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_CAPTIONOKBTN, 120, 40, u"System", 8, controls, 1},
    };
    static const ResourceTable table = {nullptr, 0,       nullptr, 0,       nullptr, 0,      dialogs,
                                        1,       nullptr, 0,       nullptr, 0,       nullptr};
    const ResourceTable* pPrevious = AfxGetResources();
    AfxSetResources(&table);

    CDialog dialog(300);
    // The window's close button: a real close event on the dialog's window.
    QTimer::singleShot(0, []() { QApplication::activeModalWidget()->close(); });
    // The close event ends the loop with IDCANCEL, with no button involved.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Its own OK button.
    QTimer::singleShot(0, [&dialog]() { dialog.ClickDlgButton(IDOK); });
    // The same CDialog object runs a second time. Its template lists just a Static control, so the
    // OK clicked here comes from WS_EX_CAPTIONOKBTN and not from the control table.
    EXPECT_EQ(dialog.DoModal(), IDOK);

    // The resource table is global like the presenter, so the earlier one goes back for later
    // tests.
    AfxSetResources(pPrevious);
    PumpAfxEvents();
}

}  // namespace
