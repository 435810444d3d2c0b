// Drag and drop with the real mouse on the real frame: press on a row or a tree item, move
// past the drag distance, move on to the target and release there. Every case looks at
// the disk afterwards and at the frame's drag state, which must be gone however the drag
// ended.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <ostream>
#include <string>

#include "app/MainFrame.h"
#include "platform/afx/drag_image.h"
#include "res/resource.h"
#include "tests/transfer/transfer_support.h"

namespace {

// Drives drags inside the window with press, move and release events, and checks the files, the
// panes and the frame's drag state after each. A test first opens a folder, which fills the list
// and sets the selection that will be dragged, and then works out its points, since these depend
// on what is shown. Drag does a whole gesture in one call; tests that look at the highlight or
// change keys in the middle send the steps themselves. The Drop table covers drops on a target,
// including those that fail with a message, and the tests after it cover keys, releases off
// target, the root item and the highlight.
class DragTest : public PointerTest {
protected:
    // The checks count on these numbers: A has five entries, two of them folders, and B has one
    // file.
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("A")
            .File("A/f1.txt", "one")
            .File("A/f2.txt", "two")
            .File("A/f3.txt", "three")
            .Folder("A/Dest")
            .Folder("A/Sub")
            .File("A/Sub/s.txt", "sub")
            .Folder("B")
            .File("B/b.txt", "bee");
    }

    // Presses at `from`, moves past the drag distance and on to `to` in a few steps, and
    // releases there; every event goes to the frame's window, as the pointer does.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers atRelease = Qt::NoModifier)
    {
        QWindow* frame = FrameWindow();
        QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, from);
        // Beyond the drag distance by three pixels, so that the press becomes a drag and not a
        // click. With a distance of 10 this is (13, 2) from the press.
        const QPoint start = from + QPoint(QApplication::startDragDistance() + 3, 2);
        QTest::mouseMove(frame, start);
        PumpEvents();
        for (int i = 1; i <= 4; ++i) {
            // Multiplying before dividing makes the last step land exactly on `to`. From (10, 20)
            // to (110, 60) the stops are (35, 30), (60, 40), (85, 50) and (110, 60).
            QTest::mouseMove(frame, start + (to - start) * i / 4);
            PumpEvents();
        }
        // The press was made without keys, so a case that passes Ctrl here tests the keys held
        // when the button goes up. The pump lets the transfer and the refresh finish before the
        // caller looks at the disk.
        QTest::mouseRelease(frame, Qt::LeftButton, atRelease, to);
        PumpEvents();
    }
};

// ---- Drops that transfer --------------------------------------------------------------------

enum class From { ListRows, TreeItem };
enum class Onto { ListRow, TreeItem };

// One gesture and what it must leave behind. `present` and `absent` are paths under the device's
// root; `messages` lists the expected texts in order, and empty means that no box may show.
struct DropCase {
    const char* name;
    From from;
    const char16_t* source;  // the row (list) or the folder path (tree) pressed on
    Onto onto;
    const char16_t* target;  // the row (list) or the folder path (tree) released on
    Qt::KeyboardModifiers atRelease;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    Texts messages;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// DropCase.
void PrintTo(const DropCase& c, std::ostream* os)
{
    *os << c.name;
}

class Drop : public DragTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Drop, TransfersAndRefreshes)
{
    const DropCase& c = GetParam();
    // For a drag from the list three files are selected, whichever of them is pressed, and all
    // three must travel together. For a drag from the tree no rows are named to select.
    if (c.from == From::ListRows)
        OpenFolder(u"\\A", {u"f1.txt", u"f2.txt", u"f3.txt"});
    else
        OpenFolder(u"\\A");
    // Nothing opens by itself during a drag: what is dragged or hit must show before it.
    Tree()->GetTreeCtrl().Expand(TreeItem(u"\\A"), TVE_EXPAND);
    PumpEvents();
    // Taken after the expansion and the pump: opening \A puts its subfolders above \B, so points
    // measured earlier would hit the wrong items.
    const QPoint from = c.from == From::ListRows ? RowPoint(c.source) : TreePoint(c.source);
    const QPoint to = c.onto == Onto::ListRow ? RowPoint(c.target) : TreePoint(c.target);
    Drag(from, to, c.atRelease);

    EXPECT_EQ(TakeMessages(), c.messages);
    for (const std::string& path : c.present)
        EXPECT_TRUE(device.Exists(path)) << path;
    for (const std::string& path : c.absent)
        EXPECT_FALSE(device.Exists(path)) << path;
    // The list shows the folder as the disk has it now; the tree too.
    EXPECT_EQ(RecordNames(List()).size(), static_cast<std::size_t>(device.CountEntries("A")));
    // Dest stays under \A in each case, so there are two children while A/Sub is there and one
    // once it has been moved away.
    EXPECT_EQ(ChildLabels(TreeItem(u"\\A")).size(), static_cast<std::size_t>(device.IsFolder("A/Sub") ? 2 : 1));
    ExpectNoDrag();
}

// The pressed row differs from case to case to show that it does not matter which selected one is
// taken. Onto a file row each file fails by itself with its own message, f2.txt among them though
// it is the target. A folder dropped on itself fails both ways with different texts: a move
// reports the path \A\Sub\Sub, a copy says that source and destination are the same.
INSTANTIATE_TEST_SUITE_P(Cases, Drop,
                         ::testing::Values(DropCase{"ThreeRowsOntoAFolderRowMove",
                                                    From::ListRows,
                                                    u"f2.txt",
                                                    Onto::ListRow,
                                                    u"Dest",
                                                    Qt::NoModifier,
                                                    {"A/Dest/f1.txt", "A/Dest/f2.txt", "A/Dest/f3.txt"},
                                                    {"A/f1.txt", "A/f2.txt", "A/f3.txt"},
                                                    {}},
                                           DropCase{"CtrlAtTheReleaseCopies",
                                                    From::ListRows,
                                                    u"f1.txt",
                                                    Onto::ListRow,
                                                    u"Dest",
                                                    Qt::ControlModifier,
                                                    {"A/Dest/f1.txt", "A/Dest/f3.txt", "A/f1.txt", "A/f3.txt"},
                                                    {},
                                                    {}},
                                           DropCase{"RowsOntoATreeFolder",
                                                    From::ListRows,
                                                    u"f3.txt",
                                                    Onto::TreeItem,
                                                    u"\\B",
                                                    Qt::NoModifier,
                                                    {"B/f1.txt", "B/f2.txt", "B/f3.txt", "B/b.txt"},
                                                    {"A/f1.txt"},
                                                    {}},
                                           DropCase{"TreeFolderOntoAFolderRow",
                                                    From::TreeItem,
                                                    u"\\A\\Sub",
                                                    Onto::ListRow,
                                                    u"Dest",
                                                    Qt::NoModifier,
                                                    {"A/Dest/Sub/s.txt"},
                                                    {"A/Sub"},
                                                    {}},
                                           DropCase{"TreeFolderOntoAnotherTreeFolderCopies",
                                                    From::TreeItem,
                                                    u"\\A\\Sub",
                                                    Onto::TreeItem,
                                                    u"\\B",
                                                    Qt::ControlModifier,
                                                    {"B/Sub/s.txt", "A/Sub/s.txt"},
                                                    {},
                                                    {}},
                                           DropCase{"RowsOntoAFileRowReportEach",
                                                    From::ListRows,
                                                    u"f1.txt",
                                                    Onto::ListRow,
                                                    u"f2.txt",
                                                    Qt::NoModifier,
                                                    {"A/f1.txt", "A/f2.txt", "A/f3.txt"},
                                                    {},
                                                    {u"Cannot move f1.txt to \\A\\f2.txt\\f1.txt",
                                                     u"Cannot move f2.txt to \\A\\f2.txt\\f2.txt",
                                                     u"Cannot move f3.txt to \\A\\f2.txt\\f3.txt"}},
                                           DropCase{"TreeFolderOntoItselfMoves",
                                                    From::TreeItem,
                                                    u"\\A\\Sub",
                                                    Onto::TreeItem,
                                                    u"\\A\\Sub",
                                                    Qt::NoModifier,
                                                    {"A/Sub/s.txt"},
                                                    {"A/Sub/Sub"},
                                                    {u"Cannot move Sub to \\A\\Sub\\Sub"}},
                                           DropCase{
                                               "TreeFolderOntoItselfCopies",
                                               From::TreeItem,
                                               u"\\A\\Sub",
                                               Onto::TreeItem,
                                               u"\\A\\Sub",
                                               Qt::ControlModifier,
                                               {"A/Sub/s.txt"},
                                               {"A/Sub/Sub"},
                                               {u"Cannot copy Sub: The source and destination folders are the same"}}));

// Ctrl held while moving but let go before the release moves.
TEST_F(DragTest, OnlyTheKeysAtTheReleaseCount)
{
    OpenFolder(u"\\A", {u"f1.txt"});
    QWindow* frame = FrameWindow();
    const QPoint from = RowPoint(u"f1.txt");
    const QPoint to = RowPoint(u"Dest");
    QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(frame, from + QPoint(QApplication::startDragDistance() + 3, 0));
    // Ctrl goes down with the drag under way and is still held when the pointer reaches Dest, so a
    // copy would be the result if the keys of the last move counted. They count for a drag from
    // another program, but not here.
    QTest::keyPress(frame, Qt::Key_Control);
    QTest::mouseMove(frame, to);
    QTest::keyRelease(frame, Qt::Key_Control);
    QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, to);
    PumpEvents();
    // The source's absence is what tells a move from a copy; the file in Dest would be there
    // either way.
    EXPECT_TRUE(device.Exists("A/Dest/f1.txt"));
    EXPECT_FALSE(device.Exists("A/f1.txt"));
    ExpectNoDrag();
}

// ---- Drags that end without a transfer -------------------------------------------------------

TEST_F(DragTest, ReleaseAwayFromAnyTargetTransfersNothing)
{
    OpenFolder(u"\\A", {u"f1.txt"});
    RECT rcTree{};
    RECT rcList{};
    Tree()->GetWindowRect(&rcTree);
    List()->GetWindowRect(&rcList);
    // The middle of the gap between the panes, in screen coordinates turned into the frame's: with
    // the tree ending at 200 and the list starting at 206, x is 203 before the mapping.
    const QPoint splitterBar = FrameWidget()->mapFromGlobal(
        QPoint((rcTree.right + rcList.left) / 2, (rcTree.top + rcTree.bottom) / 2));
    // Six pixels above the list's top edge, which is outside the list and so no target of its own.
    const QPoint commandBar = FrameWidget()->mapFromGlobal(QPoint((rcList.left + rcList.right) / 2, rcList.top - 6));
    auto* header = static_cast<QWidget*>(List()->GetWidget())->findChild<QHeaderView*>();
    // The header is looked up among the widget's children. These two assertions stop the test
    // before a null or hidden header gives a point that tests nothing.
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(header->isVisible());
    const QPoint onHeader = header->mapTo(FrameWidget(), header->rect().center());
    const QPoint outside(-40, -40);
    RECT rcTreeClient{};
    Tree()->GetClientRect(&rcTreeClient);
    // Four pixels above the bottom of the tree's client area. This is empty space as long as the
    // few items shown do not reach down that far.
    const QPoint belowItems = InFrame(Tree(), POINT{rcTreeClient.right / 2, rcTreeClient.bottom - 4});

    const std::pair<const char*, QPoint> cases[] = {
        {"the list below its rows", BelowRows()}, {"the tree below its items", belowItems},
        {"the column header", onHeader},          {"the command bar", commandBar},
        {"the splitter bar", splitterBar},        {"outside the window", outside},
    };
    for (const auto& [name, at] : cases) {
        SCOPED_TRACE(name);
        // Opened again in each round, so that every place starts from the same selection and no
        // round builds on what the last one left.
        OpenFolder(u"\\A", {u"f1.txt"});
        // Noted before the drag and compared after it: the number of rows and the first row's
        // record show whether the list was filled again without need.
        const int nRows = ListCtrl().GetItemCount();
        const LPARAM firstRecord = static_cast<LPARAM>(ListCtrl().GetItemData(0));
        // Over the folder row on the way, then on to the place of the release.
        QWindow* frame = FrameWindow();
        const QPoint from = RowPoint(u"f1.txt");
        QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(frame, from + QPoint(QApplication::startDragDistance() + 3, 0));
        QTest::mouseMove(frame, RowPoint(u"Dest"));
        // Proves that a drag was really running and had a target. Without this check the case
        // would also pass if the drag had never started.
        EXPECT_NE(ListCtrl().GetItemState(Row(u"Dest"), LVIS_DROPHILITED), 0u);
        QTest::mouseMove(frame, at);
        // Released with Ctrl, so neither a move nor a copy may come of it, and the target
        // highlighted on the way must not be used in place of the missing one.
        QTest::mouseRelease(frame, Qt::LeftButton, Qt::ControlModifier, at);
        PumpEvents();

        EXPECT_EQ(TakeMessages(), Texts{});
        EXPECT_TRUE(device.Exists("A/f1.txt"));
        EXPECT_FALSE(device.Exists("A/Dest/f1.txt"));
        // No refill: the same rows with the same records.
        EXPECT_EQ(ListCtrl().GetItemCount(), nRows);
        EXPECT_EQ(static_cast<LPARAM>(ListCtrl().GetItemData(0)), firstRecord);
        EXPECT_EQ(ListCtrl().GetNextItem(-1, LVNI_DROPHILITED), -1);
        ExpectNoDrag();
    }
}

TEST_F(DragTest, TheRootItemCannotBeDragged)
{
    OpenFolder(u"\\A");
    QWindow* frame = FrameWindow();
    // The path "\\" is a single backslash, the root item at the top of the tree.
    const QPoint from = TreePoint(u"\\");
    QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(frame, from + QPoint(QApplication::startDragDistance() + 3, 0));
    PumpEvents();
    // The pointer is past the drag distance here, where another item would already be dragged.
    ExpectNoDrag();
    // Carries on to a folder that would accept a drop, so that a drag starting late would show up
    // as a new entry in B.
    QTest::mouseMove(frame, TreePoint(u"\\B"));
    QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, TreePoint(u"\\B"));
    PumpEvents();
    ExpectNoDrag();
    // Still b.txt alone; anything more would mean that the gesture had copied or moved something.
    EXPECT_EQ(device.CountEntries("B"), 1);
}

// The highlight follows the pointer between the panes, and the image with it; a second drag
// starts clean.
TEST_F(DragTest, HighlightAndImageFollowThePointer)
{
    OpenFolder(u"\\A", {u"f1.txt"});
    QWindow* frame = FrameWindow();
    CTreeCtrl& tree = Tree()->GetTreeCtrl();
    const QPoint from = RowPoint(u"f1.txt");
    QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(frame, from + QPoint(QApplication::startDragDistance() + 3, 0));
    PumpEvents();
    // The lines below are about a drag in progress, so the test ends here if none has begun.
    ASSERT_NE(Frame()->m_pDragImage, nullptr);
    // The pointer has moved by a few pixels and is still over the list, so the list is the view
    // under the drag. The mouse capture, though, belongs to the frame, which then gets the moves
    // over both panes.
    EXPECT_EQ(Frame()->m_pDragView, static_cast<CWnd*>(List()));
    EXPECT_EQ(CWnd::GetCapture(), static_cast<CWnd*>(Frame()));

    QTest::mouseMove(frame, RowPoint(u"Dest"));
    PumpEvents();
    EXPECT_NE(ListCtrl().GetItemState(Row(u"Dest"), LVIS_DROPHILITED), 0u);
    DragImageInfo image = AfxGetDragImageInfo();
    EXPECT_TRUE(image.bShown);
    QPoint global = frame->mapToGlobal(RowPoint(u"Dest"));
    // The image hangs with its corner 16 pixels left of and above the pointer: with the pointer at
    // (300, 200) on the screen the corner is at (284, 184).
    EXPECT_EQ(QPoint(image.ptCorner.x, image.ptCorner.y), global - QPoint(16, 16));

    QTest::mouseMove(frame, TreePoint(u"\\B"));
    PumpEvents();
    // Crossing into the tree changes the view under the drag, and with it the highlight: the
    // list's goes, the tree's comes, and the image stays shown all the while.
    EXPECT_EQ(Frame()->m_pDragView, static_cast<CWnd*>(Tree()));
    EXPECT_EQ(ListCtrl().GetNextItem(-1, LVNI_DROPHILITED), -1);
    EXPECT_EQ(tree.GetDropHilightItem(), TreeItem(u"\\B"));
    EXPECT_TRUE(AfxGetDragImageInfo().bShown);

    // Off the panes the image hides, and the tree's highlight goes back to the caret.
    QTest::mouseMove(frame, QPoint(-30, -30));
    PumpEvents();
    EXPECT_EQ(Frame()->m_pDragView, nullptr);
    EXPECT_FALSE(AfxGetDragImageInfo().bShown);
    // For the tree "no target" means that the highlight equals the selection, not that it is null.
    EXPECT_EQ(tree.GetDropHilightItem(), tree.GetSelectedItem());

    QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30));
    PumpEvents();
    ExpectNoDrag();

    // The next drag has no target from the last one and works as the first did.
    EXPECT_EQ(List()->m_nDropItem, -1);
    // Null here and -1 in the list are the values for no target. A leftover from the first drag
    // could make the second treat an old item as its current target.
    EXPECT_EQ(Tree()->m_hDropItem, nullptr);
    // Possible because the release outside the window moved nothing: f1.txt is still in A, and the
    // same gesture now ends on a folder row and has to move it.
    Drag(RowPoint(u"f1.txt"), RowPoint(u"Dest"));
    EXPECT_TRUE(device.Exists("A/Dest/f1.txt"));
    ExpectNoDrag();
}

}  // namespace
