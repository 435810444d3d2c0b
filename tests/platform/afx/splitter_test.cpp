// The static splitter of two panes in a frame: pane creation, column widths through
// layout, the active pane and the next-pane command.
#include "platform/afx/splitter.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QSplitter>

#include "platform/afx/device_units.h"
#include "platform/afx/view.h"
#include "platform/afx/window_bridge.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

class CPaneView : public CView {
    DECLARE_DYNCREATE(CPaneView)

protected:
    // Builds the normal view widget, then lets it take the focus by click and by Tab; a plain
    // QWidget has Qt::NoFocus. The base returns void*, so the cast depends on that pointer having
    // been made from a QWidget*.
    void* CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd) override
    {
        auto* pWidget = static_cast<QWidget*>(CView::CreateWidget(cs, pParentWnd));
        pWidget->setFocusPolicy(Qt::StrongFocus);
        return pWidget;
    }
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

// A view that refuses its window.
class CRefusingView : public CView {
    DECLARE_DYNCREATE(CRefusingView)
public:
    // A result of -1 from WM_CREATE makes window creation fail. The method is not virtual: the
    // ON_WM_CREATE entry in the map is what gets it called.
    int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRefusingView, CView)
BEGIN_MESSAGE_MAP(CRefusingView, CView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

// Creatable, but not a window.
class CNotAWindow : public CCmdTarget {
    // Gives the class a runtime class that can create objects, so CreateView has to find out for
    // itself that the object is no CWnd.
    DECLARE_DYNCREATE(CNotAWindow)
};
IMPLEMENT_DYNCREATE(CNotAWindow, CCmdTarget)

// The metrics the program's own splitter sets.
class CTestSplitter : public CSplitterWnd {
public:
    CTestSplitter()
    {
        // The tests below rely on these numbers: the 4 is the width of the bar, and the border of
        // 1 becomes a margin on all four sides, so a row loses 4 + 2 pixels.
        m_cxSplitter = m_cySplitter = 4;
        m_cxBorderShare = m_cyBorderShare = 0;
        m_cxSplitterGap = m_cySplitterGap = 4;
        m_cxBorder = m_cyBorder = 1;
    }
};

// In the handheld's pixels; AfxDeviceToPixels turns it into the desktop's.
constexpr int kTreeWidth = 125;

class CSplitFrame : public CFrameWnd {
public:
    CTestSplitter m_wndSplitter;

    // Runs while LoadFrame builds the frame. CreateStatic must come first because it sets up the
    // row and columns that CreateView fills, and the chain stops at the first failure. The 1000
    // for the second pane is no final width, as the last column takes whatever is left.
    BOOL CreatePanes(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        return m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) &&
               m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(kTreeWidth, 0), pContext) &&
               m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CPaneView), CSize(1000, 0), pContext);
    }
};

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        // Creates the splitter and both panes, so a failure in CreatePanes stops the test here.
        ASSERT_TRUE(m_frame.LoadFrame(0));
    }
    void TearDown() override { PumpAfxEvents(); }

    QSplitter* Splitter() const { return static_cast<QSplitter*>(WindowBridge::Widget(&m_frame.m_wndSplitter)); }
    QWidget* PaneWidget(int col) const { return WindowBridge::Widget(m_frame.m_wndSplitter.GetPane(0, col)); }
    // Starts from -1, so a GetColumnInfo that sets nothing cannot pass for a real width.
    int Width(int col) const
    {
        int cxCur = -1, cxMin = -1;
        m_frame.m_wndSplitter.GetColumnInfo(col, cxCur, cxMin);
        return cxCur;
    }
    // Brings the frame to a known size and makes it the active window, which the focus tests need.
    // The events are pumped so that layout and activation are done when it returns.
    void Show(int cx, int cy)
    {
        QWidget* pWindow = WindowBridge::Widget(&m_frame);
        pWindow->resize(cx, cy);
        pWindow->show();
        pWindow->activateWindow();
        PumpAfxEvents();
    }

    CSplitFrame m_frame;
};

TEST_F(SplitterTest, PanesAreChildrenOfTheSplitterWithThePaneIds)
{
    CSplitterWnd& splitter = m_frame.m_wndSplitter;
    EXPECT_EQ(static_cast<QMainWindow*>(WindowBridge::Widget(&m_frame))->centralWidget(), Splitter());
    for (int col = 0; col < 2; ++col) {
        CWnd* pPane = splitter.GetPane(0, col);
        ASSERT_NE(pPane, nullptr);
        EXPECT_EQ(pPane->GetParent(), &splitter);
        // The ids follow the column: AFX_IDW_PANE_FIRST for column 0 and one more for column 1.
        EXPECT_EQ(pPane->GetDlgCtrlID(), AFX_IDW_PANE_FIRST + static_cast<UINT>(col));
        EXPECT_EQ(Splitter()->indexOf(PaneWidget(col)), col);
    }
    // One row and two columns exist, so column 2 and row 1 both lie just past the end.
    EXPECT_EQ(splitter.GetPane(0, 2), nullptr);
    EXPECT_EQ(splitter.GetPane(1, 0), nullptr);
    // The bar fills the gap between panes; the border is the margin around them.
    EXPECT_EQ(Splitter()->handleWidth(), 4);
    EXPECT_EQ(Splitter()->contentsMargins(), QMargins(1, 1, 1, 1));
}

TEST_F(SplitterTest, FirstColumnKeepsItsWidthAndTheLastTakesTheRest)
{
    // Widths are the handheld's pixels, shown as the desktop's.
    const int cxTree = AfxDeviceToPixels(kTreeWidth);
    EXPECT_EQ(Width(0), kTreeWidth);  // not yet shown: the width it will get
    Show(600, 400);
    const int cxSplitter = Splitter()->width();
    EXPECT_EQ(Width(0), kTreeWidth);
    EXPECT_EQ(PaneWidget(0)->width(), cxTree);
    // What is left after the first pane, the bar of 4 and two margins of 1. At a scale of one, a
    // splitter 600 wide would leave 600 - 125 - 4 - 2 = 469. The subtraction is done in desktop
    // pixels and converted once, at the end.
    EXPECT_EQ(Width(1), AfxPixelsToDevice(cxSplitter - cxTree - 4 - 2));

    WindowBridge::Widget(&m_frame)->resize(800, 400);
    PumpAfxEvents();
    EXPECT_EQ(Width(0), kTreeWidth);
    // The extra width has gone to the last column alone.
    EXPECT_EQ(Width(1), AfxPixelsToDevice(Splitter()->width() - cxTree - 4 - 2));
}

TEST_F(SplitterTest, SetColumnInfoReadsBackAfterLayout)
{
    Show(600, 400);
    m_frame.m_wndSplitter.SetColumnInfo(0, 200, 10);
    // SetColumnInfo stores the wish; the layout is what applies it to the panes.
    m_frame.m_wndSplitter.RecalcLayout();
    PumpAfxEvents();
    int cxCur = 0, cxMin = 0;
    m_frame.m_wndSplitter.GetColumnInfo(0, cxCur, cxMin);
    EXPECT_EQ(cxCur, 200);
    EXPECT_EQ(cxMin, 10);
    EXPECT_EQ(PaneWidget(0)->width(), AfxDeviceToPixels(200));

    // A bar the user moves is the width the next layout keeps, in the handheld's pixels.
    Splitter()->setSizes({150, 400});
    // QSplitter sends this signal for moves by the user and not for setSizes, so the test sends it
    // itself. Handle 1 is the bar between the panes, as handle 0 is the hidden one at the left
    // edge.
    emit Splitter()->splitterMoved(150, 1);
    m_frame.m_wndSplitter.RecalcLayout();
    PumpAfxEvents();
    EXPECT_EQ(Width(0), AfxPixelsToDevice(150));
    // Converting to handheld pixels and back may round, so the expected width goes through the
    // same two steps instead of being a plain 150.
    EXPECT_EQ(PaneWidget(0)->width(), AfxDeviceToPixels(AfxPixelsToDevice(150)));
}

TEST_F(SplitterTest, RefusesWhatItCannotLayOutOrCreate)
{
    CSplitterWnd& splitter = m_frame.m_wndSplitter;
    EXPECT_FALSE(splitter.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(10, 0), nullptr));  // taken

    CSplitterWnd other;
    // One row of two columns is the layout accepted. A refusal leaves the object unused, so the
    // valid call below still works on it.
    EXPECT_FALSE(other.CreateStatic(&m_frame, 2, 1));
    EXPECT_FALSE(other.CreateStatic(&m_frame, 1, 3));
    // The offset of 5 keeps these pane ids apart from those of the frame's own splitter.
    ASSERT_TRUE(other.CreateStatic(&m_frame, 1, 2, WS_CHILD, AFX_IDW_PANE_FIRST + 5));
    EXPECT_FALSE(other.CreateStatic(&m_frame, 1, 2));  // once only
    EXPECT_FALSE(other.CreateView(0, 2, RUNTIME_CLASS(CPaneView), CSize(10, 0), nullptr));
    EXPECT_FALSE(other.CreateView(0, 0, RUNTIME_CLASS(CNotAWindow), CSize(10, 0), nullptr));
    EXPECT_FALSE(other.CreateView(0, 0, RUNTIME_CLASS(CView), CSize(10, 0), nullptr));  // not creatable
    EXPECT_FALSE(other.CreateView(0, 0, RUNTIME_CLASS(CRefusingView), CSize(10, 0), nullptr));
    // The failed attempts left the place empty, so the next call can still fill it; a leftover
    // from one of them would make it count as taken.
    EXPECT_EQ(other.GetPane(0, 0), nullptr);
    EXPECT_TRUE(other.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(10, 0), nullptr));
}

TEST_F(SplitterTest, ActivePaneFollowsTheFocusAndNextPaneMovesIt)
{
    CSplitterWnd& splitter = m_frame.m_wndSplitter;
    EXPECT_EQ(splitter.GetActivePane(), nullptr);  // no pane has had the focus

    Show(600, 400);
    PaneWidget(1)->setFocus();
    PumpAfxEvents();
    int row = -1, col = -1;
    // The focus is on the second pane, and the out parameters report its place along with the
    // view.
    EXPECT_EQ(splitter.GetActivePane(&row, &col), splitter.GetPane(0, 1));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(m_frame.GetActiveView(), splitter.GetPane(0, 1));

    // Without an active view the focus alone tells.
    m_frame.SetActiveView(nullptr);
    EXPECT_EQ(splitter.GetActivePane(), splitter.GetPane(0, 1));

    // The next-pane command, as the frame's routing offers it to the active pane.
    EXPECT_TRUE(splitter.GetPane(0, 1)->RouteCommand(ID_NEXT_PANE, CN_COMMAND, nullptr, nullptr));
    PumpAfxEvents();
    // From the last column the command wraps round to the first, and both the active view and the
    // focus move.
    EXPECT_EQ(m_frame.GetActiveView(), splitter.GetPane(0, 0));
    EXPECT_TRUE(PaneWidget(0)->hasFocus());
    EXPECT_TRUE(splitter.GetPane(0, 0)->RouteCommand(ID_NEXT_PANE, CN_COMMAND, nullptr, nullptr));
    // From column 0 the next pane is column 1, so two commands lead back to the start.
    EXPECT_EQ(splitter.GetActivePane(), splitter.GetPane(0, 1));
}

}  // namespace
