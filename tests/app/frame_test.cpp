// The main frame as a person meets it: commands routed from either pane, the accelerators
// (and their silence while a label is edited), Undo, and the tree pane's width kept in the
// profile across a close and a start.
#include <QApplication>
#include <QWidget>

#include "app/BrowserApp.h"
#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "platform/afx/help_window.h"
#include "res/resource.h"
#include "tests/support/app/app_fixture.h"
#include "tests/support/file_watch.h"
#include "tree/BrowserView.h"

#include <cstdio>
#include <optional>

namespace {

// Runs the whole application over a small device, one folder and one file, and drives it by
// commands, keys and restarts. The tests compare what the frame and its two panes hold, what the
// presenter recorded as boxes and dialogs, and what the profile contains. The frame keeps the
// state that the panes share: the pane last active, the drag pointers and the label-editing flag.
// The profile tests depend on order, since closing writes the settings and starting reads them: a
// value must be put there between the two.
class FrameTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override { d.Folder("Docs").File("note.txt", "x"); }

    // The type is a number within the mask, not a set of flags: LVS_REPORT is 1, LVS_SMALLICON 2
    // and LVS_LIST 3. It must be compared for equality, as testing bits would find a report in a
    // list view.
    DWORD ListViewType() const { return List()->GetStyle() & LVS_TYPEMASK; }
    int TreeWidth() const
    {
        int cxCur = 0;
        int cxMin = 0;
        Frame()->m_wndSplitter.GetColumnInfo(0, cxCur, cxMin);
        return cxCur;
    }
};

TEST_F(FrameTest, StartUpLinksBothPanesAndShowsTheWindow)
{
    EXPECT_TRUE(static_cast<QWidget*>(Frame()->GetWidget())->isVisible());
    EXPECT_EQ(Tree()->m_pFolderView, List());
    EXPECT_EQ(List()->m_pBrowserView, Tree());
    EXPECT_EQ(Frame()->m_pActivePane, Tree());
    EXPECT_FALSE(Frame()->m_bLabelEditing);
    EXPECT_EQ(Frame()->m_pDragList, nullptr);
    // The panes hold the address of the frame's pointer, not a copy of it, so a drag list set
    // later is seen by both.
    EXPECT_EQ(Tree()->m_ppDragList, &Frame()->m_pDragList);
    // Both panes reach the frame only through what it handed them.
    for (const CFrameLinks* pLinks : {&Tree()->m_frame, &List()->m_frame}) {
        EXPECT_EQ(pLinks->pDragFrame, Frame());
        EXPECT_EQ(pLinks->ppDragView, &Frame()->m_pDragView);
        EXPECT_EQ(pLinks->ppDragImage, &Frame()->m_pDragImage);
        EXPECT_EQ(pLinks->pbLabelEditing, &Frame()->m_bLabelEditing);
    }
    EXPECT_EQ(List()->m_ppDragList, &Frame()->m_pDragList);
    EXPECT_TRUE(presenter.boxes.empty());
}

// Commands that only one pane handles work from either pane; the one last focused is
// offered each command first.
TEST_F(FrameTest, CommandsReachThePaneThatHandlesThemFromEitherPane)
{
    for (CWnd* pFocus : {static_cast<CWnd*>(Tree()), static_cast<CWnd*>(List())}) {
        SCOPED_TRACE(pFocus == Tree() ? "focus in the tree" : "focus in the list");
        Focus(pFocus);

        // The list's view commands.
        ASSERT_TRUE(Command(ID_VIEW_LIST));
        EXPECT_EQ(ListViewType(), LVS_LIST);
        ASSERT_TRUE(Command(ID_VIEW_DETAILS));
        EXPECT_EQ(ListViewType(), LVS_REPORT);
        EXPECT_EQ(Frame()->m_pActivePane, pFocus);

        // The tree's Refresh: a folder made outside appears.
        device.Folder(pFocus == Tree() ? "FromTree" : "FromList");
        ASSERT_TRUE(Command(ID_VIEW_REFRESH));
        ASSERT_TRUE(WaitForTreeLoad());
        EXPECT_NE(TreeItem(pFocus == Tree() ? u"\\FromTree" : u"\\FromList"), nullptr);
    }
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(FrameTest, WithNoPaneFocusedTheLastOneStillComesFirst)
{
    Focus(List());
    Command(ID_VIEW_LIST);
    ASSERT_EQ(Frame()->m_pActivePane, List());
    // The focus leaves both panes (to the command bar, say): the splitter reports none.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    // Clears the splitter's active pane, while the frame's own m_pActivePane must go on naming the
    // list.
    Frame()->SetActiveView(nullptr);
    ASSERT_EQ(Frame()->m_wndSplitter.GetActivePane(), nullptr);
    EXPECT_TRUE(Command(ID_VIEW_SMALL_ICONS));
    EXPECT_EQ(Frame()->m_pActivePane, List());
    EXPECT_EQ(ListViewType(), LVS_SMALLICON);
}

TEST_F(FrameTest, UndoShowsItsMessageOnceFromEveryWayIn)
{
    struct Way {
        const char* name;
        CWnd* pFocus;
        bool bKey;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Way ways[] = {
        {"command, tree focused", Tree(), false, Qt::Key_unknown, Qt::NoModifier},
        {"command, list focused", List(), false, Qt::Key_unknown, Qt::NoModifier},
        {"Ctrl+Z in the tree", Tree(), true, Qt::Key_Z, Qt::ControlModifier},
        {"Alt+Backspace in the list", List(), true, Qt::Key_Backspace, Qt::AltModifier},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The boxes of the way before are dropped, so the count of one below belongs to this way
        // alone.
        presenter.Clear();
        Focus(way.pFocus);
        if (way.bKey)
            Key(way.key, way.modifiers);
        else
            EXPECT_TRUE(Command(ID_EDIT_UNDO));
        // Exactly one: a command offered to both panes and the frame must be answered once.
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].text, u"Sorry, Undo not yet available");
        EXPECT_EQ(presenter.boxes[0].caption, u"Folvane");
        EXPECT_EQ(presenter.boxes[0].type, 16u);
    }
    // Docs and note.txt, as built: Undo has touched nothing on the device.
    EXPECT_EQ(device.CountEntries(), 2);
}

TEST_F(FrameTest, AcceleratorsRouteLikeCommandsAndAreSilentWhileALabelIsEdited)
{
    Focus(List());
    device.Folder("New");
    Frame()->m_bLabelEditing = TRUE;
    Key(Qt::Key_F5);
    EXPECT_EQ(TreeItem(u"\\New"), nullptr) << "F5 must reach the edit field, not Refresh";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(presenter.boxes.empty());

    Frame()->m_bLabelEditing = FALSE;
    Key(Qt::Key_F5);
    EXPECT_TRUE(WaitFor([&] { return TreeItem(u"\\New") != nullptr; })) << "F5 in the list refreshes the tree";
}

TEST_F(FrameTest, TabMovesTheFocusToTheOtherPane)
{
    Focus(Tree());
    Key(Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), List());
    Key(Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), Tree());
}

TEST_F(FrameTest, AboutBoxOpensTheHomePageAndStaysOpen)
{
    bool bOpenAfterClick = false;
    presenter.OnDialog(IDD_ABOUTBOX, [&](CDialog& dialog) {
        dialog.ClickDlgButton(IDC_HOME_PAGE);
        // Read inside the handler, because the dialog has ended by the time Command returns.
        bOpenAfterClick = dialog.IsOpen() != FALSE;
        return static_cast<INT_PTR>(IDOK);
    });
    Focus(List());
    EXPECT_TRUE(Command(ID_APP_ABOUT));
    ASSERT_EQ(presenter.dialogs, std::vector<UINT>{IDD_ABOUTBOX});
    EXPECT_TRUE(bOpenAfterClick);
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(opened.urls[0], "https://folvane.example.org/");
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(FrameTest, HomePageWithoutABrowserSaysSoAndTheAboutBoxStaysOpen)
{
    // Set before the command, so that the click inside the handler already meets it.
    opened.bNoProgram = true;
    bool bOpenAfterClick = false;
    presenter.OnDialog(IDD_ABOUTBOX, [&](CDialog& dialog) {
        dialog.ClickDlgButton(IDC_HOME_PAGE);
        bOpenAfterClick = dialog.IsOpen() != FALSE;
        return static_cast<INT_PTR>(IDOK);
    });
    EXPECT_TRUE(Command(ID_APP_ABOUT));
    EXPECT_TRUE(bOpenAfterClick);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, u"There is no program to open https://folvane.example.org/.");
    EXPECT_EQ(presenter.boxes[0].caption, u"Folvane");
    EXPECT_EQ(presenter.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND));
}

TEST_F(FrameTest, F1ShowsTheHelpFileFromEitherPane)
{
    for (CWnd* pFocus : {static_cast<CWnd*>(Tree()), static_cast<CWnd*>(List())}) {
        Focus(pFocus);
        Key(Qt::Key_F1);
        EXPECT_NE(AfxHelpWindow(), nullptr) << (pFocus == Tree() ? "tree" : "list");
        EXPECT_TRUE(presenter.boxes.empty()) << "Folvane.htc was not found";
        // Closed in each pass, or the window left by the tree's F1 would satisfy the check for the
        // list.
        AfxCloseHelpWindow();
    }
}

// ---- The profile --------------------------------------------------------------------------

TEST_F(FrameTest, FirstStartGivesTheTreePane125AndCloseStoresIt)
{
    EXPECT_EQ(TreeWidth(), 125);
    // The width is in use but not yet stored: only the close writes it.
    EXPECT_EQ(profile.Read("Splitter", "Column0"), std::nullopt);
    Close();
    EXPECT_EQ(profile.Read("Splitter", "Column0"), 125);
    // The list pane's settings are written at the same close.
    bool bListSaved = false;
    // Keys read as section/name, and rfind with position 0 tests for the prefix alone.
    for (const auto& [key, value] : profile.ReadAll())
        bListSaved = bListSaved || key.rfind("FolderView/", 0) == 0;
    EXPECT_TRUE(bListSaved);
}

TEST_F(FrameTest, CloseWritesEverySettingInOneWrite)
{
    for (const bool bFirstStart : {true, false}) {
        SCOPED_TRACE(bFirstStart ? "no profile yet" : "a profile there");
        FileWriteCounter writes(profile.FilePath());
        // With a profile there, a setting must change for the close to write anything.
        const int cxTree = bFirstStart ? 125 : 210;
        Frame()->m_wndSplitter.SetColumnInfo(0, cxTree, 0);
        Frame()->m_wndSplitter.RecalcLayout();
        PumpEvents();
        Close();
        EXPECT_EQ(writes.Count(), 1);
        EXPECT_EQ(profile.Read("Splitter", "Column0"), cxTree);
        EXPECT_EQ(profile.Read("FolderView", "SortColumn"), 0);
        ASSERT_TRUE(Start());
        EXPECT_EQ(writes.Count(), 1) << "starting writes nothing";
    }
}

// Another window on the same profile saves while this one runs, from a first start on:
// this one's close keeps what it did not change itself.
TEST_F(FrameTest, ACloseKeepsWhatAnotherWindowSavedMeanwhile)
{
    struct OtherWindowCase {
        const char* name;
        UINT nCommand;  // what this window changes first, 0 for nothing
        DWORD dwExpectedView;
    };
    const OtherWindowCase cases[] = {
        {"this window changed nothing", 0, LVS_LIST},
        {"both changed the view: the last to close wins", ID_VIEW_LARGE_ICONS, LVS_ICON},
    };
    for (const OtherWindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!IsOpen()) {
            std::remove(profile.FilePath().c_str());
            ASSERT_TRUE(Start());
        }
        if (c.nCommand) {
            EXPECT_TRUE(Command(c.nCommand));
        }
        // The other window's close, in the list view, with all files shown and a wider tree.
        profile.Write("FolderView", "Style",
                      static_cast<int>(WS_CHILD | WS_VISIBLE | LVS_EDITLABELS | LVS_AUTOARRANGE | LVS_LIST));
        profile.Write("FolderView", "Hidden", 0);
        profile.Write("Splitter", "Column0", 200);
        Close();
        EXPECT_EQ(static_cast<DWORD>(profile.Read("FolderView", "Style").value_or(-1)) & LVS_TYPEMASK,
                  c.dwExpectedView);
        EXPECT_EQ(profile.Read("FolderView", "Hidden"), 0);
        EXPECT_EQ(profile.Read("Splitter", "Column0"), 200);
        EXPECT_EQ(profile.Read("FolderView", "SortColumn"), 0) << "what the other did not save is filled in";
    }
}

TEST_F(FrameTest, AChangedWidthComesBackAtTheNextStart)
{
    // SetColumnInfo only notes the width; RecalcLayout applies it to the panes.
    Frame()->m_wndSplitter.SetColumnInfo(0, 210, 0);
    Frame()->m_wndSplitter.RecalcLayout();
    PumpEvents();
    ASSERT_EQ(TreeWidth(), 210);
    Close();
    EXPECT_EQ(profile.Read("Splitter", "Column0"), 210);

    ASSERT_TRUE(Start());
    EXPECT_EQ(TreeWidth(), 210);
}

TEST_F(FrameTest, ProfileWidthsThatNoWindowCanHaveGiveTheFirstStartsWidth)
{
    const struct {
        const char* text;
        // Text must be a whole number to count: "12.5" gives the default 125, not 12.
        int expected;
    } cases[] = {{"180", 180}, {"-40", 125}, {"wide", 125}, {"", 125}, {"12.5", 125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The close comes before the write, since closing stores the current width and would
        // replace the text under test.
        Close();
        profile.Write("Splitter", "Column0", std::string(c.text));
        ASSERT_TRUE(Start());
        EXPECT_EQ(TreeWidth(), c.expected);
    }
}

// A FIFO where the profile should be would hold the start-up for ever, waiting for a
// writer that never comes. It is no profile: the first start's settings, and it stays.
class FifoProfileTest : public FrameTest {
protected:
    // Puts the FIFO at the profile's path; the guard is optional because that path is known only
    // here.
    void BuildProfile(TempProfile& p) override { m_fifo.emplace(p.FilePath()); }
    std::optional<FifoGuard> m_fifo;
};

TEST_F(FifoProfileTest, StartsWithTheDefaultsAndLeavesTheFifoAlone)
{
    EXPECT_EQ(TreeWidth(), 125);
    EXPECT_EQ(List()->GetListCtrl().GetColumnWidth(0), 140);
    Close();
    // Asked after the close, so one check covers both the reading at start-up and the writing at
    // the end.
    EXPECT_FALSE(m_fifo->WasOpened()) << "start-up or close waited on the FIFO";
    EXPECT_TRUE(m_fifo->IsStillFifo());
}

}  // namespace
