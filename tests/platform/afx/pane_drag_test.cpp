// A drag between two panes as the main window runs it: the window takes the capture in the
// control's begin-drag notification and follows the mouse until the button comes up. The
// mouse goes through the window system (QTest on the QWindow), so that the capture, not
// the widget under the pointer, decides where each event lands.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/afx/ctrlview.h"
#include "platform/afx/drag_image.h"
#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/list_widget.h"
#include "platform/afx/tree_widget.h"
#include "platform/afx/window_bridge.h"
#include "tests/platform/afx/ctrl_test_support.h"

namespace {

constexpr UINT ID_TREE = 11;
constexpr UINT ID_LIST = 12;

// Plays the main window: it logs what the panes notify and, if told to, takes the capture when a
// drag begins. From then on the mouse messages come here, until the button comes up and the
// capture is given back.
class CDragHost : public CWnd {
public:
    struct Mouse {
        UINT message;
        UINT nFlags;
        CPoint point;
    };
    // With false the host merely notes the begin-drag, and the control that started it keeps the
    // mouse.
    bool m_bTakeCapture = true;
    std::vector<UINT> m_begins;
    std::vector<UINT> m_dblClicks;  // the id of the control
    std::vector<Mouse> m_captured;  // what reached the host while it held the capture

    void OnBeginDrag(NMHDR* pNotify, LRESULT* pResult)
    {
        // The codes pile up over a test in the order the drags began, so a later check lists the
        // earlier drags as well.
        m_begins.push_back(pNotify->code);
        if (m_bTakeCapture)
            SetCapture();
        *pResult = 0;
    }
    void OnDblClk(NMHDR* pNotify, LRESULT* pResult)
    {
        m_dblClicks.push_back(static_cast<UINT>(pNotify->idFrom));
        *pResult = 0;
    }
    void OnMouseMove(UINT nFlags, CPoint point)
    {
        // Moves over the host's bare area arrive here without any capture, and they are not part
        // of a drag.
        if (GetCapture() == this)
            m_captured.push_back({WM_MOUSEMOVE, nFlags, point});
    }
    void OnLButtonUp(UINT nFlags, CPoint point)
    {
        if (GetCapture() != this)
            return;
        m_captured.push_back({WM_LBUTTONUP, nFlags, point});
        // Comes after the release is logged. Without it the capture would stay with the host and
        // later clicks would miss the panes.
        ReleaseCapture();
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDragHost, CWnd)
    ON_NOTIFY(TVN_BEGINDRAG, ID_TREE, OnBeginDrag)
    ON_NOTIFY(LVN_BEGINDRAG, ID_LIST, OnBeginDrag)
    ON_NOTIFY(NM_DBLCLK, ID_TREE, OnDblClk)
    ON_NOTIFY(NM_DBLCLK, ID_LIST, OnDblClk)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

// Styles shade a selection a little; what matters is that it is the selection's colour.
bool Near(QRgb a, QRgb b)
{
    // Each of the three channels may differ by up to 12: a red of 60 against 72 still matches, 60
    // against 73 does not.
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
           std::abs(qBlue(a) - qBlue(b)) <= 12;
}

// Counts the pixels of r (in image coordinates) in the selection colour of either group.
int HighlightedPixels(const QImage& image, const QRect& r, const QPalette& palette)
{
    // Which group a view paints with depends on whether its window is active, so a pixel may match
    // either colour.
    const QRgb active = palette.color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactive = palette.color(QPalette::Inactive, QPalette::Highlight).rgb();
    int n = 0;
    // Clipping keeps image.pixel() inside the image. If nothing overlaps, the area is empty, the
    // loops do not run and the count is 0.
    const QRect area = r & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += (Near(p, active) || Near(p, inactive)) ? 1 : 0;
        }
    }
    return n;
}

// A host window with the two panes: a tree on the left, a list in details view on the
// right, neither at the host's corner.
class PaneDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first, since no widget can exist without the application object.
        EnsureAfxTestApp();
        ASSERT_TRUE(m_host.Create(nullptr, u"host", WS_VISIBLE, RECT{40, 30, 600, 370}, nullptr, 0));
        // The tree spans x 10 to 210 and the list starts at 220, which leaves a strip of bare host
        // between them that the hit test uses.
        ASSERT_TRUE(m_tree.Create(nullptr, u"tree", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT,
                                  RECT{10, 10, 210, 330}, &m_host, ID_TREE));
        ASSERT_TRUE(m_list.Create(nullptr, u"list", WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{220, 10, 550, 330},
                                  &m_host, ID_LIST));
        QPixmap red(16, 16);
        red.fill(Qt::red);
        // The fixture keeps ownership of the image lists; the controls are just given a pointer to
        // them.
        m_icons.reset(ImageListData::NewList(red));
        Tree().SetImageList(m_icons.get(), TVSIL_NORMAL);
        List().SetImageList(m_icons.get(), LVSIL_SMALL);
        QPixmap large(32, 32);
        large.fill(Qt::red);
        m_largeIcons.reset(ImageListData::NewList(large));
        List().SetImageList(m_largeIcons.get(), LVSIL_NORMAL);
        List().InsertColumn(0, u"Name", LVCFMT_LEFT, 150);
        List().InsertColumn(1, u"Size", LVCFMT_RIGHT, 60);

        m_hRoot = Tree().InsertItem(u"Root");
        for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma"})
            m_folders.push_back(Tree().InsertItem(name, m_hRoot));
        // The folders need to be visible, because the tests aim the mouse at their label
        // rectangles.
        Tree().Expand(m_hRoot, TVE_EXPAND);
        for (const char16_t* name : {u"one", u"two", u"three", u"four"})
            List().InsertItem(List().GetItemCount(), name, 0);

        QWidget* host = WindowBridge::Widget(&m_host);
        QApplication::setActiveWindow(host);
        // Mouse events and grabs depend on a window that is really on screen, so a host that never
        // gets exposed fails the setup and the test body is skipped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
        PumpAfxEvents();
    }
    void TearDown() override
    {
        // Capture and drag image are global and may still be set when an assertion stopped a test
        // halfway. The hit test also leaves its drag image up and relies on this.
        CWnd::ReleaseCapture();
        ImageList_EndDrag();
        // Members are destroyed in reverse order, the image lists before the views, so the
        // controls must let go of them here.
        Tree().SetImageList(nullptr, TVSIL_NORMAL);
        List().SetImageList(nullptr, LVSIL_SMALL);
        List().SetImageList(nullptr, LVSIL_NORMAL);
        m_host.DestroyWindow();
        PumpAfxEvents();
    }

    CTreeCtrl& Tree() { return m_tree.GetTreeCtrl(); }
    CListCtrl& List() { return m_list.GetListCtrl(); }
    TreeWidget* TreeView() { return TreeWidget::Of(&m_tree); }
    ListWidget* ListView() { return ListWidget::Of(&m_list); }
    // The panes are drawn inside the host's native window, so events are sent to this one window
    // with positions in its coordinates.
    QWindow* Window() { return WindowBridge::Widget(&m_host)->windowHandle(); }

    // Points of an item's label, in the host's (the top-level's) coordinates.
    QPoint TreePoint(HTREEITEM hItem)
    {
        RECT r;
        EXPECT_TRUE(Tree().GetItemRect(hItem, &r, TRUE));
        // Aims 4 pixels into the label at half its height: left 30, top 16 and bottom 32 give (34,
        // 24) in the control, which mapTo then shifts by the pane's place in the window.
        return TreeView()->mapTo(TreeView()->window(), QPoint(r.left + 4, (r.top + r.bottom) / 2));
    }
    QPoint ListPoint(int nItem)
    {
        RECT r;
        EXPECT_TRUE(List().GetItemRect(nItem, &r, LVIR_LABEL));
        return ListView()->mapTo(ListView()->window(), QPoint(r.left + 4, (r.top + r.bottom) / 2));
    }
    // Turns a widget's own coordinates into screen coordinates, which is what WindowFromPoint
    // takes.
    static POINT Global(const QWidget* widget, QPoint at)
    {
        const QPoint p = widget->mapToGlobal(at);
        return POINT{p.x(), p.y()};
    }

    // A press, a small move, a move past the drag distance and a move to `over`, where the
    // button comes up with `modifiers`.
    void DragTo(QPoint from, QPoint over, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Read from the application, as it can vary. With a distance of 10 the first move covers 1
        // pixel and starts nothing, while the second ends 13 to the right and does.
        const int distance = QApplication::startDragDistance();
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Window(), from + QPoint(0, 1));
        QTest::mouseMove(Window(), from + QPoint(distance + 3, 1));
        QTest::mouseMove(Window(), over);
        // The modifiers apply to the release alone. Held at the press, Control would change the
        // selection before the drag began.
        QTest::mouseRelease(Window(), Qt::LeftButton, modifiers, over);
    }

    CDragHost m_host;
    CTreeView m_tree;
    CListView m_list;
    std::unique_ptr<CImageList> m_icons;
    std::unique_ptr<CImageList> m_largeIcons;
    HTREEITEM m_hRoot = nullptr;
    // Children of the root in insertion order: 0 is Alpha, 1 is Beta, 2 is Gamma.
    std::vector<HTREEITEM> m_folders;
};

TEST_F(PaneDragTest, CapturedDragReachesTheHostAndLeavesBothControlsWorking)
{
    // Two rows selected: the drag takes both, and nothing on the way narrows them.
    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // The focus sits on row 2 while the drag starts on row 1, so the press lands on a selected row
    // that is not the focused one.
    List().SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Tree().SelectItem(m_folders[0]);
    PumpAfxEvents();

    const QPoint over = TreePoint(m_folders[2]);
    DragTo(ListPoint(1), over, Qt::ControlModifier);
    ASSERT_EQ(m_host.m_begins, std::vector<UINT>{LVN_BEGINDRAG});
    // Of the three moves, the first is too short and the second sets off the begin-drag, in which
    // the capture is taken. That leaves the last move and the release.
    ASSERT_EQ(m_host.m_captured.size(), 2u);
    EXPECT_EQ(m_host.m_captured[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(m_host.m_captured[0].nFlags, MK_LBUTTON);
    // The position is in the host's coordinates, although the press was in the list and the
    // pointer is over the tree.
    EXPECT_EQ(m_host.m_captured[0].point, CPoint(over.x(), over.y()));
    EXPECT_EQ(m_host.m_captured[1].message, WM_LBUTTONUP);
    // The left button is already up when its release is reported, so Control is the one flag left.
    EXPECT_EQ(m_host.m_captured[1].nFlags, MK_CONTROL);
    EXPECT_EQ(m_host.m_captured[1].point, CPoint(over.x(), over.y()));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(List().GetSelectedCount(), 2u);
    // A search from -1 starts before the first row, so it gives the lowest selected one.
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(Tree().GetSelectedItem(), m_folders[0]) << "the release over the tree is the host's";

    // The same the other way, from the tree to the list.
    m_host.m_captured.clear();
    DragTo(TreePoint(m_folders[1]), ListPoint(3));
    // m_begins was not cleared, so the list's code from the first drag is still in front.
    ASSERT_EQ(m_host.m_begins, (std::vector<UINT>{LVN_BEGINDRAG, TVN_BEGINDRAG}));
    ASSERT_EQ(m_host.m_captured.size(), 2u);
    EXPECT_EQ(m_host.m_captured[1].message, WM_LBUTTONUP);
    EXPECT_EQ(m_host.m_captured[1].nFlags, 0u);
    EXPECT_EQ(Tree().GetSelectedItem(), m_folders[0]) << "a drag moves no caret";
    EXPECT_EQ(List().GetSelectedCount(), 2u);

    // Afterwards both controls take clicks, double clicks and drags as ever.
    QTest::mouseMove(Window(), TreePoint(m_folders[1]));
    // A control that still believed its button was down after losing the release to the host would
    // not take this click.
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, TreePoint(m_folders[1]));
    EXPECT_EQ(Tree().GetSelectedItem(), m_folders[1]);
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, ListPoint(3));
    // A plain click replaces the selection, so the two dragged rows shrink to row 3 alone.
    EXPECT_EQ(List().GetSelectedCount(), 1u);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 3);
    QTest::mouseDClick(Window(), Qt::LeftButton, Qt::NoModifier, ListPoint(0));
    QTest::mouseDClick(Window(), Qt::LeftButton, Qt::NoModifier, TreePoint(m_folders[2]));
    EXPECT_EQ(m_host.m_dblClicks, (std::vector<UINT>{ID_LIST, ID_TREE}));
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(Tree().GetSelectedItem(), m_folders[2]);
    m_host.m_captured.clear();
    DragTo(ListPoint(0), TreePoint(m_folders[0]));
    // Two drags before and this one make three; a list that missed the earlier release would not
    // begin another.
    EXPECT_EQ(m_host.m_begins.size(), 3u);
    ASSERT_EQ(m_host.m_captured.size(), 2u);
    EXPECT_EQ(m_host.m_captured[1].message, WM_LBUTTONUP);
}

TEST_F(PaneDragTest, DragThatNobodyCapturesEndsInTheControl)
{
    // The control sees the release itself: the drag changed no selection, and the next
    // click works as ever.
    m_host.m_bTakeCapture = false;
    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    List().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    Tree().SelectItem(m_folders[0]);
    PumpAfxEvents();
    // Press and release fall in the same control but on different rows. Taken as a click, the
    // release would select row 3 instead of keeping rows 1 and 2.
    DragTo(ListPoint(1), ListPoint(3));
    DragTo(TreePoint(m_folders[1]), TreePoint(m_folders[2]));
    EXPECT_EQ(m_host.m_begins, (std::vector<UINT>{LVN_BEGINDRAG, TVN_BEGINDRAG}));
    EXPECT_EQ(List().GetSelectedCount(), 2u);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(Tree().GetSelectedItem(), m_folders[0]);
    // Row 1 was already selected along with row 2, so the count going from 2 to 1 shows that the
    // click had its effect.
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, ListPoint(1));
    EXPECT_EQ(List().GetSelectedCount(), 1u);
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, TreePoint(m_folders[1]));
    EXPECT_EQ(Tree().GetSelectedItem(), m_folders[1]);
}

TEST_F(PaneDragTest, WindowFromPointFindsThePaneButNotItsChildWindows)
{
    // Together with the four from the setup this makes 64 rows, more than the pane can show, so
    // the scroll bar appears.
    for (int i = 0; i < 60; ++i)
        List().InsertItem(List().GetItemCount(), u"more", 0);
    QTreeView* report = ListView()->ReportView();
    QHeaderView* header = report->header();
    QScrollBar* bar = report->verticalScrollBar();
    // The bar turns up when the view has done its layout, which takes event processing. Until then
    // its geometry is of no use for a hit test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }));
    QWidget* host = WindowBridge::Widget(&m_host);

    struct Case {
        const char* where;
        POINT point;
        // Null means that no CWnd is expected at the point.
        CWnd* pExpected;
    };
    // The scroll bar counts as part of the list, whereas the header is a window of its own and
    // gives null. In the host, x 215 lies in the gap between 210 and 220, and 20 past its width is
    // outside.
    const Case cases[] = {
        {"tree", Global(TreeView()->viewport(), QPoint(20, 20)), &m_tree},
        {"list", Global(report->viewport(), QPoint(40, 30)), &m_list},
        {"list's scroll bar", Global(bar, QPoint(bar->width() / 2, bar->height() / 2)), &m_list},
        {"list's header", Global(header->viewport(), QPoint(30, header->height() / 2)), nullptr},
        {"between the panes", Global(host, QPoint(215, 100)), &m_host},
        {"outside", Global(host, QPoint(host->width() + 20, 100)), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWnd::WindowFromPoint(c.point), c.pExpected) << c.where;

    // The drag image over the list hides nothing from the hit test.
    ASSERT_TRUE(ImageList_BeginDrag(m_icons->GetSafeHandle(), 0, 0, 0));
    ASSERT_TRUE(ImageList_DragEnter(m_list.GetSafeHwnd(), 40, 40));
    // The corner read next has a meaning only while the image is shown.
    ASSERT_TRUE(AfxGetDragImageInfo().bShown);
    const POINT onImage = AfxGetDragImageInfo().ptCorner;
    // The icon is 16 by 16, so 4 pixels in from its corner is a point the image covers.
    EXPECT_EQ(CWnd::WindowFromPoint(POINT{onImage.x + 4, onImage.y + 4}), &m_list);
}

TEST_F(PaneDragTest, DropHighlightShowsInEveryViewAndStandsApartFromTheCaret)
{
    // A drop target that is not selected, beside a row that is neither.
    List().SetItemState(2, LVIS_DROPHILITED, LVIS_DROPHILITED);
    for (DWORD type : {LVS_REPORT, LVS_LIST, LVS_ICON}) {
        // Clears the whole type field before setting the new type, so no bits of the previous view
        // are left to mix with it.
        m_list.ModifyStyle(LVS_TYPEMASK, type);
        PumpAfxEvents();
        // Fetched anew in each round, since the list shows another view after a change of type.
        QAbstractItemView* view = ListView()->CurrentView();
        const QImage shot = view->viewport()->grab().toImage();
        auto label = [&](int nItem) {
            RECT r;
            EXPECT_TRUE(List().GetItemRect(nItem, &r, LVIR_LABEL)) << type;
            // The rectangle is in the control's coordinates and the grab starts at the viewport's
            // corner, so it has to be mapped before pixels are looked up.
            return QRect(view->viewport()->mapFrom(ListView(), QPoint(r.left, r.top)),
                         QSize(r.right - r.left, r.bottom - r.top));
        };
        const QRect target = label(2);
        // A quarter of the label is enough to mean filled, as the text covers part of it: a label
        // of 60 by 16 has 960 pixels and needs more than 240.
        EXPECT_GT(HighlightedPixels(shot, target, view->palette()), target.width() * target.height() / 4) << type;
        // Row 0 is neither selected nor a drop target, so it shows that the colour is not simply
        // everywhere.
        EXPECT_EQ(HighlightedPixels(shot, label(0), view->palette()), 0) << type;
    }

    Tree().SelectItem(m_folders[0]);
    Tree().SelectDropTarget(m_folders[2]);
    // The grab should show the new caret and drop target, so pending events are handled first.
    PumpAfxEvents();
    const QImage shot = TreeView()->viewport()->grab().toImage();
    auto label = [&](HTREEITEM hItem) {
        RECT r;
        EXPECT_TRUE(Tree().GetItemRect(hItem, &r, TRUE));
        return QRect(TreeView()->viewport()->mapFrom(TreeView(), QPoint(r.left, r.top)),
                     QSize(r.right - r.left, r.bottom - r.top));
    };
    const QPalette palette = TreeView()->palette();
    const QRect target = label(m_folders[2]);
    const int nTarget = HighlightedPixels(shot, target, palette);
    const int nCaret = HighlightedPixels(shot, label(m_folders[0]), palette);
    EXPECT_GT(nTarget, target.width() * target.height() / 4);
    EXPECT_GT(nCaret, 0) << "the caret is still marked";
    // If the target has 900 highlighted pixels, the caret must stay below 300: enough for a mark,
    // too few for a fill.
    EXPECT_LT(nCaret, nTarget / 3) << "but not filled like the target";
    EXPECT_EQ(HighlightedPixels(shot, label(m_folders[1]), palette), 0);
    RECT caretRow;
    ASSERT_TRUE(Tree().GetItemRect(m_folders[0], &caretRow, FALSE));
    // The strip from the control's left edge to the start of the item's rectangle, at the height
    // of the row. The label check alone would miss a fill there.
    const QRect caretIndent(TreeView()->viewport()->mapFrom(TreeView(), QPoint(0, caretRow.top)),
                            QSize(caretRow.left, caretRow.bottom - caretRow.top));
    EXPECT_EQ(HighlightedPixels(shot, caretIndent, palette), 0) << "no part of the caret's row is filled";

    // Without a drop target the caret is the one highlighted item again.
    Tree().SelectDropTarget(nullptr);
    PumpAfxEvents();
    const QImage after = TreeView()->viewport()->grab().toImage();
    // The threshold still comes from the former target's label; it serves as the yardstick for a
    // filled label of similar size.
    EXPECT_GT(HighlightedPixels(after, label(m_folders[0]), palette), target.width() * target.height() / 4);
    EXPECT_EQ(HighlightedPixels(after, label(m_folders[2]), palette), 0);
}

}  // namespace
