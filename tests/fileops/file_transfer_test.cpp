/*
 * Runs moves, copies and shortcut creation against a temporary device tree and checks both the
 * resulting disk and the messages shown. A test builds its tree through dev, names the sources in
 * a CFileList with Fill, and hands that list and a destination to CFileOps. Entries that fail show
 * up in boxes while the calls checked here still return 0, so the boxes and the disk contents
 * carry the verdict. The list has to be filled before a test changes the tree behind its back, as
 * the vanishing and swapped folder tests do. Boxes pile up within a test, so a second operation
 * with its own expected messages needs them cleared first.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "platform/win32/device.h"
#include "platform/win32/shortcut.h"
#include "tests/fileops/ops_fixture.h"
#include "tests/support/action_sink.h"

namespace {

using std::u16string;
using Boxes = std::vector<ShownBox>;
using Picture_t = std::map<std::string, std::string>;

class TransferTest : public OpsTest {};

// ---- Move ---------------------------------------------------------------------------

TEST_F(TransferTest, MoveTakesFilesFoldersAndLinksWhole)
{
    // Temp and Dest lie at the same depth, so the relative target ../Keep means the same folder
    // before and after the move.
    dev.Folder("Temp")
        .Folder("Dest")
        .Folder("Keep")
        .File("Temp/a.txt", "A")
        .Folder("Temp/Old")
        .Folder("Temp/Old/Sub")
        .File("Temp/Old/Sub/x.txt", "X")
        .File("Keep/k.txt", "K")
        .Link("Temp/ToKeep", "../Keep");
    CFileList list;
    Fill(list, {u"\\Temp\\a.txt", u"\\Temp\\Old", u"\\Temp\\ToKeep"});
    CFileOps ops;
    EXPECT_EQ(ops.MoveFiles(&list, u"\\Dest"), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dev.CountEntries("Temp"), 0);
    EXPECT_EQ(Picture("Dest"), (Picture_t{{"Dest/a.txt", "F:A"},
                                          {"Dest/Old", "D"},
                                          {"Dest/Old/Sub", "D"},
                                          {"Dest/Old/Sub/x.txt", "F:X"},
                                          {"Dest/ToKeep", "L:../Keep"}}));
    // Keep still holding just its own file shows that the link was moved as an entry and not
    // followed.
    EXPECT_EQ(Picture("Keep"), (Picture_t{{"Keep/k.txt", "F:K"}}));
}

TEST_F(TransferTest, MoveOntoAnExistingNameReportsTheFullTargetAndGoesOn)
{
    // Two of the three sources clash, a file with a file and a folder with a folder. The free name
    // b.txt is listed last, so its arrival proves that the clashes did not end the move.
    dev.Folder("Temp")
        .Folder("Dest")
        .File("Temp/a.txt", "new")
        .File("Dest/a.txt", "old")
        .Folder("Temp/Old")
        .Folder("Dest/Old")
        .File("Temp/Old/in.txt", "in")
        .File("Temp/b.txt", "B");
    CFileList list;
    Fill(list, {u"\\Temp\\a.txt", u"\\Temp\\Old", u"\\Temp\\b.txt"});
    CFileOps ops;
    // The result is 0 although two entries fail; a caller can't learn of single failures from it.
    EXPECT_EQ(ops.MoveFiles(&list, u"\\Dest"), 0);
    EXPECT_EQ(boxes,
              (Boxes{{u"Cannot move a.txt to \\Dest\\a.txt", kError}, {u"Cannot move Old to \\Dest\\Old", kError}}));
    EXPECT_EQ(dev.Read("Dest/a.txt"), "old");
    EXPECT_EQ(dev.Read("Temp/a.txt"), "new");
    EXPECT_EQ(dev.Read("Temp/Old/in.txt"), "in");
    // The existing Dest/Old must stay empty: in.txt would turn up here if folders of the same name
    // were merged.
    EXPECT_EQ(dev.CountEntries("Dest/Old"), 0);
    EXPECT_EQ(dev.Read("Dest/b.txt"), "B");
}

// ---- Copy: what is refused ----------------------------------------------------------

// Every case leaves the disk exactly as it was.
TEST_F(TransferTest, CopyRefusalsCreateNothing)
{
    dev.Folder("Temp")
        .File("Temp/a.txt", "A")
        .Folder("Temp/Old")
        .Folder("Temp/Old/Sub")
        .File("Temp/Old/o.txt", "O")
        .Folder("Dest")
        .Folder("Dest/Old")
        .File("Dest/Old/mine.txt", "mine");
    struct Case {
        const char16_t* pszSource;
        const char16_t* pszFolder;
        Boxes expected;
    };
    const Case cases[] = {
        // A file into the folder that holds it: no second copy.
        {u"\\Temp\\a.txt", u"\\Temp", {{u"Cannot copy a.txt to \\Temp\\a.txt", kError}}},
        // A folder into itself.
        {u"\\Temp\\Old",
         u"\\Temp\\Old",
         {{u"Cannot copy Old: The source and destination folders are the same", kError}}},
        // A folder into the folder that holds it: none of its contents.
        {u"\\Temp\\Old", u"\\Temp", {{u"Cannot create folder Old", kError}}},
        // Onto an existing folder: nothing is merged into it.
        {u"\\Temp\\Old", u"\\Dest", {{u"Cannot create folder Old", kError}}},
        // Into one of its own subfolders, at any depth: refused before anything is made.
        {u"\\Temp\\Old",
         u"\\Temp\\Old\\Sub",
         {{u"Cannot copy Old: The destination folder is inside the source folder", kError}}},
        {u"\\Temp",
         u"\\Temp\\Old\\Sub",
         {{u"Cannot copy Temp: The destination folder is inside the source folder", kError}}},
    };
    // One snapshot serves all the cases: each must leave the disk as it found it, so the next
    // starts from the same tree.
    const auto before = Picture();
    for (const Case& c : cases) {
        // The loop variable has to be a reference for this subtraction to give the index, 0 for
        // the first case. A copy of the element would lie outside the array.
        SCOPED_TRACE(&c - cases);
        boxes.clear();
        CFileList list;
        Fill(list, {c.pszSource});
        CFileOps ops;
        EXPECT_EQ(ops.CopyFiles(&list, c.pszFolder), 0);
        EXPECT_EQ(boxes, c.expected);
        EXPECT_EQ(Picture(), before);
    }
}

TEST_F(TransferTest, AFolderNamedLikeTheStartOfTheDestinationIsNotInsideIt)
{
    // "\Old" is a prefix of "\Older" as text but not as a path. A check for a destination inside
    // its source must compare up to a separator, or this valid copy would be refused.
    dev.Folder("Old").File("Old/o.txt", "O").Folder("Older");
    CFileList list;
    Fill(list, {u"\\Old"});
    CFileOps ops;
    ops.CopyFiles(&list, u"\\Older");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dev.Read("Older/Old/o.txt"), "O");

    // A null destination is the root.
    CFileList inner;
    Fill(inner, {u"\\Older\\Old"});
    // Sub is added after the list was filled and still has to arrive, so a folder's contents are
    // read when it is copied, not when it is listed.
    dev.Folder("Older/Old/Sub").File("Older/Old/Sub/s.txt", "S");
    // The root's own Old has to go first, since copying a folder onto an existing name is refused.
    RemoveHostTree(dev.Host("Old"));
    ops.CopyFiles(&inner, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dev.Read("Old/Sub/s.txt"), "S");
}

// ---- Copy: trees --------------------------------------------------------------------

TEST_F(TransferTest, CopyRecreatesAThreeLevelTreeAndGoesOnPastAFailingFile)
{
    dev.Folder("Src")
        .File("Src/top.txt", "T")
        .Folder("Src/A")
        .File("Src/A/a1.txt", "a1")
        .File("Src/A/a2.txt", "a2")
        .Folder("Src/A/B")
        .File("Src/A/B/b.txt", "b")
        .Folder("Src/A/B/C")
        .File("Src/A/B/C/c.txt", "c")
        .File("Src/after.txt", "after")
        .Folder("Dest");
    // A pipe cannot be copied: the one failure, at the second level.
    ASSERT_EQ(::mkfifo(dev.Host("Src/A/pipe").c_str(), 0644), 0);
    CFileList list;
    // after.txt is reached twice, once within Src and once as an entry of its own, so it must land
    // both in Dest/Src and directly in Dest. The second copy also shows that the list goes on
    // after the pipe failed deep inside the first entry.
    Fill(list, {u"\\Src", u"\\Src\\after.txt"});
    CFileOps ops;
    EXPECT_EQ(ops.CopyFiles(&list, u"\\Dest"), 0);
    EXPECT_EQ(boxes, (Boxes{{u"Cannot copy pipe to \\Dest\\Src\\A\\pipe", kError}}));

    // Picture lists what lies below a folder but not the folder itself, so Dest/Src is put in by
    // hand. The other paths only gain a prefix: Src/A/a1.txt becomes Dest/Src/A/a1.txt.
    Picture_t expected{{"Dest/Src", "D"}};
    for (const auto& [path, kind] : Picture("Src")) {
        if (path != "Src/A/pipe")
            expected["Dest/" + path] = kind;
    }
    expected["Dest/after.txt"] = "F:after";
    EXPECT_EQ(Picture("Dest"), expected);
    EXPECT_EQ(CountLeftovers(), 0);
}

TEST_F(TransferTest, CopyTakesLinksAsLinks)
{
    // The targets are compared as text. The copy of TopLink keeps "Keep" although no Dest/Keep
    // exists, so a link is neither followed nor adjusted to its new place.
    dev.Folder("Keep")
        .File("Keep/k.txt", "K")
        .Folder("Src")
        .File("Src/f.txt", "F")
        .Link("Src/ToKeep", "../Keep")
        .Link("Src/ToFile", "f.txt")
        .Link("TopLink", "Keep")
        .Folder("Dest");
    CFileList list;
    Fill(list, {u"\\Src", u"\\TopLink"});
    CFileOps ops;
    EXPECT_EQ(ops.CopyFiles(&list, u"\\Dest"), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Picture("Dest"), (Picture_t{{"Dest/Src", "D"},
                                          {"Dest/Src/f.txt", "F:F"},
                                          {"Dest/Src/ToKeep", "L:../Keep"},
                                          {"Dest/Src/ToFile", "L:f.txt"},
                                          {"Dest/TopLink", "L:Keep"}}));
}

TEST_F(TransferTest, AFolderThatVanishedAfterListingIsReportedOnceAndNotMade)
{
    dev.Folder("Src").Folder("Src/Gone").File("Src/Gone/g.txt", "g").File("Src/b.txt", "B").Folder("Dest");
    CFileList list;
    Fill(list, {u"\\Src\\Gone", u"\\Src\\b.txt"});
    // Removing the folder only after Fill leaves the list naming something that no longer exists
    // when the copy reaches it.
    RemoveHostTree(dev.Host("Src/Gone"));
    CFileOps ops;
    EXPECT_EQ(ops.CopyFiles(&list, u"\\Dest"), 0);
    EXPECT_EQ(boxes, (Boxes{{u"Cannot copy Gone to \\Dest\\Gone", kError}}));
    EXPECT_EQ(Picture("Dest"), (Picture_t{{"Dest/b.txt", "F:B"}}));
}

// A listed folder swapped for a link to a folder outside the device just before its turn
// is copied as the link it now is: no empty folder, nothing of what it leads to, no box.
TEST_F(TransferTest, AListedFolderThatBecameALinkIsCopiedAsALink)
{
    TempDevice outside;
    outside.Folder("Out").File("Out/o.txt", "o");
    std::string error;
    // The paths in the list are resolved against the device root, so it must be dev's again once
    // the second device has been built.
    ASSERT_TRUE(DeviceSetRoot(dev.Host(), &error)) << error;
    dev.Folder("Src").Folder("Src/Sub").File("Src/Sub/s.txt", "s").Folder("Dest");
    CFileList list;
    Fill(list, {u"\\Src\\Sub"});
    {
        // The ASSERTs return from the lambda only: a failed rename skips the symlink, but the test
        // itself runs on to its checks.
        ActionSink sink(u"\\Src\\Sub", [&] {
            // The folder is renamed away first because symlink fails on a name that is still
            // taken.
            ASSERT_EQ(std::rename(dev.Host("Src/Sub").c_str(), dev.Host("Aside").c_str()), 0);
            ASSERT_EQ(::symlink(outside.Host("Out").c_str(), dev.Host("Src/Sub").c_str()), 0);
        });
        // The copy runs inside this block so that the sink is still alive when the folder's turn
        // comes.
        CFileOps ops;
        EXPECT_EQ(ops.CopyFiles(&list, u"\\Dest"), 0);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Picture("Dest"), (Picture_t{{"Dest/Sub", "L:" + outside.Host("Out")}}));
    EXPECT_EQ(outside.Read("Out/o.txt"), "o");
}

TEST_F(TransferTest, CopyOfAFolderWithAReadOnlyFileKeepsItReadOnly)
{
    dev.Folder("Src").File("Src/ro.txt", "R").Mode("Src/ro.txt", 0444).File("Src/w.txt", "W").Folder("Dest");
    CFileList list;
    Fill(list, {u"\\Src"});
    CFileOps ops;
    ops.CopyFiles(&list, u"\\Dest");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dev.Read("Dest/Src/ro.txt"), "R");
    // The mask drops the file type bits and leaves the permissions, here read for everyone and
    // write for no one.
    EXPECT_EQ(dev.ModeOf("Dest/Src/ro.txt") & 0777, 0444u);
    EXPECT_EQ(dev.Read("Dest/Src/w.txt"), "W");
}

// A path that would not fit MAX_PATH is never cut short: that entry is reported with
// what can be named, and the rest is copied.
TEST_F(TransferTest, PathsBeyondMaxPathAreReportedAndTheRestGoesOn)
{
    // The lengths are chosen around MAX_PATH, which is 260. The long name's source path has 3 +
    // 220 = 223 characters and fits, while its targets under deep need 274 and 272. The inner file
    // is the reverse: its source path needs 1 + 200 + 5 + 100 = 306, but its target in \Sub only
    // 105.
    const std::string deep(50, 'd');
    const std::string longName(220, 'n');
    const std::string wide(200, 'w');
    const std::string inner(100, 'i');
    dev.Folder(deep)
        .Folder("S")
        .File("S/short.txt", "s")
        .File("S/" + longName, "L")
        .Folder(wide)
        .Folder(wide + "/Sub")
        .File(wide + "/Sub/" + inner, "I")
        .File(wide + "/Sub/ok.txt", "ok");
    // Copying character by character widens these strings correctly because they are plain ASCII.
    const u16string uDeep(deep.begin(), deep.end());
    const u16string uLong(longName.begin(), longName.end());
    const u16string uWide(wide.begin(), wide.end());
    const u16string uInner(inner.begin(), inner.end());

    // Into a deeper folder: the long name no longer fits.
    CFileList list;
    Fill(list, {u"\\S", (u"\\S\\" + uLong).c_str()});
    CFileOps ops;
    ops.CopyFiles(&list, (u"\\" + uDeep).c_str());
    // The full target can't be formed here, so each message names the destination folder instead.
    // The first comes from the walk through S, the second from the entry listed on its own.
    EXPECT_EQ(boxes, (Boxes{{u"Cannot copy " + uLong + u" to \\" + uDeep + u"\\S", kError},
                            {u"Cannot copy " + uLong + u" to \\" + uDeep, kError}}));
    EXPECT_EQ(Picture(deep), (Picture_t{{deep + "/S", "D"}, {deep + "/S/short.txt", "F:s"}}));

    // Out of a deep folder: an entry whose own path cannot be named is reported.
    boxes.clear();
    CFileList sub;
    Fill(sub, {(u"\\" + uWide + u"\\Sub").c_str()});
    ops.CopyFiles(&sub, u"\\");
    // This target does fit, so it is named in full although the source path is what failed.
    EXPECT_EQ(boxes, (Boxes{{u"Cannot copy " + uInner + u" to \\Sub\\" + uInner, kError}}));
    EXPECT_EQ(Picture("Sub"), (Picture_t{{"Sub/ok.txt", "F:ok"}}));
    EXPECT_EQ(CountLeftovers(), 0);
}

// ---- Shortcuts ----------------------------------------------------------------------

TEST_F(TransferTest, ShortcutsTakeTheFirstFreeNameAndHoldTheQuotedTarget)
{
    dev.Folder("Temp").File("Temp/Notes.txt", "N").Folder("Links");
    CFileOps ops;
    // The second round finds the plain name taken by the first and must move on to the numbered
    // one.
    for (int i = 0; i < 2; ++i) {
        CFileList list;
        Fill(list, {u"\\Temp\\Notes.txt"});
        EXPECT_EQ(ops.CreateShortcuts(&list, u"\\Links"), 0);
    }
    EXPECT_TRUE(boxes.empty());
    // The number before # is the length of the quoted target: 15 characters of path plus 2 quotes
    // make 17.
    EXPECT_EQ(Picture("Links"), (Picture_t{{"Links/Shortcut to Notes.txt.lnk", "F:17#\"\\Temp\\Notes.txt\""},
                                           {"Links/Shortcut (2) to Notes.txt.lnk", "F:17#\"\\Temp\\Notes.txt\""}}));
    WCHAR szTarget[MAX_PATH];
    ASSERT_TRUE(SHGetShortcutTarget(u"\\Links\\Shortcut (2) to Notes.txt.lnk", szTarget, MAX_PATH));
    EXPECT_EQ(u16string(szTarget), u"\"\\Temp\\Notes.txt\"");
    EXPECT_EQ(dev.Read("Temp/Notes.txt"), "N");
}

TEST_F(TransferTest, AShortcutThatCannotBeWrittenIsReportedByItsName)
{
    dev.Folder("Temp").File("Temp/a.txt", "A").File("Temp/b.txt", "B").Folder("Links");
    CFileList list;
    Fill(list, {u"\\Temp\\a.txt", u"\\Temp\\b.txt"});
    CFileOps ops;
    EXPECT_EQ(ops.CreateShortcuts(&list, u"\\Missing"), 0);
    EXPECT_EQ(boxes, (Boxes{{u"Cannot create Shortcut to a.txt.lnk", kError},
                            {u"Cannot create Shortcut to b.txt.lnk", kError}}));
    // Only Temp and Links are counted at the top, so the missing destination folder was not
    // created on the way.
    EXPECT_EQ(dev.CountEntries(), 2);
}

}  // namespace

namespace {

// A list read from someone else's memory, as the clipboard's is, with an entry of another
// kind in the middle: that entry is skipped without a message, the others are copied.
TEST_F(TransferTest, AnAttachedListIsReadInOrderAndForeignEntriesAreSkipped)
{
    dev.Folder("Temp").File("Temp/a.txt", "A").File("Temp/b.txt", "B").File("Temp/c.txt", "C").Folder("Dest");
    CFileList built;
    Fill(built, {u"\\Temp\\a.txt", u"\\Temp\\b.txt", u"\\Temp\\c.txt"});
    std::vector<BYTE> foreign(built.m_pEntries, built.m_pEntries + built.m_cbSize);
    // An entry starts with its own size, low byte first, so bytes 0x2C 0x01 would mean 300. That
    // size is also the offset at which the second entry begins.
    const DWORD cbFirst = foreign[0] | foreign[1] << 8;
    foreign[cbFirst + 4] = 0x05;  // the second entry's kind tag is no longer 0x1004
    // The buffer is declared before the list and so outlives it, which keeps the bytes valid for
    // as long as the list may read them.
    CFileList attached(foreign.data(), static_cast<int>(foreign.size()));
    // The altered entry still counts; it is passed over during the copy, not when the list is
    // attached.
    ASSERT_EQ(attached.m_nCount, 3);
    CFileOps ops;
    EXPECT_EQ(ops.CopyFiles(&attached, u"\\Dest"), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Picture("Dest"), (Picture_t{{"Dest/a.txt", "F:A"}, {"Dest/c.txt", "F:C"}}));
}

// A folder of many entries: every one is copied and deleted, in proportion to their number.
TEST_F(TransferTest, AFolderOfManyEntriesIsCopiedAndDeletedWhole)
{
    dev.Folder("Big").Folder("Dest");
    // Each file holds its own number, so reading back f2999.txt also shows that contents were not
    // mixed up between files.
    for (int i = 0; i < 3000; ++i)
        dev.File("Big/f" + std::to_string(i) + ".txt", std::to_string(i));
    CFileList list;
    Fill(list, {u"\\Big"});
    CFileOps ops;
    ops.CopyFiles(&list, u"\\Dest");
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(dev.CountEntries("Dest/Big"), 3000);
    EXPECT_EQ(dev.Read("Dest/Big/f2999.txt"), "2999");
    CFileList copy;
    Fill(copy, {u"\\Dest\\Big"});
    EXPECT_EQ(ops.DeleteFiles(&copy, FALSE), 0);
    EXPECT_FALSE(dev.Exists("Dest/Big"));
    // Deleting the copy must leave the source folder complete.
    EXPECT_EQ(dev.CountEntries("Big"), 3000);
}

}  // namespace
