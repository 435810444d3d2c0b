// Drags with other programs. Their drags reach the frame's window as Qt's drag events,
// which a test sends as the window system would; our drag that leaves the window runs a
// hook in place of the desktop's loop, which plays the other program, or brings the drag
// back over our own window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <ostream>
#include <string>
#include <vector>

#include "platform/afx/desktop_drag_hook.h"
#include "platform/win32/device.h"
#include "res/resource.h"
#include "tests/transfer/transfer_support.h"

namespace {

// Tests drags and a paste that cross between the frame's window and other programs, in both
// directions. Incoming drags go through DragOver, which sends enter, move and drop events straight
// to the frame's widget; the tests then look at the disk, the message boxes and the highlight.
// Outgoing drags start in DragRowsOut with mouse events, and the installed hook runs in their
// middle: what it returns is the other program's answer, and it may send the drag back through
// DragOver. The tests share two folder trees, `device`, which the panes show, and `outside`, whose
// file lies beyond that root. A hook has to be installed before the mouse moves out.
constexpr Qt::DropActions kCopyOrMove = Qt::CopyAction | Qt::MoveAction;

class DesktopDragTest : public PointerTest {
protected:
    // The folder outside the root came second and took the root for itself: the device's again.
    DesktopDragTest() { DeviceSetRoot(device.Host(), nullptr); }

    // Fills `outside` too, so it has to run on the finished object: a virtual call made from the
    // base's constructor would not reach this override, and `outside` would not exist yet. Folder
    // A starts with three entries, f1.txt, f2.txt and Dest, which the row counts below build on.
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("A")
            .File("A/f1.txt", "one")
            .File("A/f2.txt", "two")
            .Folder("A/Dest")
            .Folder("B")
            .File("B/b.txt", "bee");
        outside.File("out.txt", "outside");
    }

    void TearDown() override
    {
        // The hooks are lambdas that capture a test's locals by reference. Those locals are gone
        // once the test body ends, so a hook left installed would write through dangling
        // references in the next drag that leaves the window.
        AfxSetDesktopDragHook(nullptr);
        PointerTest::TearDown();
    }

    std::string Url(const std::string& hostPath) const
    {
        return QUrl::fromLocalFile(QString::fromStdString(hostPath)).toEncoded().toStdString();
    }

    // The URLs as a peer offers them: a uri-list of one line each.
    static void SetUris(QMimeData& data, const std::vector<std::string>& urls)
    {
        QByteArray list;
        // Each line gets its CR LF, the last one too. The URLs come in as plain strings, so a test
        // can offer a web address or a file that does not exist just as easily as a real one.
        for (const std::string& url : urls)
            list += QByteArray::fromStdString(url) + "\r\n";
        data.setData(QStringLiteral("text/uri-list"), list);
    }

    // A drag as Qt hands it to the frame's window: it enters, moves to `to`, and is dropped
    // there. Returns the action the drop was taken with, IgnoreAction when refused.
    Qt::DropAction DragOver(const QMimeData& data, QPoint to, Qt::KeyboardModifiers keys, Qt::DropActions allowed,
                            bool bDrop = true)
    {
        QWidget* frame = FrameWidget();
        // The enter happens one pixel below `to`, so the move that follows brings a changed
        // position. Both events keep a pointer to `data`, which must outlive the calls.
        QDragEnterEvent enter(to + QPoint(0, 1), allowed, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(frame, &enter);
        QDragMoveEvent move(to, allowed, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(frame, &move);
        // Without the drop the drag is left hovering: neither a drop nor a leave is sent. The
        // caller can then look at the highlight, or send a drop of its own with other keys, and
        // gets the action that the move was answered with.
        if (!bDrop)
            return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        // By the time of a drop the button is already up, hence NoButton here and LeftButton in
        // the two events before it. The keys are the same for all three.
        QDropEvent drop(QPointF(to), allowed, &data, Qt::NoButton, keys);
        QCoreApplication::sendEvent(frame, &drop);
        // The transfer runs after the drop has been answered.
        PumpEvents();
        // The accepted flag is asked first because a drop event carries a drop action even when
        // nobody accepted it; a refusal would otherwise read as a move or a copy.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    // Presses on a row and moves until the pointer has left the window, where the drag
    // becomes the desktop's; then releases there.
    void DragRowsOut(const std::u16string& row)
    {
        QWindow* frame = FrameWindow();
        // A press on a row that OpenFolder has selected drags the whole selection: with f1.txt and
        // f2.txt selected and f1.txt pressed, both are offered. The point is taken after the
        // folder is open, since it depends on where the row stands.
        const QPoint from = RowPoint(row);
        QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, from);
        // Three pixels more than the drag distance, so the press surely turns into a drag: with a
        // distance of 10 the pointer moves by (13, 2). The pump lets the drag begin inside the
        // window before the pointer leaves it.
        QTest::mouseMove(frame, from + QPoint(QApplication::startDragDistance() + 3, 2));
        PumpEvents();
        // Coordinates are relative to the frame's window, so x = -30 lies 30 pixels left of its
        // edge. The release below uses the same point and so cannot count as a drop on a pane.
        QTest::mouseMove(frame, QPoint(-30, 40));
        PumpEvents();
        QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, QPoint(-30, 40));
        PumpEvents();
    }

    // Members are built before the constructor body runs, so this folder takes the root first and
    // the body's DeviceSetRoot gives it back to `device`. Moving that call to anywhere earlier
    // would leave the panes showing this folder.
    TempDevice outside;
};

// ---- Another program's files dropped on the panes --------------------------------------------

enum class Onto { Row, TreeItem, BelowRows };

// One row of the table: what is offered, where it is dropped and with which keys, then the answer,
// the files and the messages expected afterwards.
struct ForeignCase {
    const char* name;
    std::vector<std::string> inside;  // device files offered, by their URLs
    bool bOutside;                    // a file outside the root offered as well
    Onto onto;
    // A row's name for Row, a folder path for TreeItem, and null for BelowRows, where it is not
    // read.
    const char16_t* target;
    Qt::KeyboardModifiers keys;
    Qt::DropActions allowed;
    // The answer to the drop, not the outcome of the transfer: the drop onto a file row is
    // answered with a move, and the move of the file fails afterwards with a message.
    Qt::DropAction taken;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    Texts messages;
};

// GoogleTest calls this overload when it prints a parameter; without it a failing case would show
// as raw bytes instead of its name.
void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForeignDrop : public DesktopDragTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignDrop, IsCarriedOutAsThePanesOwn)
{
    const ForeignCase& c = GetParam();
    OpenFolder(u"\\A");
    QMimeData data;
    std::vector<std::string> urls;
    for (const std::string& rel : c.inside)
        urls.push_back(Url(device.Host(rel)));
    if (c.bOutside)
        urls.push_back(Url(outside.Host("out.txt")));
    SetUris(data, urls);
    // Worked out after OpenFolder, because the points depend on the rows and items now shown. Just
    // the chosen branch is evaluated, so the null target of the BelowRows case never reaches
    // RowPoint or TreePoint.
    const QPoint to = c.onto == Onto::Row        ? RowPoint(c.target)
                      : c.onto == Onto::TreeItem ? TreePoint(c.target)
                                                 : BelowRows();

    // DragOver pumps events after the drop, so when it returns the transfer has run and the disk
    // and the boxes can be checked at once.
    EXPECT_EQ(DragOver(data, to, c.keys, c.allowed), c.taken);

    EXPECT_EQ(TakeMessages(), c.messages);
    for (const std::string& path : c.present)
        EXPECT_TRUE(device.Exists(path)) << path;
    for (const std::string& path : c.absent)
        EXPECT_FALSE(device.Exists(path)) << path;
    // Holds for the accepted moves as well: a file that was left out of the transfer must not
    // vanish from where it lies.
    EXPECT_TRUE(outside.Exists("out.txt"));
    // The list must have followed the disk. In the first case A goes from three entries to one,
    // Dest, so one row is expected; a list that was not refreshed would still have three.
    EXPECT_EQ(RecordNames(List()).size(), static_cast<std::size_t>(device.CountEntries("A")));
    // GetNextItem returns -1 when no row has the asked state, so no drop highlight may remain,
    // whether the drop was taken or refused.
    EXPECT_EQ(ListCtrl().GetNextItem(-1, LVNI_DROPHILITED), -1);
    ExpectNoDrag();
}

const Texts kNoMessages;

// The cases fix how the action is chosen. With both allowed, no key means move and Ctrl means
// copy; a source that allows just one gets that one, but Ctrl over a move-only source is refused
// rather than turned into a move. A file row is accepted as if it were a folder, so f1.txt on
// f2.txt fails on the path \A\f2.txt\f1.txt. Files outside the root are named in a box and the
// rest is still moved; when nothing else was offered, the drop itself is refused, with the box all
// the same.
INSTANTIATE_TEST_SUITE_P(Cases, ForeignDrop,
                         ::testing::Values(ForeignCase{"OntoAFolderRowMoves",
                                                       {"A/f1.txt", "A/f2.txt"},
                                                       false,
                                                       Onto::Row,
                                                       u"Dest",
                                                       Qt::NoModifier,
                                                       kCopyOrMove,
                                                       Qt::MoveAction,
                                                       {"A/Dest/f1.txt", "A/Dest/f2.txt"},
                                                       {"A/f1.txt", "A/f2.txt"},
                                                       kNoMessages},
                                           ForeignCase{"CtrlCopies",
                                                       {"A/f1.txt"},
                                                       false,
                                                       Onto::Row,
                                                       u"Dest",
                                                       Qt::ControlModifier,
                                                       kCopyOrMove,
                                                       Qt::CopyAction,
                                                       {"A/Dest/f1.txt", "A/f1.txt"},
                                                       {},
                                                       kNoMessages},
                                           ForeignCase{"OntoATreeFolder",
                                                       {"A/f1.txt"},
                                                       false,
                                                       Onto::TreeItem,
                                                       u"\\B",
                                                       Qt::NoModifier,
                                                       kCopyOrMove,
                                                       Qt::MoveAction,
                                                       {"B/f1.txt"},
                                                       {"A/f1.txt"},
                                                       kNoMessages},
                                           ForeignCase{"ASourceThatOnlyLetsCopyIsCopied",
                                                       {"A/f1.txt"},
                                                       false,
                                                       Onto::Row,
                                                       u"Dest",
                                                       Qt::NoModifier,
                                                       Qt::CopyAction,
                                                       Qt::CopyAction,
                                                       {"A/Dest/f1.txt", "A/f1.txt"},
                                                       {},
                                                       kNoMessages},
                                           ForeignCase{"ASourceThatOnlyLetsMoveRefusesCtrl",
                                                       {"A/f1.txt"},
                                                       false,
                                                       Onto::Row,
                                                       u"Dest",
                                                       Qt::ControlModifier,
                                                       Qt::MoveAction,
                                                       Qt::IgnoreAction,
                                                       {"A/f1.txt"},
                                                       {"A/Dest/f1.txt"},
                                                       kNoMessages},
                                           ForeignCase{"BelowTheRowsIsRefused",
                                                       {"A/f1.txt"},
                                                       false,
                                                       Onto::BelowRows,
                                                       nullptr,
                                                       Qt::NoModifier,
                                                       kCopyOrMove,
                                                       Qt::IgnoreAction,
                                                       {"A/f1.txt"},
                                                       {"A/Dest/f1.txt"},
                                                       kNoMessages},
                                           ForeignCase{"OntoAFileRowReportsEach",
                                                       {"A/f1.txt"},
                                                       false,
                                                       Onto::Row,
                                                       u"f2.txt",
                                                       Qt::NoModifier,
                                                       kCopyOrMove,
                                                       Qt::MoveAction,
                                                       {"A/f1.txt", "A/f2.txt"},
                                                       {},
                                                       {u"Cannot move f1.txt to \\A\\f2.txt\\f1.txt"}},
                                           ForeignCase{"OutsideTheRootIsLeftOutAndNamed",
                                                       {"A/f1.txt"},
                                                       true,
                                                       Onto::Row,
                                                       u"Dest",
                                                       Qt::NoModifier,
                                                       kCopyOrMove,
                                                       Qt::MoveAction,
                                                       {"A/Dest/f1.txt"},
                                                       {"A/f1.txt", "A/Dest/out.txt"},
                                                       {u"This item was not taken:"}},
                                           ForeignCase{"OnlyOutsideTheRootIsRefusedAndNamed",
                                                       {},
                                                       true,
                                                       Onto::TreeItem,
                                                       u"\\B",
                                                       Qt::NoModifier,
                                                       kCopyOrMove,
                                                       Qt::IgnoreAction,
                                                       {},
                                                       {"B/out.txt"},
                                                       {u"This item was not taken:"}}));

TEST_F(DesktopDragTest, TheBoxNamesEachFileLeftOutAndWhy)
{
    OpenFolder(u"\\A");
    QMimeData data;
    // Three entries that fail for three different reasons, then a good one. Putting the good one
    // last shows that a bad entry does not stop those after it.
    SetUris(data, {Url(outside.Host("out.txt")), "https://example.com/report.pdf", Url(device.Host("A/gone.txt")),
                   Url(device.Host("A/f1.txt"))});
    EXPECT_EQ(DragOver(data, RowPoint(u"Dest"), Qt::ControlModifier, kCopyOrMove), Qt::CopyAction);

    // An assertion that ends the test, since the lines below read boxes[0]. One box for the three
    // files also shows that they are reported together.
    ASSERT_EQ(presenter.boxes.size(), 1u);
    const std::u16string root = Wide(DeviceRootHostPath());
    EXPECT_EQ(presenter.boxes[0].text, u"These items were not taken:");
    // One line for each file in the order offered, joined by line breaks with none at the end. The
    // paths are built at run time because the folders are temporary ones. With three files the
    // heading is plural; a single one gives "This item was not taken:".
    EXPECT_EQ(presenter.boxes[0].details, Wide(outside.Host("out.txt")) + u": It lies outside " + root +
                                              u", the folder that Folvane shows.\n" +
                                              u"https://example.com/report.pdf: It is not a file on this computer.\n" +
                                              Wide(device.Host("A/gone.txt")) + u": The file or folder was not found.");
    EXPECT_TRUE(device.Exists("A/Dest/f1.txt"));
}

// The X server's drop comes after the release, and Ctrl may be up by then: the drop is what
// the pointer showed last.
TEST_F(DesktopDragTest, CtrlLetGoJustAfterTheButtonStillCopies)
{
    OpenFolder(u"\\A");
    QMimeData data;
    SetUris(data, {Url(device.Host("A/f1.txt"))});
    // Leaves the drag hovering over Dest with Ctrl held and a copy as the last answer. The drop is
    // then sent by hand, because DragOver would give it the same keys as the move.
    EXPECT_EQ(DragOver(data, RowPoint(u"Dest"), Qt::ControlModifier, kCopyOrMove, false), Qt::CopyAction);
    QDropEvent drop(QPointF(RowPoint(u"Dest")), kCopyOrMove, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FrameWidget(), &drop);
    PumpEvents();

    // Had the drop gone by its own keys, with no modifier and both actions allowed, this would be
    // a move and A/f1.txt would be gone.
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(device.Exists("A/Dest/f1.txt"));
    EXPECT_TRUE(device.Exists("A/f1.txt"));
}

// The highlight follows another program's drag as it does our own, and goes when it leaves.
TEST_F(DesktopDragTest, TheHighlightFollowsAForeignDrag)
{
    OpenFolder(u"\\A");
    QMimeData data;
    SetUris(data, {Url(device.Host("A/f1.txt"))});
    EXPECT_EQ(DragOver(data, RowPoint(u"Dest"), Qt::NoModifier, kCopyOrMove, false), Qt::MoveAction);
    EXPECT_NE(ListCtrl().GetItemState(Row(u"Dest"), LVIS_DROPHILITED), 0u);

    // Another program's change refills the list under the drag: the row the pointer is on,
    // at the same place, is highlighted again at the next move.
    device.File("A/g.txt", "g");
    // The refill rebuilds the rows while the frame still has a drag in progress, so what it
    // remembers of the target and what the list shows no longer agree.
    List()->RefillList();
    WaitForList();
    // The premise of the next step: the refill has taken the highlight away. If it were still
    // there, the check after the move would pass without anything being highlighted anew.
    ASSERT_EQ(ListCtrl().GetNextItem(-1, LVNI_DROPHILITED), -1);
    // One pixel to the right, so the event brings a new position while the pointer stays on the
    // same row. The target is unchanged, and code that highlights on a change of target alone
    // would show nothing here.
    QDragMoveEvent again(RowPoint(u"Dest") + QPoint(1, 0), kCopyOrMove, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FrameWidget(), &again);
    EXPECT_TRUE(again.isAccepted());
    EXPECT_NE(ListCtrl().GetItemState(Row(u"Dest"), LVIS_DROPHILITED), 0u);

    // From the list to the tree in one step, with no leave between: the list has to drop its
    // highlight as the tree takes it, so that there is one target at a time.
    QDragMoveEvent move(TreePoint(u"\\B"), kCopyOrMove, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FrameWidget(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(ListCtrl().GetNextItem(-1, LVNI_DROPHILITED), -1);
    EXPECT_EQ(Tree()->GetTreeCtrl().GetDropHilightItem(), TreeItem(u"\\B"));

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(FrameWidget(), &leave);
    // In the tree the highlight does not end up empty: when no target is left it goes back to the
    // selected item, so this compares with the selection and not with null.
    EXPECT_EQ(Tree()->GetTreeCtrl().GetDropHilightItem(), Tree()->GetTreeCtrl().GetSelectedItem());
    EXPECT_EQ(Frame()->m_pDragView, nullptr);

    // Something that is no file goes nowhere.
    QMimeData text;
    // The data has text but no uri-list. Enter, move and drop are all sent, and none may leave a
    // highlight or touch the disk.
    text.setText(QStringLiteral("hello"));
    EXPECT_EQ(DragOver(text, RowPoint(u"Dest"), Qt::NoModifier, kCopyOrMove), Qt::IgnoreAction);
    EXPECT_EQ(ListCtrl().GetNextItem(-1, LVNI_DROPHILITED), -1);
    EXPECT_TRUE(device.Exists("A/f1.txt"));
}

// ---- Our drag beyond the window ----------------------------------------------------------------

TEST_F(DesktopDragTest, ADragThatLeavesOffersTheClipboardsFormsAndTheOtherProgramDecides)
{
    OpenFolder(u"\\A", {u"f1.txt", u"f2.txt"});
    QStringList formats;
    QByteArray uris;
    QByteArray gnome;
    // These are copies taken inside the hook and checked after it. The drag and its data belong to
    // the frame's drag and need not exist once that drag is over.
    Qt::DropActions offered;
    int nDrags = 0;
    AfxSetDesktopDragHook([&](QDrag& drag, Qt::DropActions actions) {
        ++nDrags;
        formats = drag.mimeData()->formats();
        uris = drag.mimeData()->data(QStringLiteral("text/uri-list"));
        gnome = drag.mimeData()->data(QStringLiteral("x-special/gnome-copied-files"));
        offered = actions;
        // The drag takes an image along, so that the user still sees what is dragged outside the
        // window.
        EXPECT_FALSE(drag.pixmap().isNull());
        // The pointer has left: the panes show no target and the frame holds no capture.
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        EXPECT_EQ(ListCtrl().GetNextItem(-1, LVNI_DROPHILITED), -1);
        // Plays a program that took the files as a move. The frame must not act on that answer by
        // deleting or moving anything itself, which the checks at the end look for.
        return Qt::MoveAction;
    });
    DragRowsOut(u"f1.txt");

    // Exactly one desktop drag for one gesture: the release outside the window must not start a
    // second.
    EXPECT_EQ(nDrags, 1);
    EXPECT_EQ(offered, kCopyOrMove);
    // The same files in several forms, since desktops differ in what they read: the plain
    // uri-list, the GNOME and KDE ones, and the Windows shell's list under the name Qt gives to
    // native Windows formats.
    for (const char* format : {"text/uri-list", "x-special/gnome-copied-files", "application/x-kde-cutselection",
                               "application/x-qt-windows-mime;value=\"Shell IDList Array\""})
        EXPECT_TRUE(formats.contains(QString::fromLatin1(format))) << format;
    const std::string f1 = Url(device.Host("A/f1.txt"));
    const std::string f2 = Url(device.Host("A/f2.txt"));
    // Two layouts for the same two URLs. The uri-list ends each line with CR LF, the last one too;
    // the GNOME form starts with the word "copy" and puts a bare line feed between lines, with
    // none at the end.
    EXPECT_EQ(uris.toStdString(), f1 + "\r\n" + f2 + "\r\n");
    EXPECT_EQ(gnome.toStdString(), "copy\n" + f1 + "\n" + f2);
    // The other program moves the files itself; ours are left alone, and no box shows.
    EXPECT_TRUE(device.Exists("A/f1.txt"));
    EXPECT_EQ(TakeMessages(), Texts{});
    ExpectNoDrag();
}

struct ReturnCase {
    const char* name;
    Qt::KeyboardModifiers keys;
    bool bOnRow;  // dropped on the folder row, else below the rows
    // Compared with the answer to the move over the target. The answer to the drop is handed back
    // through the hook as the result of the whole drag.
    Qt::DropAction taken;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

void PrintTo(const ReturnCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReturningDrag : public DesktopDragTest, public ::testing::WithParamInterface<ReturnCase> {};

// Back over the window the drag is ours again: the highlight shows, and the drop follows
// the rules of a drop inside the window.
TEST_P(ReturningDrag, DropsAsInsideTheWindow)
{
    const ReturnCase& c = GetParam();
    OpenFolder(u"\\A", {u"f1.txt"});
    bool bHighlighted = false;
    // Runs in the middle of our own drag and plays the desktop bringing it back: the events carry
    // the drag's own data and the actions it offers, so the frame meets its own files as a drop.
    AfxSetDesktopDragHook([&](QDrag& drag, Qt::DropActions actions) {
        const QPoint to = c.bOnRow ? RowPoint(u"Dest") : BelowRows();
        // Stops before the drop, because the highlight has to be read while the drag hovers. For
        // the case below the rows no row is highlighted, so the comparison gives -1 against Dest's
        // index and is false.
        const Qt::DropAction taken = DragOver(*drag.mimeData(), to, c.keys, actions, false);
        bHighlighted = ListCtrl().GetNextItem(-1, LVNI_DROPHILITED) == Row(u"Dest");
        // Sent directly and without pumping events afterwards, so that the check below sees the
        // disk as it is the moment the drop has been answered.
        QDropEvent drop(QPointF(to), actions, drag.mimeData(), Qt::NoButton, c.keys);
        QCoreApplication::sendEvent(FrameWidget(), &drop);
        EXPECT_EQ(taken, c.taken);
        // Nothing is carried out until the desktop's drag is over.
        EXPECT_TRUE(device.Exists("A/f1.txt"));
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });
    DragRowsOut(u"f1.txt");

    EXPECT_EQ(bHighlighted, c.bOnRow);
    for (const std::string& path : c.present)
        EXPECT_TRUE(device.Exists(path)) << path;
    for (const std::string& path : c.absent)
        EXPECT_FALSE(device.Exists(path)) << path;
    EXPECT_EQ(TakeMessages(), Texts{});
    EXPECT_EQ(ListCtrl().GetNextItem(-1, LVNI_DROPHILITED), -1);
    ExpectNoDrag();
}

// The same rules as for a drop that never left the window: a move without keys, a copy with Ctrl,
// and below the rows a refusal with no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReturningDrag,
    ::testing::Values(
        ReturnCase{"Moves", Qt::NoModifier, true, Qt::MoveAction, {"A/Dest/f1.txt"}, {"A/f1.txt"}},
        ReturnCase{"CopiesWithCtrl", Qt::ControlModifier, true, Qt::CopyAction, {"A/Dest/f1.txt", "A/f1.txt"}, {}},
        ReturnCase{
            "BelowTheRowsDropsNothing", Qt::NoModifier, false, Qt::IgnoreAction, {"A/f1.txt"}, {"A/Dest/f1.txt"}}));

// ---- A paste of another program's files -----------------------------------------------------

TEST_F(DesktopDragTest, APasteNamesTheFilesItLeavesOut)
{
    OpenFolder(u"\\B");
    // Made with new and not deleted here: the clipboard takes ownership of the data it is given.
    // The pump after it lets the change of the clipboard be handled before the paste command is
    // sent.
    auto* data = new QMimeData;
    SetUris(*data, {Url(device.Host("A/f1.txt")), Url(outside.Host("out.txt"))});
    QGuiApplication::clipboard()->setMimeData(data);
    PumpEvents();
    Command(ID_EDIT_PASTE);

    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, u"This item was not taken:");
    // A paste reports in the same words as a drop. With one file there is one line and no line
    // break.
    EXPECT_EQ(presenter.boxes[0].details, Wide(outside.Host("out.txt")) + u": It lies outside " +
                                              Wide(DeviceRootHostPath()) + u", the folder that Folvane shows.");
    // The file inside the root is pasted although the other was left out; one bad entry does not
    // cancel the command.
    EXPECT_TRUE(device.Exists("B/f1.txt"));
    EXPECT_FALSE(device.Exists("B/out.txt"));
}

}  // namespace
