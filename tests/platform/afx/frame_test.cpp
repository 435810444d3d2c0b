// The frame as loaded from a resource table of the test's own: menu, accelerators, title,
// icon and command bar, and where each of them sends its commands.
#include "platform/afx/framewnd.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <vector>

#include "platform/afx/resources.h"
#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

// One id names the menu, accelerators, title string, bitmap and icon, so a single LoadFrame finds
// them all. The large, small and list ids are consecutive because CheckMenuRadioItem takes a
// range. ID_T_APP_ONLY has a handler in the application alone.
constexpr UINT IDR_TEST = 300;
constexpr UINT ID_T_OPEN = 1001;
constexpr UINT ID_T_UNDO = 1002;
constexpr UINT ID_T_CUT = 1003;
constexpr UINT ID_T_DELETE = 1004;
constexpr UINT ID_T_RENAME = 1005;
constexpr UINT ID_T_LARGE = 1011;
constexpr UINT ID_T_SMALL = 1012;
constexpr UINT ID_T_LIST = 1013;
constexpr UINT ID_T_AUTO = 1014;
constexpr UINT ID_T_APP_ONLY = 1020;

// The tree is written flat: the first field is the depth, and the entries after a popup that are
// one deeper are its children. "Auto" at depth 2 thus belongs to "Arrange Icons", itself the
// fourth item of "View". The tests find items by these positions, so a new entry shifts their
// indexes.
const MenuEntry kMenu[] = {
    {0, MF_POPUP, 0, u"&File"},          {1, 0, ID_T_OPEN, u"&Open"},
    {1, MF_SEPARATOR, 0, nullptr},       {1, 0, ID_T_APP_ONLY, u"&About..."},
    {0, MF_POPUP, 0, u"&Edit"},          {1, MF_GRAYED, ID_T_UNDO, u"&Undo\tCtrl+Z"},
    {1, 0, ID_T_CUT, u"Cu&t\tCtrl+X"},   {1, 0, ID_T_DELETE, u"&Delete"},
    {1, 0, ID_T_RENAME, u"Rena&me"},     {0, MF_POPUP, 0, u"&View"},
    {1, 0, ID_T_LARGE, u"Lar&ge Icons"}, {1, 0, ID_T_SMALL, u"S&mall Icons"},
    {1, 0, ID_T_LIST, u"&List"},         {1, MF_POPUP, 0, u"Arrange &Icons"},
    {2, 0, ID_T_AUTO, u"&Auto"},
};
const MenuResource kMenus[] = {{IDR_TEST, kMenu, static_cast<int>(std::size(kMenu))}};

// The same key appears with different modifiers, so a match has to compare them exactly: Delete
// alone deletes, with Shift it cuts, and with Ctrl it does nothing. Undo can be reached by two
// keys.
const ACCEL kAccel[] = {
    {FVIRTKEY | FCONTROL, 'Z', ID_T_UNDO},    {FVIRTKEY, VK_DELETE, ID_T_DELETE},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_T_CUT}, {FVIRTKEY, VK_F2, ID_T_RENAME},
    {FVIRTKEY | FALT, VK_BACK, ID_T_UNDO},
};
const AcceleratorResource kAccelerators[] = {{IDR_TEST, kAccel, static_cast<int>(std::size(kAccel))}};

// Parts are separated by newlines. The frame's title is the first part of its string; a command's
// string has the prompt, then the short name. Cut has both, Delete only the prompt and Rename no
// string, one for each step of the tool tip's fallback.
const StringEntry kStrings[] = {
    {IDR_TEST, u"Tester\n\nTester\n\n\nTester.Document"},
    {ID_T_CUT, u"Cut the selection\nCut"},
    {ID_T_DELETE, u"Delete the selection"},
};

// Three images of 16 x 16: the first with a magenta and a "None" pixel in its corner,
// the second solid red, the third all magenta.
#define X16 "xxxxxxxxxxxxxxxx"
#define O16 "oooooooooooooooo"
#define M16 "................"
#define ROW X16 O16 M16
// The header gives 48 x 16 pixels, four colours and one character per pixel. The first row differs
// from ROW in its first two pixels, "." for magenta and a space for "None"; with the 15 rows after
// it, that makes 16.
const char* const kStripXpm[] = {
    "48 16 4 1", ". c #FF00FF", "  c None", "x c #000000", "o c #FF0000", ". xxxxxxxxxxxxxx" O16 M16,
    ROW,         ROW,           ROW,        ROW,           ROW,           ROW,
    ROW,         ROW,           ROW,        ROW,           ROW,           ROW,
    ROW,         ROW,           ROW,
};
#define I16 "xxxxxxxxxxxxxxxx"
#define I16ROWS I16, I16, I16, I16, I16, I16, I16, I16, I16, I16, I16, I16, I16, I16, I16, I16
const char* const kIcon16[] = {"16 16 1 1", "x c #000080", I16ROWS};
// Adjacent literals join, so "I16 I16" is one row of 32 pixels, and the commas separate the 32
// rows.
const char* const kIcon32[] = {"32 32 1 1", "x c #000080", I16 I16, I16 I16, I16 I16, I16 I16, I16 I16,
                               I16 I16,     I16 I16,       I16 I16, I16 I16, I16 I16, I16 I16, I16 I16,
                               I16 I16,     I16 I16,       I16 I16, I16 I16, I16 I16, I16 I16, I16 I16,
                               I16 I16,     I16 I16,       I16 I16, I16 I16, I16 I16, I16 I16, I16 I16,
                               I16 I16,     I16 I16,       I16 I16, I16 I16, I16 I16, I16 I16};
const BitmapResource kBitmaps[] = {{IDR_TEST, kStripXpm}};
const IconResource kIcons[] = {{IDR_TEST, kIcon32, kIcon16}};

// Each array is followed by its count, and a kind this table lacks is a null pointer with 0. A new
// string entry is counted by itself, but the literal 1s have to change along with their arrays.
const ResourceTable kResources = {kMenus,  1, kAccelerators, 1, kStrings, static_cast<int>(std::size(kStrings)),
                                  nullptr, 0, kBitmaps,      1, kIcons,   1,
                                  nullptr};

// The handlers of the application and the frame append to this in the order they run, so one
// comparison shows a missing, a doubled and a misplaced command alike.
std::vector<UINT> g_commands;

// Handles a single command that the frame's map does not have, so it can be recorded only if
// routing goes on from the frame to the application.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(u"Tester", u"Tester.htc") {}
    void OnAppOnly() { g_commands.push_back(ID_T_APP_ONLY); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_T_APP_ONLY, OnAppOnly)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
public:
    // Makes FilterMessage decline every message without asking the base class, where the
    // accelerators are translated.
    BOOL m_bFilterOff = FALSE;
    // Makes CreatePanes fail before the client window is made, to see how LoadFrame cleans up.
    BOOL m_bFailPanes = FALSE;
    CWnd m_client;

    BOOL FilterMessage(MSG* pMsg) override { return m_bFilterOff ? FALSE : CFrameWnd::FilterMessage(pMsg); }
    // Creates the client as the frame's first pane, which becomes the main window's central
    // widget. Returning false makes LoadFrame fail.
    BOOL CreatePanes(LPCREATESTRUCT, CCreateContext*) override
    {
        return !m_bFailPanes &&
               m_client.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), this, AFX_IDW_PANE_FIRST);
    }
    // The callers use the result unchecked, so it may be asked for only while the frame's window
    // exists.
    QMainWindow* Widget() const { return static_cast<QMainWindow*>(WindowBridge::Widget(this)); }

    void OnOpen() { g_commands.push_back(ID_T_OPEN); }
    void OnUndo() { g_commands.push_back(ID_T_UNDO); }
    void OnCut() { g_commands.push_back(ID_T_CUT); }
    void OnDelete() { g_commands.push_back(ID_T_DELETE); }
    void OnRename() { g_commands.push_back(ID_T_RENAME); }
    void OnAuto() { g_commands.push_back(ID_T_AUTO); }
    DECLARE_MESSAGE_MAP()
};

// The three view commands have no handler, so choosing one of them records nothing.
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_COMMAND(ID_T_OPEN, OnOpen)
    ON_COMMAND(ID_T_UNDO, OnUndo)
    ON_COMMAND(ID_T_CUT, OnCut)
    ON_COMMAND(ID_T_DELETE, OnDelete)
    ON_COMMAND(ID_T_RENAME, OnRename)
    ON_COMMAND(ID_T_AUTO, OnAuto)
END_MESSAGE_MAP()

const TBBUTTON kButtons[] = {
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {0, 0}, 0, 0},
    {0, static_cast<int>(ID_T_CUT), TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {0, 0}, 0, -1},
    {1, static_cast<int>(ID_T_DELETE), TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
    {2, static_cast<int>(ID_T_RENAME), TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, -1},
};

// Installs the test's resource table for the length of one test and puts the earlier one back. The
// members are constructed before SetUp runs, so nothing that needs the resources may happen until
// Load.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        m_pPrevious = AfxGetResources();
        AfxSetResources(&kResources);
        g_commands.clear();
    }
    void TearDown() override
    {
        // Lets events still queued by the test run while its resources are in place.
        PumpAfxEvents();
        AfxSetResources(m_pPrevious);
    }
    // Loads the frame as the application's main window.
    bool Load()
    {
        // The main window is set only once the frame has loaded, so a failed load leaves the
        // application without a pointer to it.
        if (!m_frame.LoadFrame(IDR_TEST))
            return false;
        m_app.m_pMainWnd = &m_frame;
        return true;
    }
    // Index 0 is File, 1 is Edit and 2 is View.
    QMenu* Popup(int index) const { return MenuBar()->actions().at(index)->menu(); }
    QMenuBar* MenuBar() const { return m_frame.Widget()->findChild<QMenuBar*>(); }
    QToolBar* Bar() const { return m_frame.Widget()->findChild<QToolBar*>(); }
    // The buttons in bar order: Cut, Delete, Rename, as kButtons has them.
    QToolButton* Button(UINT nID) const
    {
        QList<QToolButton*> buttons;
        // The menu bar sits on the same tool bar as a widget. It is no QToolButton, so the cast
        // gives null and it is skipped.
        for (QAction* pAction : Bar()->actions()) {
            auto* pButton = qobject_cast<QToolButton*>(Bar()->widgetForAction(pAction));
            if (pButton != nullptr && !pAction->isSeparator())
                buttons.append(pButton);
        }
        // value() gives null when the button is not there, where at() would assert. Any id other
        // than Cut or Delete is taken for Rename.
        return buttons.value(nID == ID_T_CUT ? 0 : nID == ID_T_DELETE ? 1 : 2);
    }
    // Sends the key straight to the client's widget, so neither focus nor a visible window is
    // needed. sendEvent returns after the event was handled, so g_commands can be compared right
    // away.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(WindowBridge::Widget(&m_frame.m_client), &press);
    }

    const ResourceTable* m_pPrevious = nullptr;
    CTestApp m_app;
    // Declared after m_app so that it is destroyed first, while the application object still
    // exists.
    CTestFrame m_frame;
};

TEST_F(FrameTest, LoadsTitleIconAndTheMenuAsTheResourceHasIt)
{
    ASSERT_TRUE(Load());
    QMainWindow* pWindow = m_frame.Widget();
    EXPECT_TRUE(pWindow->isWindow());
    // The first part of the string "Tester\n\nTester...", up to its first newline.
    EXPECT_EQ(pWindow->windowTitle(), QStringLiteral("Tester"));
    EXPECT_FALSE(pWindow->windowIcon().isNull());
    EXPECT_EQ(pWindow->centralWidget(), WindowBridge::Widget(&m_frame.m_client));

    // One fixed bar at the top: the menu bar first on it.
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(Bar()->isMovable());
    // The menu bar is not in QMainWindow's own place for one but is a widget on the tool bar, held
    // by its first action.
    EXPECT_EQ(Bar()->widgetForAction(Bar()->actions().at(0)), MenuBar());

    QStringList popups;
    for (QAction* pAction : MenuBar()->actions())
        popups << pAction->text();
    EXPECT_EQ(popups, (QStringList{"&File", "&Edit", "&View"}));
    QStringList file;
    for (QAction* pAction : Popup(0)->actions())
        file << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    EXPECT_EQ(file, (QStringList{"&Open", "-", "&About..."}));

    // The key text is shown, never bound: the accelerators alone translate keys.
    QAction* pUndo = Popup(1)->actions().at(0);
    EXPECT_EQ(pUndo->text(), QStringLiteral("&Undo\tCtrl+Z"));
    EXPECT_TRUE(pUndo->shortcut().isEmpty());
    EXPECT_FALSE(pUndo->isEnabled());

    QMenu* pArrange = Popup(2)->actions().at(3)->menu();
    ASSERT_NE(pArrange, nullptr);
    EXPECT_EQ(pArrange->actions().at(0)->text(), QStringLiteral("&Auto"));
}

TEST_F(FrameTest, MenuItemsRouteThroughTheFrameThenTheApplication)
{
    ASSERT_TRUE(Load());
    Popup(0)->actions().at(0)->trigger();  // the frame's own
    Popup(0)->actions().at(2)->trigger();  // only the application's
    Popup(1)->actions().at(0)->trigger();  // greyed: nothing
    Popup(2)->actions().at(3)->menu()->actions().at(0)->trigger();
    // Undo is missing although the frame has a handler for it: its item is grey, and a disabled
    // QAction does not trigger.
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_T_OPEN, ID_T_APP_ONLY, ID_T_AUTO}));
}

TEST_F(FrameTest, MenuStateFollowsTheProgramOnly)
{
    ASSERT_TRUE(Load());
    CMenu* pMenu = m_frame.GetMenu();
    EXPECT_EQ(pMenu->GetMenuState(ID_T_UNDO, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(pMenu->GetMenuState(ID_T_OPEN, MF_BYCOMMAND), 0u);
    // An id that is in no popup gives -1, which cannot be mistaken for 0, the state of a plain
    // enabled item.
    EXPECT_EQ(pMenu->GetMenuState(4242, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(pMenu->CheckMenuItem(4242, MF_CHECKED), static_cast<UINT>(-1));

    // The grey item stays grey while commands and check marks come and go.
    ASSERT_TRUE(pMenu->CheckMenuRadioItem(ID_T_LARGE, ID_T_LIST, ID_T_SMALL, MF_BYCOMMAND));
    // The second call has to take the mark off Small as it sets the one on List, which the states
    // below confirm.
    ASSERT_TRUE(pMenu->CheckMenuRadioItem(ID_T_LARGE, ID_T_LIST, ID_T_LIST, MF_BYCOMMAND));
    std::vector<UINT> states;
    for (UINT nID : {ID_T_LARGE, ID_T_SMALL, ID_T_LIST})
        states.push_back(pMenu->GetMenuState(nID, MF_BYCOMMAND));
    EXPECT_EQ(states, (std::vector<UINT>{0, 0, MF_CHECKED}));
    EXPECT_EQ(pMenu->GetMenuState(ID_T_UNDO, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_TRUE(Popup(2)->actions().at(2)->isChecked());
    EXPECT_FALSE(Popup(2)->actions().at(1)->isChecked());
    // Drawn with round marks: Qt does so for the actions of an exclusive group.
    for (int i = 0; i < 3; ++i) {
        QActionGroup* pGroup = Popup(2)->actions().at(i)->actionGroup();
        ASSERT_NE(pGroup, nullptr) << i;
        EXPECT_TRUE(pGroup->isExclusive());
        EXPECT_EQ(pGroup, Popup(2)->actions().at(0)->actionGroup());
    }
    // Choosing another item of the range moves no mark: only the program does that.
    Popup(2)->actions().at(0)->trigger();
    // Left to itself, Qt checks the triggered action of an exclusive group. The mark must be back
    // on List afterwards, both on screen and in what GetMenuState tells.
    EXPECT_TRUE(Popup(2)->actions().at(2)->isChecked());
    EXPECT_FALSE(Popup(2)->actions().at(0)->isChecked());
    EXPECT_EQ(pMenu->GetMenuState(ID_T_LIST, MF_BYCOMMAND), MF_CHECKED);
    // The last comparison of g_commands is meant to see the Auto command alone.
    g_commands.clear();
    // An item outside the range, or a range across popups, changes nothing.
    EXPECT_FALSE(pMenu->CheckMenuRadioItem(ID_T_LARGE, ID_T_SMALL, ID_T_LIST, MF_BYCOMMAND));
    // Cut is in the Edit popup and List in View, so the range has no single popup to work in.
    EXPECT_FALSE(pMenu->CheckMenuRadioItem(ID_T_CUT, ID_T_LIST, ID_T_LIST, MF_BYCOMMAND));
    EXPECT_EQ(pMenu->GetMenuState(ID_T_LIST, MF_BYCOMMAND), MF_CHECKED);

    // CheckMenuItem returns the state before the call, so the first call reports unchecked and the
    // second checked.
    EXPECT_EQ(pMenu->CheckMenuItem(ID_T_AUTO, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(pMenu->CheckMenuItem(ID_T_AUTO, MF_CHECKED), MF_CHECKED);
    // Choosing a checked item does not clear its mark: only the program does that. A plain
    // item keeps its check mark.
    QAction* pAuto = Popup(2)->actions().at(3)->menu()->actions().at(0);
    EXPECT_EQ(pAuto->actionGroup(), nullptr);
    // Triggering a checkable action toggles it in Qt, so without a correction the mark would be
    // gone here. The command still runs.
    pAuto->trigger();
    EXPECT_TRUE(pAuto->isChecked());
    EXPECT_EQ(pMenu->GetMenuState(ID_T_AUTO, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(g_commands, std::vector<UINT>{ID_T_AUTO});

    // Returns the earlier state too, so the second call both restores the item and proves that the
    // first one took effect.
    EXPECT_EQ(pMenu->EnableMenuItem(ID_T_OPEN, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(pMenu->EnableMenuItem(ID_T_OPEN, MF_ENABLED), MF_GRAYED);
}

// An empty list of commands means that the key must run nothing. A vector also shows a command
// that ran twice.
struct AcceleratorCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<UINT> commands;
};

TEST_F(FrameTest, KeysInsideTheFrameRunTheirAcceleratorOnce)
{
    ASSERT_TRUE(Load());
    const AcceleratorCase cases[] = {
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, {ID_T_UNDO}},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, {ID_T_DELETE}},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, {ID_T_CUT}},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, {}},
        {"F2", Qt::Key_F2, Qt::NoModifier, {ID_T_RENAME}},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, {ID_T_UNDO}},
        {"Z alone", Qt::Key_Z, Qt::NoModifier, {}},
    };
    for (const AcceleratorCase& c : cases) {
        g_commands.clear();
        Key(c.key, c.modifiers);
        EXPECT_EQ(g_commands, c.commands) << c.name;
    }
}

TEST_F(FrameTest, FilterMessageThatDeclinesLetsNoAcceleratorThrough)
{
    ASSERT_TRUE(Load());
    // The same two keys run Undo and Delete when the filter is on.
    m_frame.m_bFilterOff = TRUE;
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(FrameTest, CommandBarButtonsCarryTheirImagesNamesAndCommands)
{
    ASSERT_TRUE(Load());
    // The 3 is the number of images in the strip; the buttons refer to them as 0, 1 and 2.
    ASSERT_TRUE(m_frame.GetCommandBar()->InsertButtons(static_cast<int>(std::size(kButtons)), kButtons, IDR_TEST, 3));
    EXPECT_TRUE(m_frame.GetCommandBar()->AddAdornments(0x0B));

    // The menu bar, then the table: separator, Cut, separator, Delete, Rename.
    const QList<QAction*> actions = Bar()->actions();
    // One action for the menu bar and five for the table, so the button at table index i is action
    // i + 1.
    ASSERT_EQ(actions.size(), 6);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[3]->isSeparator());

    // Tool tip: the short name; without one the prompt; without a string the menu text.
    struct Names {
        UINT nID;
        const char* toolTip;
    };
    // Cut has a short name after the newline. Delete's string has none, so the whole prompt is
    // used. Rename has no string at all and takes the menu text "Rena&me" without its ampersand.
    for (const Names& n :
         {Names{ID_T_CUT, "Cut"}, Names{ID_T_DELETE, "Delete the selection"}, Names{ID_T_RENAME, "Rename"}}) {
        QToolButton* pButton = Button(n.nID);
        ASSERT_NE(pButton, nullptr) << n.toolTip;
        EXPECT_EQ(pButton->toolTip(), QString::fromUtf8(n.toolTip));
        EXPECT_EQ(pButton->accessibleName(), QString::fromUtf8(n.toolTip));
    }

    // Magenta and "None" are transparent; the rest of the image is drawn.
    const QImage cut = Button(ID_T_CUT)->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(qAlpha(cut.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(cut.pixel(1, 0)), 0);
    EXPECT_EQ(cut.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(Button(ID_T_DELETE)->icon().pixmap(16, 16).toImage().pixelColor(5, 5), QColor(Qt::red));

    // Clicked against their order on the bar, so the record shows that each button sends its own
    // command.
    Button(ID_T_DELETE)->click();
    Button(ID_T_CUT)->click();
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_T_DELETE, ID_T_CUT}));

    // The bar reads its buttons back as they went in, and nothing past them.
    ASSERT_EQ(m_frame.GetCommandBar()->GetButtonCount(), static_cast<int>(std::size(kButtons)));
    // Here indexes count the table's five entries, separators included, and not the bar's actions,
    // so the menu bar does not appear. Index 5 and index -1 are refused.
    for (int i = 0; i < static_cast<int>(std::size(kButtons)); ++i) {
        TBBUTTON button{};
        ASSERT_TRUE(m_frame.GetCommandBar()->GetButton(i, &button));
        EXPECT_EQ(button.idCommand, kButtons[i].idCommand);
        EXPECT_EQ(button.fsStyle, kButtons[i].fsStyle);
    }
    TBBUTTON past{};
    EXPECT_FALSE(m_frame.GetCommandBar()->GetButton(static_cast<int>(std::size(kButtons)), &past));
    EXPECT_FALSE(m_frame.GetCommandBar()->GetButton(-1, &past));
}

TEST_F(FrameTest, ButtonsThatCannotBeDrawnAreRefusedWhole)
{
    ASSERT_TRUE(Load());
    const int nBefore = static_cast<int>(Bar()->actions().size());
    // With two images, Rename's image number 2 is out of range. Cut and Delete alone would be
    // fine, but the call has to refuse all the buttons. Id 999 names no bitmap, and four images
    // would need 64 pixels of a strip that is 48 wide.
    EXPECT_FALSE(m_frame.GetCommandBar()->InsertButtons(static_cast<int>(std::size(kButtons)), kButtons, IDR_TEST, 2));
    EXPECT_FALSE(m_frame.GetCommandBar()->InsertButtons(static_cast<int>(std::size(kButtons)), kButtons, 999, 3));
    // More images than the strip holds.
    EXPECT_FALSE(m_frame.GetCommandBar()->InsertButtons(static_cast<int>(std::size(kButtons)), kButtons, IDR_TEST, 4));
    // Both the Qt bar and the control's own count must be unchanged, so no refused call left some
    // of its buttons behind.
    EXPECT_EQ(Bar()->actions().size(), nBefore);
    EXPECT_EQ(m_frame.GetCommandBar()->GetButtonCount(), 0);
}

TEST_F(FrameTest, RefusedPanesRefuseTheFrame)
{
    m_frame.m_bFailPanes = TRUE;
    EXPECT_FALSE(m_frame.LoadFrame(IDR_TEST));
    EXPECT_EQ(m_frame.GetSafeHwnd(), nullptr);
    // The menu object can still be asked after the failure but holds no items any more, so even a
    // valid id gives -1.
    EXPECT_EQ(m_frame.GetMenu()->GetMenuState(ID_T_OPEN, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(FrameTest, CloseButtonDestroysTheFrame)
{
    ASSERT_TRUE(Load());
    m_frame.ShowWindow(SW_SHOW);
    // Takes the path of the user's close button. The frame's window is gone when close() returns,
    // and the client's with it, so Widget() must not be used after this line.
    m_frame.Widget()->close();
    EXPECT_EQ(m_frame.GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_frame.m_client.GetSafeHwnd(), nullptr);
}

}  // namespace
