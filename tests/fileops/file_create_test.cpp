/*
 * Runs the creating and renaming calls of CFileOps against a temporary device and checks the
 * return value (0 or -1), what the device holds afterwards and which message boxes were recorded.
 * A success must leave the boxes empty; a failure must add exactly one error box that names
 * entries by their last component. Boxes pile up across calls, so the failure loops clear them
 * before each one.
 */
#include <string>

#include "tests/fileops/ops_fixture.h"

namespace {

using std::u16string;

class CreateTest : public OpsTest {};

TEST_F(CreateTest, CreateFolderMakesTheFolderOrReportsItsName)
{
    dev.Folder("Temp").File("Temp/taken.txt", "keep");
    CFileOps ops;
    EXPECT_EQ(ops.CreateFolder(u"\\Temp\\New"), 0);
    EXPECT_TRUE(dev.IsFolder("Temp/New"));
    EXPECT_TRUE(boxes.empty());

    // Taken after the successful call, so it already holds Temp/New; the comparison at the end
    // shows that the refused calls changed nothing.
    const auto before = Picture();
    struct Case {
        const char16_t* pszPath;
        const char16_t* pszMessage;
    };
    const Case failures[] = {
        {u"\\Temp", u"Cannot create folder Temp"},                  // a folder is there
        {u"\\Temp\\taken.txt", u"Cannot create folder taken.txt"},  // a file is there
        {u"\\Missing\\X", u"Cannot create folder X"},               // no parent
    };
    for (const Case& c : failures) {
        boxes.clear();
        EXPECT_EQ(ops.CreateFolder(c.pszPath), -1);
        EXPECT_EQ(boxes, (std::vector<ShownBox>{{c.pszMessage, kError}}));
    }
    EXPECT_EQ(Picture(), before);
}

TEST_F(CreateTest, CreateNewFolderTakesTheFirstFreeNumberAndReturnsThePath)
{
    struct Case {
        std::vector<std::string> existing;
        const char16_t* pszExpected;
    };
    const Case cases[] = {
        {{}, u"\\Temp\\New Folder"},
        {{"New Folder"}, u"\\Temp\\New Folder (2)"},
        {{"New Folder", "New Folder (2)"}, u"\\Temp\\New Folder (3)"},
        {{"New Folder", "New Folder (3)"}, u"\\Temp\\New Folder (2)"},
    };
    for (const Case& c : cases) {
        // With a shared device, case three would leave numbers 2 and 3 behind and case four would
        // get (4) instead of (2).
        TempDevice local;  // a fresh device for each case
        local.Folder("Temp");
        for (const std::string& name : c.existing)
            local.Folder("Temp/" + name);
        CFileOps ops;
        // Input and output at once: the parent folder on entry, the path of the new folder on
        // return.
        WCHAR szPath[MAX_PATH] = u"\\Temp";
        EXPECT_EQ(ops.CreateNewFolder(szPath), 0);
        EXPECT_EQ(u16string(szPath), c.pszExpected);
        EXPECT_EQ(local.CountEntries("Temp"), static_cast<int>(c.existing.size()) + 1);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CreateTest, CreateNewFolderInAMissingFolderKeepsThePathAndReports)
{
    CFileOps ops;
    WCHAR szPath[MAX_PATH] = u"\\Gone";
    EXPECT_EQ(ops.CreateNewFolder(szPath), -1);
    // The chosen path stays in the buffer although nothing was created, so only the return value
    // tells success from failure.
    EXPECT_EQ(u16string(szPath), u"\\Gone\\New Folder");
    EXPECT_EQ(boxes, (std::vector<ShownBox>{{u"Cannot create folder New Folder", kError}}));
    // The missing parent is not created along the way either.
    EXPECT_EQ(dev.CountEntries(), 0);
}

TEST_F(CreateTest, RenameMovesOrReportsBothNamesOnly)
{
    dev.Folder("Temp").Folder("Other").File("Temp/a.txt", "A").File("Temp/b.txt", "B");
    CFileOps ops;
    EXPECT_EQ(ops.RenameFile(u"\\Temp\\a.txt", u"\\Temp\\c.txt"), 0);
    EXPECT_EQ(dev.Read("Temp/c.txt"), "A");
    EXPECT_FALSE(dev.Exists("Temp/a.txt"));
    EXPECT_TRUE(boxes.empty());

    const auto before = Picture();
    struct Case {
        const char16_t* pszOld;
        const char16_t* pszNew;
        const char16_t* pszMessage;
    };
    // The first two fail because the target is taken, the third because the source is missing.
    const Case failures[] = {
        {u"\\Temp\\c.txt", u"\\Temp\\b.txt", u"Cannot rename c.txt to b.txt"},  // never replaces
        {u"\\Temp\\c.txt", u"\\Temp", u"Cannot rename c.txt to Temp"},
        {u"\\Temp\\none.txt", u"\\Temp\\d.txt", u"Cannot rename none.txt to d.txt"},
        {u"\\Temp", u"\\Temp\\Inner", u"Cannot rename Temp to Inner"},  // into itself
    };
    for (const Case& c : failures) {
        boxes.clear();
        EXPECT_EQ(ops.RenameFile(c.pszOld, c.pszNew), -1);
        EXPECT_EQ(boxes, (std::vector<ShownBox>{{c.pszMessage, kError}}));
    }
    EXPECT_EQ(Picture(), before);
}

}  // namespace
