// Cut, Copy, Paste and Paste Shortcut on the real frame, through the frame's routing and
// the real keys, with the real clipboard of the offscreen platform. Every case looks at the
// disk afterwards: nothing lost, nothing overwritten.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/MainFrame.h"
#include "res/resource.h"
#include "tests/transfer/transfer_support.h"

namespace {

// One person's way through a transfer: Cut or Copy in one pane, then one or more pastes in
// another folder (or the same).
struct PasteCase {
    const char* name;
    const char16_t* from;           // the folder selected when cutting or copying
    std::set<std::u16string> rows;  // the rows selected; none: the command goes to the tree
    UINT nTake;                     // ID_EDIT_CUT or ID_EDIT_COPY
    const char16_t* to;             // the folder selected when pasting (null: stay)
    UINT nPaste;                    // ID_EDIT_PASTE or ID_EDIT_PASTE_SHORTCUT
    int nPastes;
    std::vector<std::string> present;  // host paths with their content after it, "path=content"
    std::vector<std::string> absent;
    Texts messages;
};

void PrintTo(const PasteCase& c, std::ostream* os)
{
    *os << c.name;
}

class Paste : public TransferTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(Paste, CarriesOutTheBlockAndKeepsIt)
{
    const PasteCase& c = GetParam();
    if (c.rows.empty()) {
        ASSERT_TRUE(SelectFolder(c.from));
        Focus(Tree());
    } else {
        OpenFolder(c.from, c.rows);
    }
    Command(c.nTake);
    EXPECT_EQ(TakeMessages(), Texts{});
    const Bytes block = ClipboardBlock();
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(Field(block, 4), c.nTake == ID_EDIT_CUT ? 1u : 0u);

    if (c.to) {
        ASSERT_TRUE(SelectFolder(c.to));
    }
    for (int i = 0; i < c.nPastes; ++i)
        Command(c.nPaste);

    EXPECT_EQ(TakeMessages(), c.messages);
    for (const std::string& entry : c.present) {
        const std::size_t eq = entry.find('=');
        const std::string path = entry.substr(0, eq);
        ASSERT_TRUE(device.Exists(path)) << path;
        if (eq != std::string::npos) {
            EXPECT_EQ(device.Read(path), entry.substr(eq + 1)) << path;
        }
    }
    for (const std::string& path : c.absent)
        EXPECT_FALSE(device.Exists(path)) << path;
    // Paste neither empties nor rewrites the clipboard.
    EXPECT_EQ(ClipboardBlock(), block);
    // The list shows the disk as it is now.
    std::string listed = Narrow(List()->m_szFolder).substr(1);
    std::replace(listed.begin(), listed.end(), '\\', '/');
    EXPECT_EQ(RecordNames(List()).size(), static_cast<std::size_t>(device.CountEntries(listed)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Paste,
    ::testing::Values(PasteCase{"CopyOfTwoFilesPastedElsewhere",
                                u"\\A",
                                {u"a.txt", u"b.txt"},
                                ID_EDIT_COPY,
                                u"\\B",
                                ID_EDIT_PASTE,
                                1,
                                {"A/a.txt=alpha", "A/b.txt=beta", "B/a.txt=alpha", "B/b.txt=beta", "B/keep.txt=keep"},
                                {},
                                {}},
                      PasteCase{"CopyPastedInTheSameFolderCreatesNothing",
                                u"\\A",
                                {u"a.txt", u"b.txt"},
                                ID_EDIT_COPY,
                                nullptr,
                                ID_EDIT_PASTE,
                                1,
                                {"A/a.txt=alpha", "A/b.txt=beta"},
                                {},
                                {u"Cannot copy a.txt to \\A\\a.txt", u"Cannot copy b.txt to \\A\\b.txt"}},
                      PasteCase{"CutPastedTwiceMovesOnce",
                                u"\\A",
                                {u"a.txt", u"Sub"},
                                ID_EDIT_CUT,
                                u"\\B",
                                ID_EDIT_PASTE,
                                2,
                                {"B/a.txt=alpha", "B/Sub/s.txt=sub"},
                                {"A/a.txt", "A/Sub"},
                                {u"Cannot move Sub to \\B\\Sub", u"Cannot move a.txt to \\B\\a.txt"}},
                      PasteCase{"CopyPastedAsShortcuts",
                                u"\\A",
                                {u"a.txt", u"Sub"},
                                ID_EDIT_COPY,
                                u"\\B",
                                ID_EDIT_PASTE_SHORTCUT,
                                1,
                                {"A/a.txt=alpha", "B/Shortcut to a.txt.lnk", "B/Shortcut to Sub.lnk"},
                                {"B/a.txt", "B/Sub"},
                                {}},
                      PasteCase{"CutPastedAsShortcutMoves",
                                u"\\A",
                                {u"a.txt"},
                                ID_EDIT_CUT,
                                u"\\B",
                                ID_EDIT_PASTE_SHORTCUT,
                                1,
                                {"B/a.txt=alpha"},
                                {"A/a.txt", "B/Shortcut to a.txt.lnk"},
                                {}},
                      PasteCase{"TreeCutPastedInAnotherFolder",
                                u"\\A\\Sub",
                                {},
                                ID_EDIT_CUT,
                                u"\\B",
                                ID_EDIT_PASTE,
                                1,
                                {"B/Sub/s.txt=sub", "A/a.txt=alpha"},
                                {"A/Sub"},
                                {}},
                      PasteCase{"TreeCopyPastedAtOnceIntoItself",
                                u"\\A\\Sub",
                                {},
                                ID_EDIT_COPY,
                                nullptr,
                                ID_EDIT_PASTE,
                                1,
                                {"A/Sub/s.txt=sub"},
                                {"A/Sub/Sub"},
                                {u"Cannot copy Sub: The source and destination folders are the same"}},
                      PasteCase{"TreeCutPastedAtOnceMovesNothing",
                                u"\\A\\Sub",
                                {},
                                ID_EDIT_CUT,
                                nullptr,
                                ID_EDIT_PASTE,
                                1,
                                {"A/Sub/s.txt=sub"},
                                {"A/Sub/Sub"},
                                {u"Cannot move Sub to \\A\\Sub\\Sub"}}));

TEST_F(TransferTest, TreeCutRecordsTheParentAndTheFolder)
{
    ASSERT_TRUE(SelectFolder(u"\\A\\Sub"));
    Focus(Tree());
    Command(ID_EDIT_CUT);
    const Bytes block = ClipboardBlock();
    ASSERT_GE(block.size(), 24u);
    EXPECT_EQ(Field(block, 8), 24u);
    EXPECT_EQ(BlockPaths(block, 24), Texts{u"\\A"});
    EXPECT_EQ(BlockPaths(block, Field(block, 12)), Texts{u"\\A\\Sub"});
}

// Nothing to act on: the clipboard keeps what it had, and nothing is shown.
TEST_F(TransferTest, NothingToCutOrCopyLeavesTheClipboardAlone)
{
    enum class Where { NoRow, RootItem };
    const std::pair<const char*, Where> cases[] = {
        {"no row selected", Where::NoRow},
        {"the root item", Where::RootItem},
    };
    for (const auto& [name, where] : cases) {
        SCOPED_TRACE(name);
        QGuiApplication::clipboard()->setText(QStringLiteral("words"));
        if (where == Where::RootItem) {
            ASSERT_TRUE(SelectFolder(u"\\"));
            Focus(Tree());
        } else {
            OpenFolder(u"\\A");
        }
        for (UINT nID : {ID_EDIT_CUT, ID_EDIT_COPY}) {
            Command(nID);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("words"));
            EXPECT_TRUE(ClipboardBlock().empty());
        }
        EXPECT_EQ(TakeMessages(), Texts{});
    }
}

// Paste with nothing it can read: no block, text alone, or a block that does not hold
// together. Nothing happens and nothing is shown.
TEST_F(TransferTest, PasteOfNothingReadableDoesNothing)
{
    OpenFolder(u"\\B");
    Command(ID_EDIT_PASTE);
    QGuiApplication::clipboard()->setText(QStringLiteral("\\A\\a.txt"));
    Command(ID_EDIT_PASTE);
    Command(ID_EDIT_PASTE_SHORTCUT);

    // A block of the right format from elsewhere whose only entry runs past its end.
    Bytes bad(24 + 8, 0);
    bad[8] = 24;
    bad[12] = 24;
    bad[24] = 0x40;  // an entry of 64 bytes in 8
    PutBlock(bad);
    Command(ID_EDIT_PASTE);

    EXPECT_EQ(TakeMessages(), Texts{});
    EXPECT_EQ(device.CountEntries("B"), 1);
    EXPECT_EQ(device.CountEntries("A"), 3);
}

TEST_F(TransferTest, ClipboardFailuresAreReportedAndKeepWhatWasThere)
{
    OpenFolder(u"\\A", {u"a.txt"});
    Command(ID_EDIT_COPY);
    const Bytes before = ClipboardBlock();
    ASSERT_FALSE(before.empty());

    OpenFolder(u"\\A", {u"b.txt"});
    // Another window holds the clipboard open.
    CWnd other;
    ASSERT_TRUE(OpenClipboard(reinterpret_cast<HWND>(&other)));
    Command(ID_EDIT_COPY);
    Command(ID_EDIT_PASTE);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(TakeMessages(), (Texts{u"Cannot open the Clipboard", u"Cannot open the Clipboard"}));
    EXPECT_EQ(ClipboardBlock(), before);

    ClipboardFaultSettings().bEmptyFails = true;
    Command(ID_EDIT_CUT);
    ClipboardFaultSettings() = ClipboardFaults{};
    EXPECT_EQ(TakeMessages(), Texts{u"Cannot empty the Clipboard"});
    EXPECT_EQ(ClipboardBlock(), before);

    // The refused block stays the program's, and is freed (the leak checker would say).
    ClipboardFaultSettings().bSetFails = true;
    Command(ID_EDIT_CUT);
    ClipboardFaultSettings() = ClipboardFaults{};
    EXPECT_EQ(TakeMessages(), Texts{u"Unable to set Clipboard data"});
    EXPECT_TRUE(ClipboardBlock().empty());
    EXPECT_EQ(device.CountEntries("A"), 3);
}

// The keys of the four commands, through the frame's accelerators, in both panes.
TEST_F(TransferTest, KeysCutCopyAndPaste)
{
    struct Case {
        const char* name;
        Qt::Key take;
        Qt::KeyboardModifiers takeMods;
        Qt::Key paste;
        Qt::KeyboardModifiers pasteMods;
        bool bMoves;
    };
    const Case cases[] = {
        {"Ctrl+C, Ctrl+V", Qt::Key_C, Qt::ControlModifier, Qt::Key_V, Qt::ControlModifier, false},
        {"Ctrl+Insert, Shift+Insert", Qt::Key_Insert, Qt::ControlModifier, Qt::Key_Insert, Qt::ShiftModifier, false},
        {"Ctrl+X, Ctrl+V", Qt::Key_X, Qt::ControlModifier, Qt::Key_V, Qt::ControlModifier, true},
        {"Shift+Delete, Shift+Insert", Qt::Key_Delete, Qt::ShiftModifier, Qt::Key_Insert, Qt::ShiftModifier, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFolder(u"\\A", {u"a.txt"});
        Key(c.take, c.takeMods);
        ASSERT_TRUE(SelectFolder(u"\\B"));
        Focus(Tree());  // Paste reaches the list from the tree too
        Key(c.paste, c.pasteMods);
        EXPECT_EQ(device.Read("B/a.txt"), "alpha");
        EXPECT_EQ(device.Exists("A/a.txt"), !c.bMoves);
        // Back as it was for the next case.
        if (c.bMoves)
            ASSERT_EQ(std::rename(device.Host("B/a.txt").c_str(), device.Host("A/a.txt").c_str()), 0);
        else
            ASSERT_EQ(std::remove(device.Host("B/a.txt").c_str()), 0);
        Command(ID_VIEW_REFRESH);
    }
    EXPECT_EQ(TakeMessages(), Texts{});
}

}  // namespace
