// What a person is told while a list operation runs on its worker: each failure with the
// sentence first and the reason under it; from the second failure on the choice to stop
// or to go on without being asked; and the failures not shown, listed in one box at the
// end.
#include <string>
#include <vector>

#include "platform/win32/error_text.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "tests/fileops/ops_fixture.h"

namespace {

using Boxes = std::vector<ShownBox>;
using Texts = std::vector<std::u16string>;

class OperationTest : public OpsTest {
protected:
    void TearDown() override
    {
        ResetDeviceFaults();
        OpsTest::TearDown();
    }

    // Src holds five files that Dest holds already, then one it does not.
    void BuildClashes()
    {
        dev.Folder("Src").Folder("Dest");
        for (const char* name : {"a", "b", "c", "d", "e"})
            dev.File(std::string("Src/") + name, "new").File(std::string("Dest/") + name, "old");
        dev.File("Src/f", "F");
    }
    void CopyAll()
    {
        CFileList list;
        Fill(list, {u"\\Src\\a", u"\\Src\\b", u"\\Src\\c", u"\\Src\\d", u"\\Src\\e", u"\\Src\\f"});
        CFileOps ops;
        EXPECT_EQ(ops.CopyFiles(&list, u"\\Dest"), 0);
    }
};

constexpr char16_t kExists[] = u"An entry of that name exists already.";

// The first failure has OK alone; the second on offers the way out too. OK goes on.
TEST_F(OperationTest, EachFailureSaysWhyAndFromTheSecondOnOffersToStop)
{
    BuildClashes();
    CopyAll();
    EXPECT_EQ(boxes, (Boxes{{u"Cannot copy a to \\Dest\\a", kError},
                            {u"Cannot copy b to \\Dest\\b", kError},
                            {u"Cannot copy c to \\Dest\\c", kError},
                            {u"Cannot copy d to \\Dest\\d", kError},
                            {u"Cannot copy e to \\Dest\\e", kError}}));
    EXPECT_EQ(reasons, Texts(5, kExists));
    EXPECT_EQ(offersStop, (std::vector<bool>{false, true, true, true, true}));
    EXPECT_EQ(dev.Read("Dest/a"), "old");
    EXPECT_EQ(dev.Read("Dest/f"), "F");
}

TEST_F(OperationTest, StopAtTheSecondFailureEndsTheOperationThere)
{
    BuildClashes();
    answers = {IDOK, IDABORT};
    CopyAll();
    EXPECT_EQ(boxes, (Boxes{{u"Cannot copy a to \\Dest\\a", kError}, {u"Cannot copy b to \\Dest\\b", kError}}));
    EXPECT_FALSE(dev.Exists("Dest/f"));  // never reached
}

// Going on without being asked: the rest still happens, and what failed meanwhile is
// listed at the end, each with its reason.
TEST_F(OperationTest, GoingOnSilentlyListsTheRestAtTheEnd)
{
    BuildClashes();
    answers = {IDOK, IDIGNORE};
    CopyAll();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2], (ShownBox{u"3 more failures were not shown:", kError}));
    EXPECT_FALSE(offersStop[2]);
    const std::u16string why = std::u16string(u" ") + kExists;
    EXPECT_EQ(details[2], u"Cannot copy c to \\Dest\\c" + why + u"\nCannot copy d to \\Dest\\d" + why +
                              u"\nCannot copy e to \\Dest\\e" + why);
    EXPECT_EQ(dev.Read("Dest/f"), "F");
}

TEST_F(OperationTest, AFullDiskSaysSo)
{
    dev.Folder("Src").Folder("Dest").File("Src/a", "A");
    DeviceFaultSettings().nFileCopiesBeforeDiskFull = 0;
    CFileList list;
    Fill(list, {u"\\Src\\a"});
    CFileOps ops;
    ops.CopyFiles(&list, u"\\Dest");
    EXPECT_EQ(boxes, (Boxes{{u"Cannot copy a to \\Dest\\a", kError}}));
    EXPECT_EQ(reasons, Texts{u"No space left on the device."});
    EXPECT_EQ(CountLeftovers(), 0);
}

// The reasons a person reads for the errors the device reports, each its own.
TEST(ErrorReason, EachErrorOfTheDeviceHasItsOwnPlainSentence)
{
    struct Case {
        DWORD dwError;
        const char16_t* pszReason;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, u"The file or folder was not found."},
        {ERROR_PATH_NOT_FOUND, u"The folder it lies in was not found."},
        {ERROR_ACCESS_DENIED, u"Access is denied."},
        {ERROR_WRITE_PROTECT, u"The file system is read-only."},
        {ERROR_DISK_FULL, u"No space left on the device."},
        {ERROR_FILE_EXISTS, kExists},
        {ERROR_ALREADY_EXISTS, kExists},
        {ERROR_FILENAME_EXCED_RANGE, u"The name or the path is too long."},
        {ERROR_INVALID_NAME, u"The name is not valid."},
        {ERROR_DIR_NOT_EMPTY, u"The folder is not empty."},
        {ERROR_NOT_ENOUGH_MEMORY, u"There is not enough memory."},
        {ERROR_FILE_TOO_LARGE, u"The file is too large for the file system."},
        {ERROR_CANT_RESOLVE_FILENAME, u"It is a link that cannot be followed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dwError);
        ASSERT_NE(ErrorReason(c.dwError), nullptr);
        EXPECT_EQ(std::u16string(ErrorReason(c.dwError)), c.pszReason);
    }
    EXPECT_EQ(ErrorReason(ERROR_SUCCESS), nullptr);
    EXPECT_NE(ErrorReason(0xDEAD), nullptr);  // a code it does not know still says something
}

// The program reads the same sentences through FormatMessageW, whole or not at all.
TEST(ErrorReason, FormatMessageGivesTheSameSentenceWholeOrNothing)
{
    constexpr DWORD kSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    WCHAR szText[32];
    EXPECT_EQ(FormatMessageW(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, szText, 32, nullptr), 17u);
    EXPECT_EQ(std::u16string(szText), u"Access is denied.");
    EXPECT_EQ(FormatMessageW(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, szText, 17, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(FormatMessageW(kSystem, nullptr, ERROR_SUCCESS, 0, szText, 32, nullptr), 0u);
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ACCESS_DENIED, 0, szText, 32, nullptr), 0u)
        << "no other source of messages";
}

}  // namespace
