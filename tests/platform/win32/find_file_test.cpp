// Finding entries: a folder search yields each entry once and never "." or "..", a path
// without a wildcard finds that entry, "\" finds the root, and the not-found errors differ.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "tests/support/temp_device.h"

namespace {

// Collects a whole search as names with their attributes, checking on the way that no name repeats
// and that the search ends properly. A search that cannot start gives an empty map, whatever the
// reason, so tests that care about the error call FindFirstFileW themselves.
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
    // The loop also stops when a listing breaks off, so the error is checked to tell a complete
    // search from a cut one. It is read before FindClose, which might change it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return found;
}

TEST(FindFile, SearchYieldsEveryEntryOnceAndNeverDotOrDotDot)
{
    TempDevice dev;
    dev.Folder("Temp")
        .File("Temp/a.txt", "12345")
        .File("Temp/noext")
        .File("Temp/.hidden")
        .Folder("Temp/sub")
        .File("Temp/sub/deep.txt");
    // "*.*" has to match names without a dot too, such as noext and sub.
    auto found = Search(u"\\Temp\\*.*");
    // The four are a.txt, noext, .hidden and sub. A search does not go down into subfolders, so
    // deep.txt is not among them.
    ASSERT_EQ(found.size(), 4u);
    // Presence is checked with count first, because indexing a map with a missing name would add
    // it with attributes of 0.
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
    // The time comes as two 32-bit halves. The high one is widened before the shift, as 32 bits
    // have no room for it.
    std::uint64_t ticks = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                          data.ftLastWriteTime.dwLowDateTime;
    // File times count steps of 100 nanoseconds from 1601, Unix times seconds from 1970. The
    // seconds are multiplied by 10000000 and the distance between the two starts is added:
    // 17000000000000000 + 116444736000000000 = 133444736000000000.
    EXPECT_EQ(ticks, 1700000000ULL * 10000000 + 116444736000000000ULL);
    // A path without a wildcard names one entry, so the search is used up after the first.
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(h);
}

TEST(FindFile, RootLookupFindsTheRootFolderWithAnEmptyName)
{
    TempDevice dev;
    WIN32_FIND_DATAW data;
    // Filled in beforehand, so that the empty name below must have been written by the call and is
    // not left over by chance.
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
    // The error tells how far the path got. If the folder part is missing or is a file, the path
    // was not found; if the folder is there but holds no match, the file was not found. An empty
    // folder belongs to the second kind, since "." and ".." are never yielded and nothing is left
    // to return.
    const std::pair<const char16_t*, DWORD> cases[] = {
        {u"\\Missing\\*.*", ERROR_PATH_NOT_FOUND},      {u"\\Missing\\a.txt", ERROR_PATH_NOT_FOUND},
        {u"\\file.txt\\*.*", ERROR_PATH_NOT_FOUND},                                               // a file is no folder
        {u"\\Temp\\missing.txt", ERROR_FILE_NOT_FOUND}, {u"\\Empty\\*.*", ERROR_FILE_NOT_FOUND},  // nothing matches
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
    dev.Folder("real")
        .File("real/inside.txt")
        .File("file.txt")
        .Link("tofolder", "real")
        .Link("tofile", "file.txt")
        .Link("dangling", "nowhere");
    auto found = Search(u"\\*.*");
    // A link to a folder carries both bits, so callers can treat it as a folder and still see that
    // it is a link. The other two carry the link bit alone, without the archive bit that a plain
    // file has by default.
    EXPECT_EQ(found[u"tofolder"], FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(found[u"tofile"], FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(found[u"dangling"], FILE_ATTRIBUTE_REPARSE_POINT);
    // Here the link is a folder on the way to the pattern, so it is followed and the target's
    // content is listed.
    EXPECT_EQ(Search(u"\\tofolder\\*.*").count(u"inside.txt"), 1u);
}

TEST(FindFile, FolderOnlySearchYieldsFoldersAndLinksToFolders)
{
    TempDevice dev;
    dev.Folder("d")
        .File("f.txt")
        .Folder("real")
        .Link("tofolder", "real")
        .Link("tofile", "f.txt")
        .Link("dangling", "nowhere");
    std::map<std::u16string, DWORD> found;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(u"\\*.*", FindExInfoStandard, &data, FindExSearchLimitToDirectories, nullptr, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        // Nothing is filtered here: leaving out f.txt, tofile and dangling is the work of the
        // search itself. Of the six entries in the root, three remain.
        found.emplace(data.cFileName, data.dwFileAttributes);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_TRUE(found.count(u"d") && found.count(u"real") && found.count(u"tofolder"));
    EXPECT_EQ(found[u"tofolder"], FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
}

// Every entry found by the search is the entry that looking up its own path finds, field
// for field but the access time, which looking a folder up may move, and a folder-only
// search yields exactly the folders: in a small folder and in one large enough to be
// described by several threads at once, with the entries' types from the listing or not
// (DT_UNKNOWN), and on a slow file system, whose listing is described by more threads.
TEST(FindFile, SearchDescribesEachEntryAsItsOwnLookupDoes)
{
    struct Case {
        const char* label;
        int nEntries;
        bool bTypesUnknown;
        int nCallDelayUs;
    };
    const Case cases[] = {
        {"small", 30, false, 0},           {"small, no types", 30, true, 0},
        {"large", 1500, false, 0},         {"large, no types", 1500, true, 0},
        {"large, slow", 1500, false, 300}, {"small, slow, no types", 40, true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDevice dev;
        dev.Folder("big").Folder("elsewhere");
        for (int i = 0; i < c.nEntries; ++i) {
            // Every seventh entry gets a dot name and so reads as hidden. Entry 0 is one of them
            // and is called ".e0".
            const std::string name = "big/" + std::string(i % 7 == 0 ? "." : "") + "e" + std::to_string(i);
            // The remainder by five picks the kind: 0 a folder, 1 a read-only file, 2 a link, 3
            // and 4 files with a time of their own. Sizes and times grow with the number, so an
            // entry described with its neighbour's data would not match.
            switch (i % 5) {
            case 0:
                dev.Folder(name);
                break;
            case 1:
                dev.SizedFile(name, i).Mode(name, 0444);
                break;
            case 2:
                // Odd numbers, 7, 17, 27 and so on, link to a folder. Even ones link to "e0",
                // which does not exist under that name, so they dangle and must not count as
                // folders.
                dev.Link(name, i % 2 ? "../elsewhere" : "e0");
                break;
            default:
                dev.SizedFile(name, i).ModifiedAt(name, 1600000000 + i);
            }
        }
        // A pipe has no stored bits, and is never a folder.
        ASSERT_EQ(::mkfifo(dev.Host("big/pipe").c_str(), 0644), 0);
        // Stored bits on two files and two folders.
        for (const char16_t* name : {u"\\big\\e3", u"\\big\\e8", u"\\big\\e10", u"\\big\\e5"})
            SetFileAttributesW(name, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

        // The settings are made only after the folder is filled, so they affect the searches and
        // not the building of the tree.
        DeviceFaultSettings().bListingTypesUnknown = c.bTypesUnknown;
        DeviceFaultSettings().nListingCallDelayUs = c.nCallDelayUs;
        for (const FINDEX_SEARCH_OPS op : {FindExSearchNameMatch, FindExSearchLimitToDirectories}) {
            int found = 0;
            int nStored = 0;
            WIN32_FIND_DATAW data;
            HANDLE h = FindFirstFileExW(u"\\big\\*", FindExInfoStandard, &data, op, nullptr, 0);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            // The entries are gathered first and looked up after the search is closed, so the
            // lookups cannot disturb the listing they are compared with.
            std::vector<WIN32_FIND_DATAW> listed;
            do {
                listed.push_back(data);
            } while (FindNextFileW(h, &data));
            EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
            FindClose(h);
            const int nDelay = DeviceFaultSettings().nListingCallDelayUs;
            // The delay is meant for the search alone. It is off during the lookups, of which
            // there may be 1501, and is put back afterwards for the second kind of search.
            DeviceFaultSettings().nListingCallDelayUs = 0;
            for (const WIN32_FIND_DATAW& entry : listed) {
                ++found;
                const std::u16string path = std::u16string(u"\\big\\") + entry.cFileName;
                WIN32_FIND_DATAW own;
                HANDLE hOwn = FindFirstFileW(path.c_str(), &own);
                ASSERT_NE(hOwn, INVALID_HANDLE_VALUE);
                FindClose(hOwn);
                EXPECT_EQ(entry.dwFileAttributes, own.dwFileAttributes) << found;
                EXPECT_EQ(entry.nFileSizeLow, own.nFileSizeLow) << found;
                EXPECT_EQ(entry.dwOID, own.dwOID) << found;
                EXPECT_EQ(entry.ftLastWriteTime.dwLowDateTime, own.ftLastWriteTime.dwLowDateTime) << found;
                EXPECT_EQ(entry.ftCreationTime.dwLowDateTime, own.ftCreationTime.dwLowDateTime) << found;
                EXPECT_EQ(std::u16string(entry.cFileName), std::u16string(own.cFileName));
                if (op == FindExSearchLimitToDirectories) {
                    EXPECT_TRUE(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
                }
                // System is counted and not hidden, because the dot names are hidden too, while
                // only the four marked entries can be system.
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM)
                    ++nStored;
            }
            DeviceFaultSettings().nListingCallDelayUs = nDelay;
            // Folders are every fifth entry and the links to "../elsewhere", every tenth;
            // the pipe is listed with the files.
            const int nFolders = (c.nEntries + 4) / 5 + (c.nEntries + 2) / 10;
            // With 30 entries there are 34 / 5 = 6 folders (0, 5, up to 25) and 32 / 10 = 3 links
            // to a folder (7, 17, 27), so 9 in a folder-only search, and 31 with the pipe in a
            // full one.
            EXPECT_EQ(found, op == FindExSearchLimitToDirectories ? nFolders : c.nEntries + 1);
            // e5 and e10 are folders; e3 and e8 files.
            if (HostSupportsUserXattrs(dev.Host())) {
                EXPECT_EQ(nStored, op == FindExSearchLimitToDirectories ? 2 : 4);
            }
        }
        ResetDeviceFaults();
    }
}

// A search closed while its listing is still being described leaves nothing behind.
TEST(FindFile, LargeFolderSearchClosedEarly)
{
    TempDevice dev;
    dev.Folder("big");
    for (int i = 0; i < 1500; ++i)
        dev.File("big/f" + std::to_string(i));
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(u"\\big\\*.*", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Only two of the 1500 entries are taken before the search is closed.
    EXPECT_TRUE(FindNextFileW(h, &data));
    EXPECT_TRUE(FindClose(h));
}

// A folder the host will not let be searched fails the search with why, whichever way the
// search reads it; an empty one still reads as empty, and the folder beside it as ever.
TEST(FindFile, AFolderThatCannotBeSearchedFailsWithWhy)
{
    // A case refuses its folder in one of two ways: with an error number, or, where that is 0,
    // with bNoLookup, which lets the names be read but not the entries behind them.
    struct Case {
        const char* label;
        const char16_t* refused;
        const char16_t* pattern;
        int nErrno;
        bool bNoLookup;
        int nEntries;
        FINDEX_SEARCH_OPS op;
        int nCallDelayUs;
        DWORD dwError;
    };
    const FINDEX_SEARCH_OPS all = FindExSearchNameMatch;
    // Where only lookups are refused, an empty folder has nothing to look up. It therefore reports
    // that no file was found, and not that access was denied.
    const Case cases[] = {
        {"mode 000", u"\\box", u"\\box\\*.*", EACCES, false, 5, all, 0, ERROR_ACCESS_DENIED},
        {"gone", u"\\box", u"\\box\\*.*", ENOENT, false, 5, all, 0, ERROR_PATH_NOT_FOUND},
        {"no execute", u"\\box", u"\\box\\*.*", 0, true, 5, all, 0, ERROR_ACCESS_DENIED},
        {"no execute, folders only", u"\\box", u"\\box\\*", 0, true, 5, FindExSearchLimitToDirectories, 0,
         ERROR_ACCESS_DENIED},
        {"no execute, large", u"\\box", u"\\box\\*.*", 0, true, 1500, all, 0, ERROR_ACCESS_DENIED},
        {"no execute, slow", u"\\box", u"\\box\\*", 0, true, 40, all, 300, ERROR_ACCESS_DENIED},
        {"no execute, empty", u"\\box", u"\\box\\*.*", 0, true, 0, all, 0, ERROR_FILE_NOT_FOUND},
        {"the root, mode 000", u"\\", u"\\*.*", EACCES, false, 0, all, 0, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDevice dev;
        dev.Folder("box").Folder("beside").File("beside/b.txt");
        for (int i = 0; i < c.nEntries; ++i) {
            // Five entries become the folders d0 and d4 and the files f1 to f3. The folder-only
            // case needs those folders, so that there is something it is refused.
            if (i % 4 == 0)
                dev.Folder("box/d" + std::to_string(i));
            else
                dev.File("box/f" + std::to_string(i));
        }
        DeviceFaultSettings().nListingCallDelayUs = c.nCallDelayUs;
        // Set after the entries are made, so that the refusal meets the search and not the setup.
        DeviceFaultSettings().folderRefusal.Refuse(c.refused, c.nErrno, c.bNoLookup);
        WIN32_FIND_DATAW data;
        SetLastError(0);
        EXPECT_EQ(FindFirstFileExW(c.pattern, FindExInfoStandard, &data, c.op, nullptr, 0), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.dwError);
        // Compared as strings, since comparing the pointers would not compare the text. With the
        // root refused, this check is left out, because the path to the other folder starts at the
        // root.
        if (c.refused != std::u16string(u"\\")) {
            EXPECT_EQ(Search(u"\\beside\\*.*").size(), 1u);
        }
        ResetDeviceFaults();
        // The root holds box and beside, hence 2. Otherwise all entries count, even in the
        // folder-only case, as Search always asks for every kind.
        const std::size_t nAfter = c.refused == std::u16string(u"\\") ? 2 : static_cast<std::size_t>(c.nEntries);
        EXPECT_EQ(Search(c.pattern).size(), nAfter) << "a reset lets it be read";
    }
}

// The host's own refusals, where they bind: as a user other than the superuser.
TEST(FindFile, PermissionsThatRefuseASearchGiveAccessDenied)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempDevice dev;
    dev.Folder("none").File("none/a.txt").Folder("names").File("names/b.txt").Folder("names/sub");
    // The modes are set last, because a user other than the superuser could not create the files
    // inside once they apply.
    dev.Mode("none", 0).Mode("names", 0400);  // names to read, none to reach
    for (const FINDEX_SEARCH_OPS op : {FindExSearchNameMatch, FindExSearchLimitToDirectories}) {
        for (const auto& [label, pattern] :
             {std::pair{"mode 000", u"\\none\\*.*"}, std::pair{"no execute", u"\\names\\*.*"}}) {
            SCOPED_TRACE(label);
            WIN32_FIND_DATAW data;
            SetLastError(0);
            EXPECT_EQ(FindFirstFileExW(pattern, FindExInfoStandard, &data, op, nullptr, 0), INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
    }
    // Access is given back because an owner without it cannot remove what the folders hold, and
    // the temporary tree could not be cleared away.
    dev.Mode("none", 0700).Mode("names", 0700);
}

}  // namespace
