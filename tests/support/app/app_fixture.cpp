/*
 * Runs the program's real main window inside the test process, with a profile folder of its own
 * and a presenter that answers boxes, dialogs and popup menus from queues and scripts. SetUp
 * installs the presenter and lets the test prepare device and profile before it calls Start, so
 * the frame comes up on prepared data. Helpers that act on the window, such as Command, Key and
 * SelectFolder, finish with PumpEvents, so that a test sees the effects at once. The waits share
 * RunEventsUntil, which runs events up to a time bound. Close undoes Start and clears both frame
 * pointers, so that Start can run again within one test.
 */
#include "tests/support/app/app_fixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "app/BrowserApp.h"
#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "platform/afx/app_main.h"
#include "platform/afx/dialog.h"
#include "platform/afx/framewnd.h"
#include "platform/afx/progress_window.h"
#include "platform/shell/shell_internal.h"
#include "platform/win32/file_operation.h"
#include "platform/win32/text.h"
#include "platform/win32/work_queue.h"
#include "tree/BrowserView.h"

// ---- The application ------------------------------------------------------------------------

void EnsureTestApplication()
{
    if (QCoreApplication::instance())
        return;
    // Qt picks its platform while QApplication is constructed, so the variable has to be set
    // before that.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char arg0[] = "folvane-tests";
    static char* argv[] = {arg0, nullptr};
    // Kept for the whole program: windows and image lists may outlive any one test.
    new QApplication(argc, argv);
    AfxInstallKeyFilter();
    AfxInstallAppMessageBox();
    AfxInstallProgressWindow();
}

// Runs events until done() holds; false when the bound passed first.
static bool RunEventsUntil(const std::function<bool()>& done, int nBoundMs)
{
    QDeadlineTimer deadline(nBoundMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // bound of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Wakes the wait now and then, so that the bound is kept when nothing comes.
        QTimer wake;
        wake.setSingleShot(true);
        // With 10000 ms left the wait is cut at 50, with 20 left at 20, and with 0 left at 1.
        wake.start(std::clamp(static_cast<int>(deadline.remainingTime()), 1, 50));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void PumpEvents()
{
    // A plain processEvents leaves deferred deletes waiting, so they are sent by hand; the second
    // pass runs what those deletions posted in turn.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // What a person waits for after a click or a key: the list's fill that it started
    // brings in its rows (unless the test holds the workers, and with them the fill), or its
    // folder shows as not responding.
    const auto* pFrame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    // Before Start and after Close there is no main window, the cast gives null and the wait for
    // the list is skipped.
    CFolderView* pList = pFrame ? pFrame->m_pFolderView : nullptr;
    if (pList && pList->IsFilling() && !AreWorkItemsHeld())
        RunEventsUntil([pList] { return !pList->IsFilling() || pList->IsNotResponding(); }, 10000);
}

std::u16string Wide(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

std::string Narrow(const std::u16string& text)
{
    return QString::fromStdU16String(text).toStdString();
}

// ---- The profile ----------------------------------------------------------------------------

TempProfile::TempProfile()
{
    // A TMPDIR that is set but empty counts as unset.
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/folvane-profile-XXXXXX";
    // mkdtemp replaces the X's in place, so templ holds the real folder name afterwards.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp " + templ);
    m_dir = templ;
    // Both ways Qt finds the user's settings, before anything opens them.
    setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    const QString dir = QString::fromStdString(m_dir);
    // These paths hold for the whole process: with two profiles alive, the one constructed last
    // decides where settings go.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
}

TempProfile::~TempProfile()
{
    RemoveHostTree(m_dir);
}

std::string TempProfile::FilePath() const
{
    return m_dir + "/Tenmoor/Folvane.conf";
}

void TempProfile::Write(const std::string& section, const std::string& key, int value)
{
    Write(section, key, std::to_string(value));
}

void TempProfile::Write(const std::string& section, const std::string& key, const std::string& text)
{
    QSettings settings(QString::fromStdString(FilePath()), QSettings::IniFormat);
    settings.setValue(QString::fromStdString(section + "/" + key), QString::fromStdString(text));
    // Brings the value to disk before returning, since ReadAll reads the file and not Qt's memory.
    settings.sync();
}

void TempProfile::Remove(const std::string& section, const std::string& key)
{
    QSettings settings(QString::fromStdString(FilePath()), QSettings::IniFormat);
    settings.remove(QString::fromStdString(section + "/" + key));
    settings.sync();
}

std::map<std::string, std::string> TempProfile::ReadAll() const
{
    // The file as it lies on disk, so that a value the program kept only in memory does
    // not count as written.
    std::map<std::string, std::string> values;
    // A file that does not exist yet gives an empty map, not an error.
    std::ifstream in(FilePath());
    std::string line;
    std::string section = "General";
    auto trim = [](std::string s) {
        const auto first = s.find_first_not_of(" \t\r");
        const auto last = s.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    };
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // Only the first '=' splits, so "x=a=b" gives the key x and the value "a=b".
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string value = trim(line.substr(eq + 1));
        // Takes off the outer quotes only: under [Main], the line Path="a;b" becomes "Main/Path"
        // with the text a;b. Escapes inside stay as they are written in the file.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // A key that occurs twice keeps its last value.
        values[section + "/" + trim(line.substr(0, eq))] = value;
    }
    return values;
}

std::optional<std::string> TempProfile::ReadText(const std::string& section, const std::string& key) const
{
    const auto values = ReadAll();
    const auto it = values.find(section + "/" + key);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

std::optional<int> TempProfile::Read(const std::string& section, const std::string& key) const
{
    const auto text = ReadText(section, key);
    if (!text)
        return std::nullopt;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    // The whole text must be a number in int's range: "12" gives 12 and "-3" gives -3, while
    // "12x", an empty text and "99999999999" give none.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// ---- The presenter --------------------------------------------------------------------------

int ScriptedPresenter::ShowMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType)
{
    boxes.push_back({lpszText ? lpszText : u"", lpszCaption ? lpszCaption : u"", nType});
    if (!answers.empty()) {
        const int nAnswer = answers.front();
        answers.pop_front();
        return nAnswer;
    }
    // The low four bits hold the kind of buttons, so an icon flag does not matter: MB_YESNO with a
    // question icon is 0x24, and masked it is 4, MB_YESNO again. Yes/No/Cancel is another kind and
    // gets IDOK.
    return (nType & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

int ScriptedPresenter::ShowOperationMessage(const OperationMessage& message, LPCWSTR lpszCaption)
{
    const int nAnswer = ShowMessageBox(message.pszText, lpszCaption, message.nType);
    // ShowMessageBox has just appended this box's record, so the last one is the one to complete.
    boxes.back().reason = message.pszReason ? message.pszReason : u"";
    boxes.back().bOffersStop = message.bOfferStop != FALSE;
    boxes.back().details = message.pszDetails ? message.pszDetails : u"";
    return nAnswer;
}

INT_PTR ScriptedPresenter::RunModal(CDialog& dialog)
{
    dialogs.push_back(dialog.GetTemplateID());
    const auto it = scripts.find(dialog.GetTemplateID());
    const INT_PTR nResult = it != scripts.end() ? it->second(dialog) : IDCANCEL;
    // Any result but IDOK closes the dialog through OnCancel, yet the caller still gets the
    // script's own value.
    if (nResult == IDOK)
        dialog.OnOK();
    else
        dialog.OnCancel();
    return nResult;
}

std::vector<UINT> PopupMenuRecord::Commands() const
{
    std::vector<UINT> ids;
    for (const Item& item : items) {
        if (item.nID != 0)
            ids.push_back(item.nID);
    }
    return ids;
}

UINT ScriptedPresenter::TrackPopupMenu(CMenu& menu, UINT /*nFlags*/, POINT ptScreen)
{
    PopupMenuRecord record{ptScreen, {}};
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const UINT nID = menu.GetMenuItemID(i);
        WCHAR szText[MAX_PATH];
        menu.GetMenuStringW(static_cast<UINT>(i), szText, MAX_PATH, MF_BYPOSITION);
        // Separators have id 0 and count as disabled, so an answer of 0 can never match one below.
        const bool bEnabled = nID != 0 && (menu.GetMenuState(nID, MF_BYCOMMAND) & MF_GRAYED) == 0;
        record.items.push_back({nID, szText, bEnabled});
    }
    popups.push_back(record);
    if (popupAnswers.empty())
        return 0;
    const UINT nAnswer = popupAnswers.front();
    // The answer is used up even when it cannot be chosen. With 101 enabled and 102 greyed, the
    // answers 102, 101 make this popup return 0 and leave 101 for the next one.
    popupAnswers.pop_front();
    for (const auto& item : record.items) {
        if (item.nID == nAnswer && item.bEnabled)
            return nAnswer;
    }
    return 0;
}

// ---- The desktop ----------------------------------------------------------------------------

// In the shell's place of the desktop, so that the desktop's own associations play no part.
OpenedUrls::OpenedUrls()
{
    // The opener holds a pointer to this object, which is why the class cannot be copied and the
    // destructor takes the opener out again.
    shell::SetUrlOpenerForTest([this](const QUrl& url) {
        if (bNoProgram)
            return false;
        urls.push_back(url.toString().toStdString());
        return true;
    });
}

OpenedUrls::~OpenedUrls()
{
    shell::SetUrlOpenerForTest(nullptr);
}

// ---- The application fixture ----------------------------------------------------------------

AppFixture::AppFixture()
{
    // The members are constructed before this body runs, so the settings already point at the
    // temporary profile when the QApplication is made.
    EnsureTestApplication();
}

AppFixture::~AppFixture()
{
    // After TearDown this finds no frame and does nothing. Otherwise it closes the frame while the
    // device, profile and presenter it works with still exist.
    Close();
    AfxSetPresenter(nullptr);
}

void AppFixture::SetUp()
{
    m_pPreviousPresenter = AfxSetPresenter(&presenter);
    BuildDevice(device);
    BuildProfile(profile);
    ASSERT_TRUE(Start()) << "the main frame did not start";
}

void AppFixture::TearDown()
{
    // Closed first, so that a box raised while closing still reaches the scripted presenter.
    Close();
    AfxSetPresenter(nullptr);
}

bool AppFixture::Start()
{
    if (m_pFrame)
        return true;
    if (!theApp.StartUp())
        return false;
    // Kept before the checks below, so that Close can still delete a frame that came up without
    // its window or a pane.
    m_pFrame = static_cast<CMainFrame*>(theApp.m_pMainWnd);
    if (!m_pFrame || !m_pFrame->GetSafeHwnd() || !m_pFrame->m_pBrowserView || !m_pFrame->m_pFolderView)
        return false;
    // Focus and keys need an active window, as on a desktop.
    QWidget* widget = static_cast<QWidget*>(m_pFrame->GetWidget());
    widget->activateWindow();
    (void)QTest::qWaitForWindowActive(widget, 2000);
    PumpEvents();
    // A tree load that outlasts WaitFor's bound makes the start fail.
    return !waitForLoadAtStart || WaitForTreeLoad();
}

bool AppFixture::WaitFor(const std::function<bool()>& done, int nBoundMs)
{
    return RunEventsUntil(done, nBoundMs);
}

bool AppFixture::WaitForTreeLoad()
{
    // The tree is looked up anew on each pass, and having none counts as loaded.
    return WaitFor([this] { return !Tree() || !Tree()->IsLoading(); });
}

bool AppFixture::WaitForList()
{
    // A test that holds the workers holds the fill too, and decides itself when it ends.
    if (AreWorkItemsHeld())
        return true;
    return WaitFor([this] { return !List() || !List()->IsFilling(); });
}

bool AppFixture::FillList(const char16_t* pszFolder)
{
    if (!List())
        return false;
    List()->FillList(pszFolder);
    return WaitForList();
}

void AppFixture::Close()
{
    if (!m_pFrame)
        return;
    // The window may be gone already if the test closed it itself; the frame object is still
    // deleted below.
    if (m_pFrame->GetSafeHwnd())
        m_pFrame->SendMessage(WM_CLOSE);
    PumpEvents();
    // The program would end here; the frame object outlives its window, so it goes now.
    delete m_pFrame;
    m_pFrame = nullptr;
    // Cleared before the last pump, because PumpEvents reaches the list through this pointer and
    // would touch the deleted frame.
    theApp.m_pMainWnd = nullptr;
    PumpEvents();
}

bool AppFixture::IsOpen() const
{
    // Differs from Frame() being non-null: a window that closed by itself leaves the frame object
    // until Close.
    return m_pFrame && m_pFrame->GetSafeHwnd();
}

CMainFrame* AppFixture::Frame() const
{
    return m_pFrame;
}

CBrowserView* AppFixture::Tree() const
{
    return m_pFrame ? m_pFrame->m_pBrowserView : nullptr;
}

CFolderView* AppFixture::List() const
{
    return m_pFrame ? m_pFrame->m_pFolderView : nullptr;
}

BOOL AppFixture::Command(UINT nID)
{
    if (!m_pFrame)
        return FALSE;
    const BOOL bHandled = m_pFrame->RouteCommand(nID, CN_COMMAND, nullptr, nullptr);
    PumpEvents();
    return bHandled;
}

void AppFixture::Focus(CWnd* pWnd)
{
    if (!pWnd)
        return;
    // Another window (a help window, a box) may have taken the activation away.
    if (m_pFrame) {
        QWidget* frame = static_cast<QWidget*>(m_pFrame->GetWidget());
        if (frame && !frame->isActiveWindow()) {
            frame->activateWindow();
            (void)QTest::qWaitForWindowActive(frame, 2000);
        }
    }
    // Comes after the activation, since Key looks for the application's focus widget, and Qt has
    // one only in an active window.
    pWnd->SetFocus();
    PumpEvents();
}

void AppFixture::Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    // With no focus widget the key goes to the frame; with no frame either, nothing is sent.
    if (!target && m_pFrame)
        target = static_cast<QWidget*>(m_pFrame->GetWidget());
    if (!target)
        return;
    QTest::keyClick(target, key, modifiers);
    PumpEvents();
}

HTREEITEM AppFixture::TreeItem(const std::u16string& path) const
{
    CBrowserView* pTree = Tree();
    if (!pTree)
        return nullptr;
    const CTreeCtrl& tree = pTree->GetTreeCtrl();
    HTREEITEM hItem = tree.GetRootItem();
    std::size_t start = 1;  // after the leading "\"
    // For "\A\B" the first pass takes name "A" (start 1, end 2) and the second "B" (start 3, end
    // 4); start is then 5 and the loop ends. For "\" it never runs and the root is returned. A
    // part without a match sets hItem to null, which ends the search.
    while (hItem && start < path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos)
            end = path.size();
        const std::u16string name = path.substr(start, end - start);
        HTREEITEM hFound = nullptr;
        WCHAR szLabel[MAX_PATH];
        for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild && !hFound; hChild = tree.GetNextSiblingItem(hChild)) {
            // Labels must match exactly, case included; among equal ones the first sibling wins.
            // Nothing is expanded, so only items already in the tree are found.
            if (tree.GetItemText(hChild, szLabel, MAX_PATH) && name == szLabel)
                hFound = hChild;
        }
        hItem = hFound;
        start = end + 1;
    }
    return hItem;
}

std::vector<std::u16string> AppFixture::ChildLabels(HTREEITEM hItem) const
{
    std::vector<std::u16string> labels;
    CBrowserView* pTree = Tree();
    if (!pTree || !hItem)
        return labels;
    const CTreeCtrl& tree = pTree->GetTreeCtrl();
    WCHAR szLabel[MAX_PATH];
    for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild; hChild = tree.GetNextSiblingItem(hChild))
        labels.push_back(tree.GetItemText(hChild, szLabel, MAX_PATH) ? szLabel : u"?");
    return labels;
}

bool AppFixture::SelectFolder(const std::u16string& path)
{
    HTREEITEM hItem = TreeItem(path);
    // TreeItem also returns null when there is no tree, so Tree() can be used below without a
    // check.
    if (!hItem)
        return false;
    Tree()->GetTreeCtrl().Select(hItem, TVGN_CARET);
    PumpEvents();
    return true;
}
