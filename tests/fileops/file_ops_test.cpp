/*
 * Pins down the path helpers of CFileOps: joining a folder and a name, cutting the last component,
 * finding the name part and choosing a name that no entry has yet. The two building calls write
 * into the caller's buffer of MAX_PATH units and return it, or return null with an emptied buffer
 * and ERROR_FILENAME_EXCED_RANGE when the result does not fit. BuildUniquePath also reads the
 * folder from that buffer and probes the device, so its tests need a TempDevice while the other
 * helpers work on strings alone.
 */
#include "fileops/FileOps.h"

#include <gtest/gtest.h>

#include <string>

#include "fileops/FileFinder.h"
#include "tests/fileops/open_fds.h"
#include "tests/support/temp_device.h"

namespace {

using std::u16string;

// None of the test strings contains this unit, so a changed value past the limit means that the
// call wrote there.
const WCHAR kSentinel = 0xBEEF;

TEST(FileOpsClass, AnswersTypeQueriesAsCFileOpsAndCannotBeCreated)
{
    CFileOps ops;
    CFileFinder finder;
    EXPECT_EQ(ops.m_chSeparator, u'\\');
    EXPECT_EQ(ops.GetRuntimeClass(), RUNTIME_CLASS(CFileOps));
    EXPECT_STREQ(RUNTIME_CLASS(CFileOps)->m_lpszClassName, "CFileOps");
    EXPECT_TRUE(ops.IsKindOf(RUNTIME_CLASS(CObject)));
    // The runtime class therefore cannot tell a finder from a plain CFileOps.
    EXPECT_EQ(finder.GetRuntimeClass(), RUNTIME_CLASS(CFileOps));  // no record of its own
    EXPECT_EQ(RUNTIME_CLASS(CFileOps)->CreateObject(), nullptr);
}

// The StripName test uses this too, with pszFolder as its input and pszName left null.
struct JoinCase {
    const char16_t* pszFolder;
    const char16_t* pszName;
    const char16_t* pszExpected;
};

TEST(BuildPath, JoinsFolderAndName)
{
    // A null or empty folder counts as the root, and a null name counts as an empty one. Only the
    // bare root goes without an added separator.
    const JoinCase cases[] = {
        {u"\\", u"Temp", u"\\Temp"},
        {u"", u"Temp", u"\\Temp"},
        {nullptr, u"Temp", u"\\Temp"},
        {u"\\Temp", u"a.txt", u"\\Temp\\a.txt"},
        {u"\\Windows", u"a.txt", u"\\Windows\\a.txt"},
        {u"\\Temp\\", u"a.txt", u"\\Temp\\\\a.txt"},  // a trailing separator is kept
        {u"\\Temp", u"", u"\\Temp\\"},
        {u"\\Temp", nullptr, u"\\Temp\\"},
    };
    CFileOps ops;
    for (const JoinCase& c : cases) {
        // Starts as "x", so a call that leaves the buffer untouched cannot pass.
        WCHAR sz[MAX_PATH] = {u'x', 0};
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(ops.BuildPath(sz, c.pszFolder, c.pszName), sz);
        EXPECT_EQ(u16string(sz), u16string(c.pszExpected));
    }
}

TEST(BuildPath, NullDestinationWritesNothing)
{
    CFileOps ops;
    EXPECT_EQ(ops.BuildPath(nullptr, u"\\Temp", u"a.txt"), nullptr);
}

TEST(BuildPath, JoinsInPlaceWhenTheDestinationIsTheFolder)
{
    CFileOps ops;
    WCHAR sz[MAX_PATH] = u"\\Temp";
    // Source and destination are the same memory, so clearing the buffer before the folder is read
    // would lose "\Temp".
    ASSERT_EQ(ops.BuildPath(sz, sz, u"a.txt"), sz);
    EXPECT_EQ(u16string(sz), u"\\Temp\\a.txt");
}

struct LimitCase {
    int nFolderLength;  // 1 is the root alone
    int nNameLength;
    bool bFits;
};

// The joined length with its terminator must fit MAX_PATH; the buffer beyond MAX_PATH
// holds sentinels that must survive every call.
TEST(BuildPath, RefusesAJoinThatDoesNotFitAndWritesNothingBeyondMaxPath)
{
    // MAX_PATH is 260, which leaves 259 units before the terminator. The added separator counts as
    // well: 258 + 1 + 0 = 259 fits, while 100 + 1 + 159 = 260 does not.
    const LimitCase cases[] = {
        {1, 258, true},                       // "\" + 258 = 259
        {1, 259, false},   {100, 158, true},  // 100 + "\" + 158 = 259
        {100, 159, false}, {259, 0, false},   // the separator alone no longer fits
        {258, 0, true},    {300, 1, false},   // a folder longer than any path
    };
    CFileOps ops;
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nFolderLength) + " + " + std::to_string(c.nNameLength));
        // The leading backslash is part of the counted length: 100 means a backslash and 99
        // letters.
        const u16string folder = u"\\" + u16string(c.nFolderLength - 1, u'f');
        const u16string name(c.nNameLength, u'n');
        WCHAR sz[MAX_PATH + 8];
        for (WCHAR& ch : sz)
            ch = kSentinel;
        // Cleared so that the range error checked below must come from this call.
        SetLastError(ERROR_SUCCESS);

        WCHAR* pszResult = ops.BuildPath(sz, folder.c_str(), name.c_str());

        if (c.bFits) {
            EXPECT_EQ(pszResult, sz);
            EXPECT_EQ(u16string(sz), (c.nFolderLength > 1 ? folder + u"\\" : folder) + name);
        } else {
            EXPECT_EQ(pszResult, nullptr);
            // A refused join reads as an empty string, not as a path cut short that could name
            // another entry.
            EXPECT_EQ(sz[0], 0);
            EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
        }
        for (int i = MAX_PATH; i < MAX_PATH + 8; ++i)
            EXPECT_EQ(sz[i], kSentinel) << "written at " << i;
    }
}

TEST(StripName, CutsTheLastComponent)
{
    // The cut removes the last separator too, so "\Windows" becomes empty and not "\"; BuildPath
    // accepts that empty folder as the root. A trailing separator is all that "\a\b\" loses, and
    // text without a separator stays as it is.
    const JoinCase cases[] = {
        // pszName unused
        {u"\\Windows\\a.txt", nullptr, u"\\Windows"},
        {u"\\Windows", nullptr, u""},
        {u"\\", nullptr, u""},
        {u"\\a\\b\\", nullptr, u"\\a\\b"},
        {u"abc", nullptr, u"abc"},
        {u"", nullptr, u""},
    };
    CFileOps ops;
    for (const JoinCase& c : cases) {
        WCHAR sz[MAX_PATH];
        // StripName edits in place, so each case works on a copy of its literal.
        ASSERT_TRUE(CopyText(sz, c.pszFolder));
        EXPECT_EQ(ops.StripName(sz), sz);
        EXPECT_EQ(u16string(sz), u16string(c.pszExpected)) << "case " << &c - cases;
    }
    EXPECT_EQ(ops.StripName(nullptr), nullptr);
}

TEST(GetNamePart, PointsAfterTheLastSeparator)
{
    // Offsets are compared because the result must point into the argument itself. In
    // "\Windows\a.txt" the last separator is at 8, so the name starts at 9; in "\a\b\" it is at 4,
    // and offset 5 is the terminator.
    struct {
        const char16_t* pszPath;
        int nOffset;
    } const cases[] = {
        {u"\\Windows\\a.txt", 9}, {u"\\Temp", 1}, {u"\\", 1},  // the root has an empty name
        {u"\\a\\b\\", 5},         {u"abc", 0},                 // no separator: the whole string
    };
    CFileOps ops;
    for (const auto& c : cases)
        EXPECT_EQ(ops.GetNamePart(c.pszPath), c.pszPath + c.nOffset) << "case " << &c - cases;
    EXPECT_EQ(ops.GetNamePart(nullptr), nullptr);
}

class BuildUniquePathTest : public testing::Test {
protected:
    BuildUniquePathTest() { m_device.Folder("Temp"); }

    // Puts the folder in the buffer and returns the path built from it. A refusal must have
    // emptied the buffer and comes back as a marker, so tests can compare it like any other
    // result.
    u16string Unique(const char16_t* pszPattern, const char16_t* pszText, const char16_t* pszFolder = u"\\Temp")
    {
        WCHAR sz[MAX_PATH];
        CopyText(sz, pszFolder);
        if (m_ops.BuildUniquePath(pszPattern, sz, pszText) == sz)
            return sz;
        EXPECT_EQ(sz[0], 0);
        return u"<refused>";
    }

    TempDevice m_device;
    CFileOps m_ops;
};

TEST_F(BuildUniquePathTest, TakesTheFirstFreeNumberAndAnyEntryBlocksAName)
{
    struct {
        const char* pszLabel;
        void (*pfnSetUp)(TempDevice&);
        const char16_t* pszExpected;
    } const cases[] = {
        {"no clash", [](TempDevice&) {}, u"\\Temp\\New Folder"},
        {"one", [](TempDevice& d) { d.Folder("Temp/New Folder"); }, u"\\Temp\\New Folder (2)"},
        {"two", [](TempDevice& d) { d.Folder("Temp/New Folder").Folder("Temp/New Folder (2)"); },
         u"\\Temp\\New Folder (3)"},
        {"a file", [](TempDevice& d) { d.File("Temp/New Folder"); }, u"\\Temp\\New Folder (2)"},
        {"gap not filled", [](TempDevice& d) { d.Folder("Temp/New Folder").Folder("Temp/New Folder (3)"); },
         u"\\Temp\\New Folder (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLabel);
        // One device serves the whole loop, so leftovers of one case would block names in the
        // next.
        RemoveHostTree(m_device.Host("Temp"));
        m_device.Folder("Temp");
        c.pfnSetUp(m_device);
        // The first %s takes the number and the second takes the text. The number is empty for the
        // first candidate and " (2)" for the next; a null text adds nothing.
        EXPECT_EQ(Unique(u"New Folder%s%s", nullptr), c.pszExpected);
    }
}

TEST_F(BuildUniquePathTest, ShortcutPatternPutsTheNumberBeforeTheText)
{
    EXPECT_EQ(Unique(u"Shortcut%s to %s.lnk", u"Notes.txt"), u"\\Temp\\Shortcut to Notes.txt.lnk");
    m_device.File("Temp/Shortcut to Notes.txt.lnk");
    EXPECT_EQ(Unique(u"Shortcut%s to %s.lnk", u"Notes.txt"), u"\\Temp\\Shortcut (2) to Notes.txt.lnk");
}

TEST_F(BuildUniquePathTest, RootFolderJoinsWithoutADoubleSeparator)
{
    EXPECT_EQ(Unique(u"New Folder%s%s", nullptr, u"\\"), u"\\New Folder");
}

TEST_F(BuildUniquePathTest, AThousandProbesLeaveNoSearchOpen)
{
    m_device.Folder("Temp/New Folder");
    // Together with the unnumbered folder this blocks 1000 names, so the first free number is
    // 1001.
    for (int i = 2; i <= 1000; ++i)
        m_device.Folder("Temp/New Folder (" + std::to_string(i) + ")");
    // Counted after the setup, so any difference comes from the probing alone.
    const int nFdsBefore = CountOpenFds();

    EXPECT_EQ(Unique(u"New Folder%s%s", nullptr), u"\\Temp\\New Folder (1001)");

    EXPECT_EQ(CountOpenFds(), nFdsBefore);
}

// A folder of 248 units: "\Temp\...\New Folder" is 259 and fits, "... (2)" does not.
TEST_F(BuildUniquePathTest, StopsWithAnEmptyPathWhenACandidateDoesNotFit)
{
    // "\Temp\" is 6 units, and 6 + 200 + 1 + 41 = 248. "\New Folder" adds 11 and reaches 259; "
    // (2)" would add 4 more and reach 263.
    const std::string a(200, 'a'), b(41, 'b');
    m_device.Folder("Temp/" + a).Folder("Temp/" + a + "/" + b);
    const u16string folder = u"\\Temp\\" + u16string(200, u'a') + u"\\" + u16string(41, u'b');
    ASSERT_EQ(folder.size(), 248u);

    EXPECT_EQ(Unique(u"New Folder%s%s", nullptr, folder.c_str()), folder + u"\\New Folder");

    // Takes the only candidate that fits, so the search has to move on to one that is too long.
    m_device.Folder("Temp/" + a + "/" + b + "/New Folder");
    WCHAR sz[MAX_PATH];
    CopyText(sz, folder.c_str());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(m_ops.BuildUniquePath(u"New Folder%s%s", sz, nullptr), nullptr);
    EXPECT_EQ(sz[0], 0);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);

    // The first candidate already too long.
    EXPECT_EQ(Unique(u"New Folder%s%s", u"", (folder + u"b").c_str()), u"<refused>");
    // With one more unit in the folder, 249 + 11 = 260 leaves no room for the terminator.
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
