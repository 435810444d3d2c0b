// For the benchmarks' children that start the system's windows: the offscreen platform,
// the real frame started as the program starts it, waiting on the event loop with a bound,
// and finding what the panes show. Apart from the harness, which stands on POSIX alone.
//
//   bench::StartedFrame frame;
//   if (!frame.Start(root)) return 4;
//   bench::WaitFor([&] { return !frame.Tree()->IsLoading(); }, 60000);
#pragma once

#include <QApplication>

#include <functional>
#include <string>
#include <vector>

#include "platform/afx/dialog.h"
#include "platform/afx/framewnd.h"
#include "platform/afx/presenter.h"
#include "platform/afx/treectrl.h"

class CMainFrame;
class CBrowserView;
class CFolderView;

namespace bench {

// The offscreen platform, and a runtime folder where Qt would take one anyway, without its
// warning on every run, nor the platform's about what only a window manager can do. Before
// the QApplication.
void UseOffscreenPlatform();

// The QApplication and the main frame as the program's main routine makes them (its names,
// the frame's key filter, the framework's boxes, theApp.StartUp), on a device root of the
// caller's choosing and the offscreen platform; the profile is wherever XDG_CONFIG_HOME
// says. The event loop is the caller's: it runs events through WaitFor.
class StartedFrame {
public:
    StartedFrame();
    StartedFrame(const StartedFrame&) = delete;
    StartedFrame& operator=(const StartedFrame&) = delete;

    // False, with a message, when the root cannot be opened or the frame did not start.
    bool Start(const std::string& root);

    // Runs events until the tree's background load is over and what it left to paint is
    // done; false, with a message, when the bound passed first.
    bool WaitUntilWhole(int nBoundMs);

    CMainFrame* Frame() const;
    CBrowserView* Tree() const;
    CFolderView* List() const;

private:
    int m_argc;
    char* m_argv[2];
    QApplication m_app;
};

// Answers every message box as a person who goes on would (Yes to a question, OK to a
// report) and keeps its text, while it is in place; dialogs and menus go to the presenter
// that was in place before. The benchmarks' children answer the Delete question through it.
class AnsweringPresenter : public CPresenter {
public:
    AnsweringPresenter();
    ~AnsweringPresenter() override;
    AnsweringPresenter(const AnsweringPresenter&) = delete;
    AnsweringPresenter& operator=(const AnsweringPresenter&) = delete;

    int ShowMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) override;
    INT_PTR RunModal(CDialog& dialog) override;
    UINT TrackPopupMenu(CMenu& menu, UINT nFlags, POINT ptScreen) override;

    // The boxes shown, in order: their text in ASCII ("?" for what is not), and whether
    // each asked Yes or No.
    struct Box {
        std::string text;
        bool bQuestion;
    };
    std::vector<Box> boxes;

    // Prints every box but the questions to stderr, as notes of what went wrong.
    void PrintReports() const;

private:
    CPresenter* m_pPrevious;
};

// Selects the folder's item in the tree, as a click would, so that the list shows it; false,
// with a message, when the tree has no such item.
bool ShowFolder(StartedFrame& frame, const std::u16string& path);

// Selects the list's rows: every row, or the one of this name alone. Returns how many
// rows are selected.
int SelectRows(CFolderView* pList, const std::u16string& name = {});

// Runs events until done() holds, checking it after every pass of the event loop, so that
// the moment it comes is the moment it is seen; false when the bound passed first.
bool WaitFor(const std::function<bool()>& done, int nBoundMs);

// Device text from ASCII.
std::u16string Wide(const char* pszText);

// The tree item of a device path ("\\" is the root item); null when the tree has none.
HTREEITEM FindTreeItem(const CTreeCtrl& tree, const std::u16string& path);

// The list row whose record has this whole name; -1 when there is none.
int FindListRow(CFolderView* pList, const std::u16string& name);

}  // namespace bench
