// Finding entries: a folder search yields each entry once and never "." or "..", a path
// without a wildcard finds that entry, "\" finds the root, and the not-found errors differ.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "tests/support/temp_device.h"

namespace {

std::map<std::u16string, DWORD> Search(const char16_t* pattern)
{
    std::map<std::u16string, DWORD> found;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern, &data);
    if (h == INVALID_HANDLE_VALUE)
        return found;
    do {
        EXPECT_TRUE(found.emplace(data.cFileName, data.dwFileAttributes).second) << "twice";
    } while (FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return found;
}

TEST(FindFile, SearchYieldsEveryEntryOnceAndNeverDotOrDotDot)
{
    TempDevice dev;
    dev.Folder("Temp").File("Temp/a.txt", "12345").File("Temp/noext").File("Temp/.hidden")
        .Folder("Temp/sub").File("Temp/sub/deep.txt");
    auto found = Search(u"\\Temp\\*.*");
    ASSERT_EQ(found.size(), 4u);
    EXPECT_TRUE(found.count(u"a.txt") && found.count(u"noext") && found.count(u".hidden") && found.count(u"sub"));
    EXPECT_TRUE(found[u"sub"] & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(found[u"a.txt"] & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_EQ(Search(u"\\Temp\\*.txt").size(), 1u);
    EXPECT_EQ(Search(u"\\*").size(), 1u);  // the root holds only Temp
}

TEST(FindFile, PathWithoutWildcardFindsThatEntry)
{
    TempDevice dev;
    dev.Folder("Temp").File("Temp/a.txt", "12345").ModifiedAt("Temp/a.txt", 1700000000);
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(u"\\Temp\\a.txt", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"a.txt");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    std::uint64_t ticks = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(ticks, 1700000000ULL * 10000000 + 116444736000000000ULL);
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(h);
}

TEST(FindFile, RootLookupFindsTheRootFolderWithAnEmptyName)
{
    TempDevice dev;
    WIN32_FIND_DATAW data;
    data.cFileName[0] = u'x';
    HANDLE h = FindFirstFileW(u"\\", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.cFileName[0], 0);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    EXPECT_TRUE(GetFileAttributesW(u"\\") & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FindFile, MissingFolderAndMissingEntryGiveDifferentErrors)
{
    TempDevice dev;
    dev.Folder("Temp").Folder("Empty").File("file.txt");
    const std::pair<const char16_t*, DWORD> cases[] = {
        {u"\\Missing\\*.*", ERROR_PATH_NOT_FOUND},
        {u"\\Missing\\a.txt", ERROR_PATH_NOT_FOUND},
        {u"\\file.txt\\*.*", ERROR_PATH_NOT_FOUND},  // a file is no folder
        {u"\\Temp\\missing.txt", ERROR_FILE_NOT_FOUND},
        {u"\\Empty\\*.*", ERROR_FILE_NOT_FOUND},     // nothing matches
    };
    for (const auto& [pattern, error] : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &pattern - &cases[0].first);
        WIN32_FIND_DATAW data;
        SetLastError(0);
        EXPECT_EQ(FindFirstFileW(pattern, &data), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), error);
    }
}

TEST(FindFile, LinksAreEntriesOfTheirOwnAndALinkedFolderCanBeSearched)
{
    TempDevice dev;
    dev.Folder("real").File("real/inside.txt").File("file.txt")
        .Link("tofolder", "real").Link("tofile", "file.txt").Link("dangling", "nowhere");
    auto found = Search(u"\\*.*");
    EXPECT_EQ(found[u"tofolder"], FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(found[u"tofile"], FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(found[u"dangling"], FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(Search(u"\\tofolder\\*.*").count(u"inside.txt"), 1u);
}

TEST(FindFile, FolderOnlySearchYieldsFoldersAndLinksToFolders)
{
    TempDevice dev;
    dev.Folder("d").File("f.txt").Folder("real").Link("tofolder", "real").Link("tofile", "f.txt")
        .Link("dangling", "nowhere");
    std::map<std::u16string, DWORD> found;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(u"\\*.*", FindExInfoStandard, &data, FindExSearchLimitToDirectories, nullptr, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        found.emplace(data.cFileName, data.dwFileAttributes);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_TRUE(found.count(u"d") && found.count(u"real") && found.count(u"tofolder"));
    EXPECT_EQ(found[u"tofolder"], FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace
