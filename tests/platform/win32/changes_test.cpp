// Changing the file system: what callers rely on. Nothing is ever replaced or half
// written, a read-only file and a full folder are refused, links are handled as links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <ostream>
#include <string>

#include "platform/win32/device.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "tests/support/temp_device.h"

namespace {

// Checks the calls that create, delete, move and copy entries by what they return, the last error
// they leave and what is then on the host. Each test gets a new TempDevice, fills it with
// host-style names and then acts through device paths with backslashes. The fault settings are
// shared by the whole process and stand in for hosts that refuse a rename flag, lack unnamed
// files, cross file systems or run out of space. They must therefore be set before the call they
// are meant to affect. The move tests run once for each MoveWay, and Leftovers looks for temporary
// copies after an operation.
class Changes : public ::testing::Test {
protected:
    TempDevice dev;

    // The entries of the root that are not the test's own: temporary copies left behind.
    int Leftovers(const std::string& folder = "")
    {
        int n = 0;
        WIN32_FIND_DATAW data;
        std::u16string pattern = u"\\";
        // Callers name folders the host's way, so "a/b" becomes "\a\b" here. Each byte is widened
        // by itself, which holds for ASCII names only.
        for (char c : folder)
            pattern += c == '/' ? u'\\' : static_cast<char16_t>(c);
        // The pattern already ends in a backslash for the root, so an empty folder gives "\*"
        // while "dir" gives "\dir\*".
        pattern += folder.empty() ? u"*" : u"\\*";
        HANDLE h = FindFirstFileW(pattern.c_str(), &data);
        // A folder that cannot be listed also counts as 0, so a zero means something only for a
        // folder known to exist.
        if (h == INVALID_HANDLE_VALUE)
            return 0;
        do {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test, and its result adds 0 or 1. The first entry is already in data when the loop
            // begins, hence the test at the end.
            n += std::u16string(data.cFileName).rfind(u".partial-", 0) == 0;
        } while (FindNextFileW(h, &data));
        FindClose(h);
        return n;
    }
};

TEST_F(Changes, CreateDirectory)
{
    dev.File("file.txt");
    EXPECT_TRUE(CreateDirectoryW(u"\\New Folder", nullptr));
    EXPECT_TRUE(dev.IsFolder("New Folder"));
    // The name is taken whether a folder, a file or the root itself holds it. A missing parent has
    // its own error, which tells it apart from a clash.
    const std::pair<const char16_t*, DWORD> cases[] = {
        {u"\\New Folder", ERROR_ALREADY_EXISTS},
        {u"\\file.txt", ERROR_ALREADY_EXISTS},
        {u"\\", ERROR_ALREADY_EXISTS},
        {u"\\Missing\\x", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& [path, error] : cases) {
        // Cleared first, so that an error left by the previous case cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(CreateDirectoryW(path, nullptr));
        EXPECT_EQ(GetLastError(), error);
    }
}

TEST_F(Changes, DeleteFileRefusesReadOnlyFilesAndFoldersAndRemovesLinksNotTargets)
{
    dev.Folder("dir")
        .File("ro.txt")
        .Mode("ro.txt", 0444)
        .File("target.txt", "kept")
        .Link("link", "target.txt")
        .Link("dirlink", "dir")
        .File("plain.txt");
    // On a POSIX host, unlinking depends on the permissions of the parent folder and not of the
    // file, so the refusal of ro.txt has to come from the device layer. The last two cases differ
    // in what is missing: the final name, or a folder on the way to it.
    const std::pair<const char16_t*, DWORD> refused[] = {
        {u"\\ro.txt", ERROR_ACCESS_DENIED},
        {u"\\dir", ERROR_ACCESS_DENIED},
        {u"\\", ERROR_ACCESS_DENIED},
        {u"\\missing.txt", ERROR_FILE_NOT_FOUND},
        {u"\\nodir\\x.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& [path, error] : refused) {
        SetLastError(0);
        EXPECT_FALSE(DeleteFileW(path));
        EXPECT_EQ(GetLastError(), error);
    }
    EXPECT_TRUE(dev.Exists("ro.txt"));
    EXPECT_TRUE(DeleteFileW(u"\\plain.txt"));
    EXPECT_TRUE(DeleteFileW(u"\\link"));
    // The link leads to a folder, which this call refuses, yet the link itself goes. The checks
    // below show that neither target went with it.
    EXPECT_TRUE(DeleteFileW(u"\\dirlink"));
    EXPECT_FALSE(dev.Exists("plain.txt") || dev.Exists("link") || dev.Exists("dirlink"));
    EXPECT_EQ(dev.Read("target.txt"), "kept");
    EXPECT_TRUE(dev.IsFolder("dir"));
}

TEST_F(Changes, RemoveDirectoryRefusesFullFoldersAndRemovesLinksNotTargets)
{
    dev.Folder("full").File("full/a.txt").Folder("empty").Link("dirlink", "full").File("file.txt");
    SetLastError(0);
    EXPECT_FALSE(RemoveDirectoryW(u"\\full"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    // The error is not cleared between these calls. Each refusal expects a different value from
    // the one before, so a stale error would still be noticed.
    EXPECT_FALSE(RemoveDirectoryW(u"\\"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(RemoveDirectoryW(u"\\file.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    // The target holds a file and would be refused as not empty, so success here shows that the
    // link is judged by itself.
    EXPECT_TRUE(RemoveDirectoryW(u"\\dirlink"));
    EXPECT_TRUE(RemoveDirectoryW(u"\\empty"));
    EXPECT_FALSE(dev.Exists("dirlink") || dev.Exists("empty"));
    EXPECT_TRUE(dev.Exists("full/a.txt"));
    EXPECT_TRUE(dev.Exists(""));
}

// Moves in each of the ways the host may allow them.
enum class MoveWay { NoReplace, FlagRefused, CrossDevice };

class Moves : public Changes, public ::testing::WithParamInterface<MoveWay> {
protected:
    void SetUp() override
    {
        // Both switches are assigned on every run, so the choice made for one parameter cannot
        // carry over to the next. NoReplace leaves both off.
        DeviceFaultSettings().bNoReplaceUnsupported = GetParam() == MoveWay::FlagRefused;
        DeviceFaultSettings().bForceCrossDevice = GetParam() == MoveWay::CrossDevice;
    }
};

TEST_P(Moves, MoveNeverReplacesAnExistingTarget)
{
    dev.File("a.txt", "a").File("b.txt", "b").Folder("d1").File("d1/x", "x").Folder("d2").Folder("full").File("full/y");
    // The pairs cover file onto file, folder onto empty folder, folder onto full folder, file onto
    // folder and folder onto file. The empty folder matters because a plain POSIX rename would
    // silently replace it.
    const std::pair<const char16_t*, const char16_t*> clashes[] = {
        {u"\\a.txt", u"\\b.txt"}, {u"\\d1", u"\\d2"},    {u"\\d1", u"\\full"},
        {u"\\a.txt", u"\\d2"},    {u"\\d1", u"\\b.txt"},
    };
    for (const auto& [from, to] : clashes) {
        SetLastError(0);
        EXPECT_FALSE(MoveFileW(from, to));
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    }
    EXPECT_EQ(dev.Read("a.txt"), "a");
    EXPECT_EQ(dev.Read("b.txt"), "b");
    // An empty d2 also shows that nothing was moved into the existing folder instead of onto its
    // name.
    EXPECT_EQ(dev.CountEntries("d2"), 0);
    EXPECT_EQ(Leftovers(), 0);
}

TEST_P(Moves, MoveTakesFilesFoldersAndLinksWhole)
{
    // The time of tree/sub is set after deep.txt is made inside it, because adding an entry
    // updates the folder's own time. A move that copies meets the same problem and has to restore
    // the time once the folder is filled.
    dev.File("a.txt", "data")
        .Mode("a.txt", 0640)
        .ModifiedAt("a.txt", 1600000000)
        .Folder("tree")
        .Folder("tree/sub")
        .File("tree/sub/deep.txt", "deep")
        .Link("tree/link", "sub")
        .ModifiedAt("tree/sub", 1500000000)
        .Folder("into");
    ASSERT_TRUE(MoveFileW(u"\\a.txt", u"\\into\\renamed.txt"));
    ASSERT_TRUE(MoveFileW(u"\\tree", u"\\into\\tree"));
    EXPECT_FALSE(dev.Exists("a.txt") || dev.Exists("tree"));
    EXPECT_EQ(dev.Read("into/renamed.txt"), "data");
    EXPECT_EQ(dev.ModeOf("into/renamed.txt"), 0640u);
    EXPECT_EQ(dev.ModifiedTime("into/renamed.txt"), 1600000000);
    EXPECT_EQ(dev.Read("into/tree/sub/deep.txt"), "deep");
    EXPECT_EQ(dev.ModifiedTime("into/tree/sub"), 1500000000);
    EXPECT_TRUE(dev.IsLink("into/tree/link"));
    EXPECT_EQ(Leftovers("into"), 0);

    SetLastError(0);
    // Only the refusal and the survival of the source are checked here, not which error is
    // reported.
    EXPECT_FALSE(MoveFileW(u"\\into", u"\\into\\tree\\inside"));  // a folder into itself
    EXPECT_TRUE(dev.IsFolder("into"));
    EXPECT_FALSE(MoveFileW(u"\\missing", u"\\x"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileW(u"\\into", u"\\nowhere\\x"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Gives both the parameter printer and the suite's name generator their text. GoogleTest builds
// test names from it, so each result must be unique and free of spaces and punctuation.
std::string NameOf(MoveWay way)
{
    switch (way) {
    case MoveWay::NoReplace:
        return "NoReplace";
    case MoveWay::FlagRefused:
        return "FlagRefused";
    default:
        return "CrossDevice";
    }
}

void PrintTo(MoveWay way, std::ostream* os)
{
    *os << NameOf(way);
}

std::string WayName(const ::testing::TestParamInfo<MoveWay>& info)
{
    return NameOf(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, Moves,
                         ::testing::Values(MoveWay::NoReplace, MoveWay::FlagRefused, MoveWay::CrossDevice), WayName);

TEST_F(Changes, MoveBetweenFileSystemsThatFailsHalfWayLeavesTheSourceAndNoCopy)
{
    DeviceFaultSettings().bForceCrossDevice = true;
    dev.Folder("tree").File("tree/1", "1").File("tree/2", "2").File("tree/3", "3").Folder("to");
    // The tree has three files, so two are copied and the third meets the full disk. The failure
    // thus comes with part of the copy already written.
    DeviceFaultSettings().nFileCopiesBeforeDiskFull = 2;
    SetLastError(0);
    EXPECT_FALSE(MoveFileW(u"\\tree", u"\\to\\tree"));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    // All three files must remain, which means that no source file may be removed before the whole
    // tree has been copied.
    EXPECT_EQ(dev.CountEntries("tree"), 3);
    EXPECT_EQ(dev.CountEntries("to"), 0);

    // With 0 the very first file copy fails, which tests a single file where the case above tested
    // a tree.
    DeviceFaultSettings().nFileCopiesBeforeDiskFull = 0;
    EXPECT_FALSE(MoveFileW(u"\\tree\\1", u"\\to\\1"));
    EXPECT_EQ(dev.Read("tree/1"), "1");
    EXPECT_EQ(dev.CountEntries("to"), 0);
}

TEST_F(Changes, MoveOntoAnotherRealFileSystem)
{
    TempDevice shm("/dev/shm");
    struct statfs here, there;
    // The comparison is by file system type, so the test is also skipped when the device lies on a
    // different mount of the same type.
    if (statfs(dev.Host().c_str(), &here) != 0 || statfs(shm.Host().c_str(), &there) != 0 ||
        here.f_type == there.f_type)
        GTEST_SKIP() << "needs the device on a file system other than /dev/shm's";
    std::string error;
    // The second TempDevice was made after dev, so the root is pointed at dev explicitly before
    // any device path is used.
    ASSERT_TRUE(DeviceSetRoot(dev.Host(), &error)) << error;
    dev.Folder("tree").File("tree/f", "f").Link("shm", shm.Host());
    // The other file system is reached through a link out of the root, which only
    // --wide-links passes through.
    EXPECT_FALSE(MoveFileW(u"\\tree", u"\\shm\\tree"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    DeviceSetWideLinks(true);
    // The result is kept and asserted only after wide links are off again, since a failing ASSERT
    // returns at once and would leave them on for later tests.
    const bool bMoved = MoveFileW(u"\\tree", u"\\shm\\tree");
    DeviceSetWideLinks(false);
    ASSERT_TRUE(bMoved);
    EXPECT_EQ(shm.Read("tree/f"), "f");
    EXPECT_FALSE(dev.Exists("tree"));
}

TEST_F(Changes, CopyNeverOverwritesAndKeepsTimeAndPermissions)
{
    dev.File("a.txt", "new")
        .Mode("a.txt", 0750)
        .ModifiedAt("a.txt", 1234567890)
        .File("b.txt", "old")
        .Folder("dir")
        .File("target.txt", "t")
        .Link("link", "target.txt");
    SetLastError(0);
    EXPECT_FALSE(CopyFileW(u"\\a.txt", u"\\b.txt", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(dev.Read("b.txt"), "old");
    // Copying a file onto itself must not empty it, so the content is checked as well as the
    // refusal.
    EXPECT_FALSE(CopyFileW(u"\\a.txt", u"\\a.txt", TRUE));
    EXPECT_EQ(dev.Read("a.txt"), "new");
    EXPECT_FALSE(CopyFileW(u"\\dir", u"\\dir2", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CopyFileW(u"\\missing", u"\\m2", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    ASSERT_TRUE(CopyFileW(u"\\a.txt", u"\\dir\\a.txt", TRUE));
    EXPECT_EQ(dev.Read("dir/a.txt"), "new");
    EXPECT_EQ(dev.ModeOf("dir/a.txt"), 0750u);
    EXPECT_EQ(dev.ModifiedTime("dir/a.txt"), 1234567890);

    ASSERT_TRUE(CopyFileW(u"\\link", u"\\dir\\link", TRUE));
    EXPECT_TRUE(dev.IsLink("dir/link"));  // a link is copied as a link

    // FALSE lets the copy replace its target, unlike the TRUE used above.
    ASSERT_TRUE(CopyFileW(u"\\a.txt", u"\\b.txt", FALSE));
    EXPECT_EQ(dev.Read("b.txt"), "new");
    EXPECT_EQ(Leftovers() + Leftovers("dir"), 0);
}

TEST_F(Changes, CopyAppearsWholeOrNotAtAll)
{
    // 3 << 20 is 3,145,728 bytes, or 3 MiB.
    dev.SizedFile("big", 3 << 20).Folder("dir");
    DeviceFaultSettings().nFileCopiesBeforeDiskFull = 0;
    SetLastError(0);
    EXPECT_FALSE(CopyFileW(u"\\big", u"\\dir\\big", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(dev.CountEntries("dir"), 0);
    // The same copy is then repeated without the fault, which shows that the failed attempt left
    // nothing in its way.
    ResetDeviceFaults();
    ASSERT_TRUE(CopyFileW(u"\\big", u"\\dir\\big", TRUE));
    EXPECT_EQ(dev.Read("dir/big"), dev.Read("big"));
}

// With fail-if-exists an existing target is what the error names, even when the copy could
// not have been written anyway, and it stays as it was; with no target and the disk full,
// the error is the full disk. Either way nothing is left behind, whichever way the copy is
// written.
TEST_F(Changes, CopyFailIfExistsNamesTheTargetBeforeAFullDisk)
{
    dev.File("a.txt", "new")
        .Folder("dir")
        .Folder("dir/folder")
        .File("dir/folder/in.txt", "in")
        .File("dir/ro.txt", "old")
        .Mode("dir/ro.txt", 0444);
    struct Case {
        const char16_t* pszTarget;
        bool bDiskFull;
        DWORD dwError;
    };
    const Case cases[] = {
        {u"\\dir\\folder", false, ERROR_FILE_EXISTS}, {u"\\dir\\folder", true, ERROR_FILE_EXISTS},
        {u"\\dir\\ro.txt", false, ERROR_FILE_EXISTS}, {u"\\dir\\ro.txt", true, ERROR_FILE_EXISTS},
        {u"\\dir\\none.txt", true, ERROR_DISK_FULL},
    };
    for (bool bNoUnnamedFiles : {false, true}) {
        SCOPED_TRACE(bNoUnnamedFiles ? "passing names" : "unnamed files");
        for (const Case& c : cases) {
            SCOPED_TRACE(&c - cases);
            // Both settings are made again for each case, because the reset after the copy clears
            // them.
            DeviceFaultSettings().bNoUnnamedFiles = bNoUnnamedFiles;
            DeviceFaultSettings().nFileCopiesBeforeDiskFull = c.bDiskFull ? 0 : -1;
            SetLastError(0);
            EXPECT_FALSE(CopyFileW(u"\\a.txt", c.pszTarget, TRUE));
            EXPECT_EQ(GetLastError(), c.dwError);
            ResetDeviceFaults();
            // The two entries are folder and ro.txt. A none.txt created by the failed copy would
            // make three.
            EXPECT_EQ(dev.CountEntries("dir"), 2);
            EXPECT_EQ(Leftovers("dir"), 0);
            EXPECT_EQ(dev.CountEntries("dir/folder"), 1);
            EXPECT_EQ(dev.Read("dir/folder/in.txt"), "in");
            EXPECT_EQ(dev.Read("dir/ro.txt"), "old");
            EXPECT_EQ(dev.ModeOf("dir/ro.txt"), 0444u);
        }
    }
}

// The step that puts a finished copy in place is the one that must lose any race: with a
// target made by someone else in the meantime it fails and the target stays as it was.
TEST_F(Changes, PuttingInPlaceLosesToATargetMadeMeanwhile)
{
    for (bool flagRefused : {false, true}) {
        DeviceFaultSettings().bNoReplaceUnsupported = flagRefused;
        dev.File("tmp", "copy").File("target", "theirs").Folder("tmpdir").Folder("targetdir").File("targetdir/keep");
        // PlaceNoReplace takes each name relative to a folder descriptor, and one opened with
        // O_PATH is enough to resolve names against.
        device::Fd root(open(dev.Host().c_str(), O_PATH | O_DIRECTORY));
        EXPECT_EQ(device::PlaceNoReplace(root.Get(), "tmp", root.Get(), "target", false), EEXIST);
        // The target folder holds a file, yet the result must be EEXIST and not the host's error
        // for a folder that is not empty, whichever way the placing is done.
        EXPECT_EQ(device::PlaceNoReplace(root.Get(), "tmpdir", root.Get(), "targetdir", true), EEXIST);
        EXPECT_EQ(dev.Read("target"), "theirs");
        EXPECT_TRUE(dev.Exists("targetdir/keep"));
    }
}

}  // namespace
