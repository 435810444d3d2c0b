// The window on the desktop: the widths that the profile keeps in the handheld's pixels are
// shown wide enough for the desktop's font and come back exactly as they were unless the
// person drags them, and the frame opens where it was, or at a size that suits the screen.
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTreeView>
#include <QWidget>

#include <ctime>
#include <string>

#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "platform/afx/device_units.h"
#include "platform/afx/list_widget.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

// A late evening near the end of a year: the widest date text there is.
std::time_t WidestDate()
{
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 28;
    when.tm_hour = 22;
    when.tm_min = 58;
    when.tm_isdst = -1;
    return std::mktime(&when);
}

// The desktop's font for a span of a test, by its pixel size.
class ScopedAppFont {
public:
    explicit ScopedAppFont(int nPixelSize) : m_previous(QApplication::font())
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(nPixelSize);
        QApplication::setFont(font);
    }
    ~ScopedAppFont() { QApplication::setFont(m_previous); }

private:
    QFont m_previous;
};

class WindowFitTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("Docs").SizedFile("Docs/report.txt", 1954 * 1024).ModifiedAt("Docs/report.txt", WidestDate());
    }

    QWidget* FrameWidget() const { return static_cast<QWidget*>(Frame()->GetWidget()); }
    QHeaderView* Header() const { return ListWidget::Of(List())->ReportView()->header(); }
    QSplitter* Splitter() const { return static_cast<QSplitter*>(Frame()->m_wndSplitter.GetWidget()); }
    std::u16string RowText(int nRow, int nColumn) const
    {
        WCHAR sz[MAX_PATH];
        List()->GetListCtrl().GetItemText(nRow, nColumn, sz, MAX_PATH);
        return sz;
    }
    // The pixels that a row's text needs in its column, with the cell's margins.
    int Needed(const std::u16string& text) const
    {
        const QTreeView* pView = ListWidget::Of(List())->ReportView();
        return pView->fontMetrics().horizontalAdvance(QString::fromStdU16String(text)) + 8;
    }
    // Presses at a point of the frame's window, moves by dx, and lets go, as a person's
    // mouse does through the window system.
    void DragInFrame(QPoint from, int dx)
    {
        QWindow* pWindow = FrameWidget()->windowHandle();
        QTest::mousePress(pWindow, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(pWindow, from + QPoint(dx / 2, 0));
        QTest::mouseMove(pWindow, from + QPoint(dx, 0));
        QTest::mouseRelease(pWindow, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
        PumpEvents();
    }
};

TEST_F(WindowFitTest, TheFirstStartShowsTheRootsLabelAndTheColumnTextsWhole)
{
    ASSERT_GT(AfxDeviceScale(), 1.0) << "the desktop's font is expected to be wider than the handheld's";
    ASSERT_TRUE(SelectFolder(u"\\Docs"));
    ASSERT_EQ(List()->GetListCtrl().GetItemCount(), 1);

    // The tree pane is wide enough for its root's label, the columns for their texts.
    RECT label{};
    CTreeCtrl& tree = Tree()->GetTreeCtrl();
    ASSERT_TRUE(tree.GetItemRect(tree.GetRootItem(), &label, TRUE));
    RECT client{};
    Tree()->GetClientRect(&client);
    EXPECT_LE(label.right, client.right) << "\"My Handheld PC\" is cut";
    for (const int nColumn : {kColumnSize, kColumnModified}) {
        SCOPED_TRACE(Narrow(RowText(0, nColumn)));
        EXPECT_LE(Needed(RowText(0, nColumn)), Header()->sectionSize(nColumn));
    }
    EXPECT_EQ(Narrow(RowText(0, kColumnSize)), "1954K");

    // What the profile keeps stays the handheld's numbers.
    Close();
    EXPECT_EQ(profile.Read("Splitter", "Column0"), 125);
    const int documented[] = {140, 37, 66, 90};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(profile.Read("FolderView", "Column" + std::to_string(i)), documented[i]);
}

TEST_F(WindowFitTest, DraggedWidthsAreStoredInTheHandheldsPixels)
{
    // The bar between the panes, by the mouse.
    QWidget* pHandle = Splitter()->handle(1);
    ASSERT_NE(pHandle, nullptr);
    const QPoint bar = pHandle->mapTo(FrameWidget(), pHandle->rect().center());
    DragInFrame(bar, 60);
    const int cxTree = Splitter()->sizes().at(0);
    ASSERT_NE(cxTree, AfxDeviceToPixels(125)) << "the bar did not move";

    // The divider after the "Size" column, which is in view however many columns follow.
    QHeaderView* pHeader = Header();
    const int cxBefore = pHeader->sectionSize(kColumnSize);
    const QPoint divider = pHeader->viewport()->mapTo(
        FrameWidget(), QPoint(pHeader->sectionViewportPosition(kColumnSize) + cxBefore - 1, pHeader->height() / 2));
    DragInFrame(divider, 41);
    const int cxSize = pHeader->sectionSize(kColumnSize);
    ASSERT_NE(cxSize, cxBefore) << "the divider did not move";

    Close();
    EXPECT_EQ(profile.Read("Splitter", "Column0"), AfxPixelsToDevice(cxTree));
    EXPECT_EQ(profile.Read("FolderView", "Column1"), AfxPixelsToDevice(cxSize));
    EXPECT_EQ(profile.Read("FolderView", "Column0"), 140) << "a column not dragged keeps its width";

    ASSERT_TRUE(Start());
    EXPECT_EQ(List()->GetListCtrl().GetColumnWidth(kColumnSize), AfxPixelsToDevice(cxSize));
}

TEST_F(WindowFitTest, WidthsNobodyChangedAreWrittenBackAsTheyWereRead)
{
    // Odd widths, under a font narrower than the handheld's (where pixels and back round
    // several widths into one) and one much wider.
    const int widths[] = {1, 2, 3, 7, 13, 37, 61, 99, 127, 331, 1001};
    for (const int nPixelSize : {6, 23}) {
        const ScopedAppFont font(nPixelSize);
        for (const int cx : widths) {
            SCOPED_TRACE("font " + std::to_string(nPixelSize) + "px, width " + std::to_string(cx));
            Close();
            profile.Write("Splitter", "Column0", cx);
            for (int i = 0; i < 4; ++i)
                profile.Write("FolderView", "Column" + std::to_string(i), cx + i);
            ASSERT_TRUE(Start());
            Close();
            EXPECT_EQ(profile.Read("Splitter", "Column0"), cx);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(profile.Read("FolderView", "Column" + std::to_string(i)), cx + i);
        }
    }
}

// ---- Where the window opens ---------------------------------------------------------------

TEST_F(WindowFitTest, TheFirstStartSuitsTheScreenAndTheWindowComesBackWhereItWas)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize first = FrameWidget()->size();
    EXPECT_EQ(first.width(), std::clamp(room.width() * 2 / 3, std::min(760, room.width()), room.width()));
    EXPECT_EQ(first.height(), std::clamp(room.height() * 2 / 3, std::min(480, room.height()), room.height()));
    EXPECT_TRUE(room.contains(FrameWidget()->geometry())) << "the window is not on the screen";

    FrameWidget()->resize(700, 520);
    FrameWidget()->move(room.left() + 23, room.top() + 41);
    PumpEvents();
    const QPoint pos = FrameWidget()->pos();
    Close();
    EXPECT_EQ(profile.Read("Window", "Left"), pos.x());
    EXPECT_EQ(profile.Read("Window", "Top"), pos.y());
    EXPECT_EQ(profile.Read("Window", "Width"), 700);
    EXPECT_EQ(profile.Read("Window", "Height"), 520);
    EXPECT_EQ(profile.Read("Window", "Maximized"), 0);

    ASSERT_TRUE(Start());
    EXPECT_EQ(FrameWidget()->size(), QSize(700, 520));
    EXPECT_EQ(FrameWidget()->pos(), pos);
}

TEST_F(WindowFitTest, APlaceOffEveryScreenOrNoPlaceAtAllIsNotUsed)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    Close();
    ASSERT_TRUE(Start());
    const QRect fresh = FrameWidget()->geometry();
    const struct {
        const char* what;
        int x, y, cx, cy;
    } cases[] = {
        {"right of every screen", room.right() + 200, room.top(), 600, 400},
        {"above every screen", room.left(), room.top() - 2000, 600, 400},
        {"only a sliver on the screen", room.right() - 10, room.top() + 10, 600, 400},
        {"no size", room.left(), room.top(), 0, 400},
        {"a negative size", room.left(), room.top(), 600, -400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Close();
        profile.Write("Window", "Left", c.x);
        profile.Write("Window", "Top", c.y);
        profile.Write("Window", "Width", c.cx);
        profile.Write("Window", "Height", c.cy);
        ASSERT_TRUE(Start());
        EXPECT_EQ(FrameWidget()->geometry(), fresh);
    }

    // Larger than the screen: on it, but no larger than its room.
    Close();
    profile.Write("Window", "Left", room.left());
    profile.Write("Window", "Top", room.top());
    profile.Write("Window", "Width", room.width() + 900);
    profile.Write("Window", "Height", room.height() + 900);
    ASSERT_TRUE(Start());
    EXPECT_LE(FrameWidget()->width(), room.width());
    EXPECT_LE(FrameWidget()->height(), room.height());
}

}  // namespace
