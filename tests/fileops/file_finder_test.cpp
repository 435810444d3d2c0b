/*
 * Checks on a temporary device what a walk with FindFirst and FindNext delivers, who owns the find
 * record and when the search is closed. The first FindFirst allocates the record and the caller
 * deletes it, even after a failed or empty search; FindNext refills the same record. Closing is
 * observed in two ways: by counting calls of the virtual CloseSearch and by comparing the number
 * of open descriptors.
 */
#include "fileops/FileFinder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/fileops/open_fds.h"
#include "tests/support/temp_device.h"

namespace {

using std::u16string;

// Forwards to the base, so the search really is closed. A close made by the CFileFinder destructor
// is not counted, because the derived part is already gone by then; the last test counts
// descriptors instead.
class CountingFinder : public CFileFinder {
public:
    BOOL CloseSearch() override
    {
        ++m_nCloses;
        return CFileFinder::CloseSearch();
    }
    int m_nCloses = 0;
};

class FileFinderTest : public testing::Test {
protected:
    FileFinderTest() { m_device.Folder("Temp"); }
    TempDevice m_device;
};

TEST_F(FileFinderTest, EnumeratesEveryEntryOnceWithOneRecord)
{
    m_device.File("Temp/a.txt", "abc").File("Temp/.hidden").Folder("Temp/Sub").File("Temp/Sub/inner.txt");
    CFileFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;
    std::map<u16string, DWORD> seen;

    ASSERT_TRUE(finder.FindFirst(&pFindData, u"\\Temp"));
    ASSERT_NE(pFindData, nullptr);
    WIN32_FIND_DATAW* const pFirst = pFindData;
    do {
        // emplace reports false for a name already in the map, so an entry delivered twice fails
        // here.
        EXPECT_TRUE(seen.emplace(pFindData->cFileName, pFindData->dwFileAttributes).second);
    } while (finder.FindNext(&pFindData));
    EXPECT_EQ(pFindData, pFirst);  // reused, not reallocated
    delete pFindData;

    ASSERT_EQ(seen.size(), 3u);  // nothing for the folder, its parent or inside Sub
    EXPECT_TRUE(seen.count(u"a.txt"));
    EXPECT_TRUE(seen.count(u".hidden"));
    ASSERT_TRUE(seen.count(u"Sub"));
    EXPECT_NE(seen[u"Sub"] & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(seen[u"a.txt"] & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(FileFinderTest, FailedFindFirstKeepsTheSearchErrorAndLeavesNothingOpen)
{
    // The expected error comes from a direct search of the same missing folder, so no particular
    // code is assumed.
    WIN32_FIND_DATAW direct;
    ASSERT_EQ(FindFirstFileW(u"\\Missing\\*.*", &direct), INVALID_HANDLE_VALUE);
    const DWORD dwSearchError = GetLastError();
    ASSERT_NE(dwSearchError, ERROR_SUCCESS);

    CountingFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;
    // Cleared so that the code left by the direct search cannot satisfy the check below.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(finder.FindFirst(&pFindData, u"\\Missing"));
    EXPECT_EQ(GetLastError(), dwSearchError);
    EXPECT_NE(pFindData, nullptr);  // allocated before the search: the caller deletes it
    EXPECT_FALSE(finder.FindNext(&pFindData));
    finder.Close();
    EXPECT_EQ(finder.m_nCloses, 0);
    delete pFindData;
}

TEST_F(FileFinderTest, EmptyFolderYieldsNothingButStillHandsOutTheRecord)
{
    m_device.Folder("Temp/Empty");
    CFileFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;
    int nHandled = 0;
    // The loop handles a record before it asks for the next, so a count of zero means that
    // FindFirst itself returned FALSE.
    if (finder.FindFirst(&pFindData, u"\\Temp\\Empty")) {
        do {
            ++nHandled;
        } while (finder.FindNext(&pFindData));
    }
    EXPECT_EQ(nHandled, 0);
    EXPECT_NE(pFindData, nullptr);
    delete pFindData;
}

TEST_F(FileFinderTest, FindFirstEndsThePreviousSearchAndCloseEndsTheCurrentOne)
{
    m_device.File("Temp/a.txt");
    CountingFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;

    ASSERT_TRUE(finder.FindFirst(&pFindData, u"\\Temp"));
    ASSERT_TRUE(finder.FindFirst(&pFindData, u"\\Temp"));
    EXPECT_EQ(finder.m_nCloses, 1);
    EXPECT_FALSE(finder.FindNext(&pFindData));  // one entry: the search is at its end but open
    EXPECT_NE(finder.m_hFind, nullptr);

    // The first Close takes the count from 1 to 2 and resets m_hFind; the second finds nothing to
    // close.
    finder.Close();
    finder.Close();
    EXPECT_EQ(finder.m_nCloses, 2);
    EXPECT_EQ(finder.m_hFind, nullptr);
    EXPECT_FALSE(finder.FindNext(&pFindData));
    delete pFindData;
}

TEST_F(FileFinderTest, NullRecordPointerIsRefused)
{
    m_device.File("Temp/a.txt");
    CFileFinder finder;
    EXPECT_FALSE(finder.FindFirst(nullptr, u"\\Temp"));
    EXPECT_FALSE(finder.FindNext(nullptr));
}

TEST_F(FileFinderTest, DestroyedFindersLeaveNoSearchOpen)
{
    m_device.File("Temp/a.txt").File("Temp/b.txt");
    const int nFdsBefore = CountOpenFds();
    // Each finder goes out of scope with its second entry unread, so the destructor has to end the
    // search.
    for (int i = 0; i < 200; ++i) {
        CFileFinder finder;
        WIN32_FIND_DATAW* pFindData = nullptr;
        EXPECT_TRUE(finder.FindFirst(&pFindData, u"\\Temp"));
        delete pFindData;
    }
    EXPECT_EQ(CountOpenFds(), nFdsBefore);
}

}  // namespace
