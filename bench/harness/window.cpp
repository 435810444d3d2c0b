/*
 * Runs the program's real main window inside a benchmark process, with no display, and drives it
 * until its panes hold the rows to be measured. StartedFrame sets the environment before it builds
 * the QApplication, then Start opens the device root and brings up the frame, whose tree and list
 * the other functions use. Waiting goes through WaitFor, which keeps delivering events on the
 * calling thread until a condition holds or a bound runs out. AnsweringPresenter takes the place
 * of the current presenter for its lifetime, so that message boxes are answered at once and kept
 * for a later report.
 */
#include "bench/harness/window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/BrowserApp.h"
#include "app/MainFrame.h"
#include "bench/harness/harness.h"
#include "list/FolderView.h"
#include "platform/afx/app_main.h"
#include "platform/afx/progress_window.h"
#include "tree/BrowserView.h"

namespace bench {

namespace {

// A writable array, because argv holds plain char pointers.
char g_szProgram[] = "folvane";

QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform says on every window that it cannot do what only a window manager
// would; the rest of Qt's messages go on as before.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    // Null until the install call has returned, and a message may arrive before that.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Runs before the QApplication is made, from the first member's initializer.
int PrepareApplication()
{
    UseOffscreenPlatform();
    return 1;
}

}  // namespace

void UseOffscreenPlatform()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Installed once only: a second install would hand back QuietOffscreen itself as the previous
    // handler, and it would then call itself without end.
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(QuietOffscreen);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = "/tmp/runtime-" + std::to_string(::getuid());
        // A folder left by an earlier run counts as success; on any other error the variable stays
        // unset.
        if (::mkdir(runtime.c_str(), 0700) == 0 || errno == EEXIST)
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
}

StartedFrame::StartedFrame() : m_argc(PrepareApplication()), m_argv{g_szProgram, nullptr}, m_app(m_argc, m_argv)
{
    QApplication::setApplicationName(QStringLiteral("Folvane"));
    QApplication::setOrganizationName(QStringLiteral("Tenmoor"));
    QApplication::setQuitOnLastWindowClosed(false);
    AfxInstallKeyFilter();
    AfxInstallAppMessageBox();
    AfxInstallProgressWindow();
}

// Tree() and List() are null without a main frame, so checking them here lets later calls use the
// panes once this has returned true.
bool StartedFrame::Start(const std::string& root)
{
    PlatformOptions options;
    options.root = root;
    std::string error;
    if (!AfxOpenDeviceRoot(options, error)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
        return false;
    }
    if (!theApp.StartUp() || !Tree() || !List()) {
        std::fprintf(stderr, "%s: the main window did not start\n", ProgramName());
        return false;
    }
    return true;
}

// Call only after Start has succeeded, since the condition dereferences Tree(). The two rounds of
// events at the end deliver what was queued while loading finished, and what that work queued in
// turn.
bool StartedFrame::WaitUntilWhole(int nBoundMs)
{
    if (!WaitFor([this] { return !Tree()->IsLoading(); }, nBoundMs)) {
        std::fprintf(stderr, "%s: the tree was still loading after %d s\n", ProgramName(), nBoundMs / 1000);
        return false;
    }
    QApplication::processEvents();
    QApplication::processEvents();
    return true;
}

CMainFrame* StartedFrame::Frame() const
{
    return static_cast<CMainFrame*>(theApp.m_pMainWnd);
}

CBrowserView* StartedFrame::Tree() const
{
    return Frame() ? Frame()->m_pBrowserView : nullptr;
}

CFolderView* StartedFrame::List() const
{
    return Frame() ? Frame()->m_pFolderView : nullptr;
}

// The previous presenter is read before this one is installed. It must outlive this object, which
// forwards dialogs and menus to it and puts it back at the end.
AnsweringPresenter::AnsweringPresenter() : m_pPrevious(&AfxGetPresenter())
{
    AfxSetPresenter(this);
}

AnsweringPresenter::~AnsweringPresenter()
{
    AfxSetPresenter(m_pPrevious);
}

int AnsweringPresenter::ShowMessageBox(LPCWSTR lpszText, LPCWSTR, UINT nType)
{
    // The low four bits hold the button set, so icon flags do not matter: MB_YESNO with
    // MB_ICONQUESTION is 0x24, which masks to 4, MB_YESNO.
    Box box{{}, (nType & 0x0F) == MB_YESNO};
    // Null text gives an empty string, and each UTF-16 unit beyond ASCII becomes one '?'.
    for (LPCWSTR p = lpszText; p && *p; ++p)
        box.text += *p < 0x80 ? static_cast<char>(*p) : '?';
    boxes.push_back(box);
    return box.bQuestion ? IDYES : IDOK;
}

INT_PTR AnsweringPresenter::RunModal(CDialog& dialog)
{
    return m_pPrevious->RunModal(dialog);
}

UINT AnsweringPresenter::TrackPopupMenu(CMenu& menu, UINT nFlags, POINT ptScreen)
{
    return m_pPrevious->TrackPopupMenu(menu, nFlags, ptScreen);
}

void AnsweringPresenter::PrintReports() const
{
    for (const Box& box : boxes) {
        if (!box.bQuestion)
            std::fprintf(stderr, "%s: the window said: %s\n", ProgramName(), box.text.c_str());
    }
}

bool ShowFolder(StartedFrame& frame, const std::u16string& path)
{
    CTreeCtrl& tree = frame.Tree()->GetTreeCtrl();
    HTREEITEM hItem = FindTreeItem(tree, path);
    if (!hItem) {
        std::fprintf(stderr, "%s: the tree has no item for %s\n", ProgramName(),
                     QString::fromStdU16String(path).toUtf8().constData());
        return false;
    }
    // Selecting the caret item is what makes the frame show the folder, as a click in the tree
    // would.
    tree.Select(hItem, TVGN_CARET);
    QApplication::processEvents();
    // The list fills beside the UI thread: its rows are all there once the fill has ended.
    CFolderView* pList = frame.List();
    if (pList && !WaitFor([pList] { return !pList->IsFilling(); }, 60000)) {
        std::fprintf(stderr, "%s: the list did not fill\n", ProgramName());
        return false;
    }
    QApplication::processEvents();
    return true;
}

// An empty name selects every row. Rows that do not match are deselected, so no earlier selection
// survives; the result is the number selected, 0 when nothing matched.
int SelectRows(CFolderView* pList, const std::u16string& name)
{
    CListCtrl& list = pList->GetListCtrl();
    int nSelected = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const ListItemData* pRecord = pList->GetItemRecord(i);
        const bool bSelect = name.empty() || (pRecord && name == pRecord->szName);
        list.SetItemState(i, bSelect ? LVIS_SELECTED : 0, LVIS_SELECTED);
        nSelected += bSelect ? 1 : 0;
    }
    return nSelected;
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// bound of 0.
bool WaitFor(const std::function<bool()>& done, int nBoundMs)
{
    QDeadlineTimer deadline(nBoundMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Wakes the wait now and then, so that the bound is kept when nothing comes.
        QTimer wake;
        wake.setSingleShot(true);
        // With 60000 ms left the timer is set to 50, with 20 left to 20, and with 0 left to 1.
        wake.start(std::clamp(static_cast<int>(deadline.remainingTime()), 1, 50));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::u16string Wide(const char* pszText)
{
    std::u16string text;
    // Each byte becomes one unit, without decoding UTF-8. Going through unsigned char keeps 0xE9
    // as U+00E9; a signed char would be extended to 0xFFE9.
    for (const char* p = pszText; *p; ++p)
        text += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return text;
}

// Walks down one label at a time from the root item, whose own label is not compared. For "\a\b",
// start goes 1, 3, 5: "a" is sought under the root, then "b" under it. The path "\" gives the root
// itself, and a label that is not found ends the walk with null. Only items already in the tree
// can match.
HTREEITEM FindTreeItem(const CTreeCtrl& tree, const std::u16string& path)
{
    HTREEITEM hItem = tree.GetRootItem();
    std::size_t start = 1;  // after the leading "\"
    WCHAR szLabel[MAX_PATH];
    while (hItem && start < path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos)
            end = path.size();
        const std::u16string name = path.substr(start, end - start);
        HTREEITEM hFound = nullptr;
        for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild && !hFound; hChild = tree.GetNextSiblingItem(hChild)) {
            if (tree.GetItemText(hChild, szLabel, MAX_PATH) && name == szLabel)
                hFound = hChild;
        }
        hItem = hFound;
        start = end + 1;
    }
    return hItem;
}

// Returns the first row whose name matches exactly, case included, or -1.
int FindListRow(CFolderView* pList, const std::u16string& name)
{
    const int nRows = pList->GetListCtrl().GetItemCount();
    for (int i = 0; i < nRows; ++i) {
        const ListItemData* pRecord = pList->GetItemRecord(i);
        if (pRecord && name == pRecord->szName)
            return i;
    }
    return -1;
}

}  // namespace bench
