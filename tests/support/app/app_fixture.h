// The windowed fixtures: one QApplication for the test program on the offscreen platform,
// a temporary profile, the scripted presenter that answers message boxes and dialogs, and
// AppFixture, which starts the real main frame with both panes on a temporary device.
//
//   class TreeTest : public AppFixture {
//       void BuildDevice(TempDevice& d) override { d.Folder("A").Folder("A/B"); }
//   };
//   TEST_F(TreeTest, ...) { SelectFolder("\\A"); EXPECT_TRUE(Command(ID_GO_UP)); ... }
#pragma once

#include <gtest/gtest.h>

#include <Qt>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/afx/presenter.h"
#include "platform/afx/treectrl.h"
#include "tests/support/temp_device.h"

class CWnd;
class CMainFrame;
class CBrowserView;
class CFolderView;

// Makes the test program's QApplication (offscreen unless QT_QPA_PLATFORM says otherwise)
// on first use, with the frame's key filter installed.
void EnsureTestApplication();
// Runs the events that are due (deferred deletes included), and then those of the list's
// fill in flight until all its rows are in.
void PumpEvents();

// UTF-8 and device text (UTF-16).
std::u16string Wide(const std::string& utf8);
std::string Narrow(const std::u16string& text);

// A profile of one test's own: Qt's user-scope settings point at a fresh folder from the
// constructor on, so no test reads or writes the user's real profile. Values go through
// the profile file itself ($dir/Tenmoor/Folvane.conf).
class TempProfile {
public:
    TempProfile();
    ~TempProfile();
    TempProfile(const TempProfile&) = delete;
    TempProfile& operator=(const TempProfile&) = delete;

    // Pre-writes a value as the framework keeps it (text); Write(..., "x") for garbage.
    void Write(const std::string& section, const std::string& key, int value);
    void Write(const std::string& section, const std::string& key, const std::string& text);
    void Remove(const std::string& section, const std::string& key);
    // What the file on disk holds now: the integer, or none when missing or not a number.
    std::optional<int> Read(const std::string& section, const std::string& key) const;
    // The raw text on disk, or none when missing.
    std::optional<std::string> ReadText(const std::string& section, const std::string& key) const;
    // Every "section/key" on disk with its text.
    std::map<std::string, std::string> ReadAll() const;
    std::string FilePath() const;

private:
    std::string m_dir;
};

// One message box the system showed.
struct MessageBoxRecord {
    std::u16string text;
    std::u16string caption;
    UINT type;
    // A file operation's box: why, and whether it offered to stop.
    std::u16string reason = {};
    bool bOffersStop = false;
    std::u16string details = {};  // the lines below the sentence, one item each
};

// One popup menu the system showed: where, and its items in order (separators with id 0),
// each with its text and whether it could be chosen.
struct PopupMenuRecord {
    struct Item {
        UINT nID;
        std::u16string text;
        bool bEnabled;
    };
    POINT ptScreen;
    std::vector<Item> items;
    std::vector<UINT> Commands() const;  // the items' ids without the separators
};

// Records every message box and answers it from a queue (by default IDOK, or IDYES for
// the Yes/No boxes). Dialogs run the script given for their template: it may check, click
// and read controls, and returns IDOK (the presenter then ends the dialog through OnOK, so
// that its data exchange runs) or IDCANCEL (through OnCancel). A dialog without a script
// is cancelled.
class ScriptedPresenter : public CPresenter {
public:
    using DialogScript = std::function<INT_PTR(CDialog&)>;

    int ShowMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) override;
    int ShowOperationMessage(const OperationMessage& message, LPCWSTR lpszCaption) override;
    INT_PTR RunModal(CDialog& dialog) override;
    // Records the popup and chooses the next of popupAnswers (a command; 0 dismisses it),
    // none when the queue is empty. A command the popup does not hold, or holds greyed,
    // is not chosen.
    UINT TrackPopupMenu(CMenu& menu, UINT nFlags, POINT ptScreen) override;

    void OnDialog(UINT nIDTemplate, DialogScript script) { scripts[nIDTemplate] = std::move(script); }
    void Clear()
    {
        boxes.clear();
        dialogs.clear();
        answers.clear();
        popups.clear();
        popupAnswers.clear();
    }

    std::vector<MessageBoxRecord> boxes;
    std::deque<int> answers;    // the answers of the next boxes, in order
    std::vector<UINT> dialogs;  // the template of every dialog run, in order
    std::vector<PopupMenuRecord> popups;
    std::deque<UINT> popupAnswers;
    std::map<UINT, DialogScript> scripts;
};

// Stands in for the desktop while a test runs: every address that the program asks the
// desktop to open (the browser, a file's program) is recorded here instead, so that no
// test ever starts a real program. With bNoProgram the desktop has a program for nothing:
// it opens nothing and records nothing.
class OpenedUrls {
public:
    OpenedUrls();
    ~OpenedUrls();
    OpenedUrls(const OpenedUrls&) = delete;
    OpenedUrls& operator=(const OpenedUrls&) = delete;

    std::vector<std::string> urls;
    bool bNoProgram = false;
};

// The real frame with both panes, started through theApp.StartUp() on a temporary device
// with a temporary profile and the scripted presenter. Override BuildDevice and
// BuildProfile to prepare them; the frame starts at SetUp and closes (WM_CLOSE, settings
// saved) at TearDown. Close() and Start() restart it within one test.
class AppFixture : public ::testing::Test {
protected:
    AppFixture();
    ~AppFixture() override;

    void SetUp() override;
    void TearDown() override;

    virtual void BuildDevice(TempDevice& rDevice) { (void)rDevice; }
    virtual void BuildProfile(TempProfile& rProfile) { (void)rProfile; }

    // Starts the frame: true when StartUp succeeded and the frame has both panes.
    bool Start();
    // Sends WM_CLOSE to the frame and lets it go.
    void Close();
    bool IsOpen() const;

    CMainFrame* Frame() const;
    CBrowserView* Tree() const;
    CFolderView* List() const;

    // A command through the frame's routing, as menus, buttons and accelerators raise it.
    BOOL Command(UINT nID);
    // Gives a pane (or any window) the keyboard focus, as a click would.
    void Focus(CWnd* pWnd);
    // A real key press and release at the widget with the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The tree item of a device path ("\\" is the root item); null when the tree has none.
    HTREEITEM TreeItem(const std::u16string& path) const;
    // The labels of an item's children, in sibling order.
    std::vector<std::u16string> ChildLabels(HTREEITEM hItem) const;
    // Selects a folder in the tree as a click would (the selection change follows);
    // false when the tree has no such item.
    bool SelectFolder(const std::u16string& path);

    // Runs events until done() holds, waiting on them (the workers' posted messages, the
    // watches, the timers) rather than on the clock; false when the bound passed first.
    static bool WaitFor(const std::function<bool()>& done, int nBoundMs = 10000);
    // Until the tree's background load has read every folder.
    bool WaitForTreeLoad();
    // Until the list's fill in flight has brought in all its rows.
    bool WaitForList();
    // The list's FillList, until its rows are all in.
    bool FillList(const char16_t* pszFolder = nullptr);
    // Start() waits for the tree's load unless a test that watches the load clears this.
    bool waitForLoadAtStart = true;

    TempDevice device;
    TempProfile profile;
    ScriptedPresenter presenter;
    OpenedUrls opened;

private:
    CPresenter* m_pPreviousPresenter = nullptr;
    CMainFrame* m_pFrame = nullptr;
};
