// Listing a local folder's subfolders through one open: what is handed over (folders and
// links to folders, nothing else), the same when the listing gives no types, the folder's
// times, and its watch, alone or in a batch that is recorded later without losing what
// changed meanwhile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/win32/device.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/folder_watch.h"
#include "platform/win32/mounts.h"
#include "platform/win32/subfolders.h"
#include "tests/support/temp_device.h"

namespace {

using Found = std::map<std::u16string, DWORD>;

void Take(LPCWSTR pszName, DWORD dwAttributes, void* pv)
{
    (*static_cast<Found*>(pv))[pszName] = dwAttributes;
}

BOOL List(LPCWSTR pszFolder, Found& found, SUBFOLDER_LISTING& listing, HANDLE hSet = nullptr, HANDLE hBatch = nullptr)
{
    found.clear();
    return ListSubfolders(pszFolder, hSet, &Take, &found, &listing, hBatch);
}

std::map<std::u16string, DWORD> Changes(HANDLE hSet)
{
    std::map<std::u16string, DWORD> changes;
    EXPECT_TRUE(ReadFolderChanges(
        hSet,
        [](LPCWSTR pszFolder, DWORD dwFlags, void* pv) {
            (*static_cast<std::map<std::u16string, DWORD>*>(pv))[pszFolder] |= dwFlags;
        },
        &changes));
    return changes;
}

constexpr DWORD kDir = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kLinkedDir = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

TEST(Subfolders, HandsOverFoldersAndLinksToFoldersOnlyWithOrWithoutListedTypes)
{
    TempDevice outer;
    TempDevice dev(outer.Host());
    outer.Folder("outside");
    dev.Folder("a")
        .Folder("a/sub")
        .Folder("a/.hidden")
        .File("a/file.txt")
        .Link("a/tosub", "sub")
        .Link("a/tofile", "file.txt")
        .Link("a/out", "../../outside")
        .Link("a/dangling", "nowhere")
        // An unfinished copy of this very process: never shown, and left in place.
        .Folder("a/.partial-copy-" + std::to_string(::getpid()) + "-1-0");
    for (const bool bTypesUnknown : {false, true}) {
        SCOPED_TRACE(bTypesUnknown ? "types unknown" : "types listed");
        DeviceFaultSettings().bListingTypesUnknown = bTypesUnknown;
        Found found;
        SUBFOLDER_LISTING listing;
        ASSERT_TRUE(List(u"\\a", found, listing));
        EXPECT_EQ(found, (Found{{u"sub", kDir}, {u".hidden", kDir}, {u"tosub", kLinkedDir}}));
        EXPECT_EQ(listing.dwWatchError, static_cast<DWORD>(ERROR_SUCCESS));
        DeviceFaultSettings().bListingTypesUnknown = false;
    }
    EXPECT_TRUE(dev.Exists("a/.partial-copy-" + std::to_string(::getpid()) + "-1-0"));
}

TEST(Subfolders, TakesTheFolderTimesAsGetFolderWriteTimeDoes)
{
    TempDevice dev;
    dev.Folder("a").Folder("a/b").ModifiedAt("a", 1600000000);
    Found found;
    SUBFOLDER_LISTING listing;
    ASSERT_TRUE(List(u"\\a", found, listing));
    FILETIME ftWrite, ftChange;
    BOOL bSettled = FALSE;
    ASSERT_TRUE(GetFolderWriteTime(u"\\a", &ftWrite, &bSettled, &ftChange));
    EXPECT_TRUE(listing.bStamped);
    const auto same = [](const FILETIME& x, const FILETIME& y) {
        return x.dwLowDateTime == y.dwLowDateTime && x.dwHighDateTime == y.dwHighDateTime;
    };
    EXPECT_TRUE(same(listing.ftWrite, ftWrite));
    EXPECT_TRUE(same(listing.ftChange, ftChange));
    EXPECT_EQ(listing.bSettled, bSettled);
}

TEST(Subfolders, FoldersItCannotOpenAsThemselvesAreRefused)
{
    TempDevice dev;
    dev.Folder("a").Link("link", "a").File("file");
    // A link is left to the general way of reading, which goes through it.
    for (const char16_t* path : {u"\\link", u"\\gone", u"\\file", u"\\a\\..\\a"}) {
        SCOPED_TRACE(std::string(path, path + std::char_traits<char16_t>::length(path)));
        Found found;
        SUBFOLDER_LISTING listing;
        SetLastError(0);
        EXPECT_FALSE(List(path, found, listing));
        EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_TRUE(found.empty());
    }
}

// A folder that may not be searched hands over nothing, whose names the listing still has;
// one that cannot be opened is refused with why. Through the device's refusals here, and
// the host's own where they bind (not for the superuser).
TEST(Subfolders, AFolderThatCannotBeSearchedHandsOverNothing)
{
    TempDevice dev;
    dev.Folder("a").Folder("a/sub").Folder("a/other").Folder("open").Folder("open/sub");
    struct Case {
        const char* label;
        int nErrno;
        bool bNoLookup;
        BOOL bListed;
        DWORD dwError;
    };
    const Case cases[] = {
        {"mode 000", EACCES, false, FALSE, ERROR_ACCESS_DENIED},
        {"no execute", 0, true, TRUE, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceFaultSettings().folderRefusal.Refuse(u"\\a", c.nErrno, c.bNoLookup);
        Found found;
        SUBFOLDER_LISTING listing;
        SetLastError(0);
        EXPECT_EQ(List(u"\\a", found, listing), c.bListed);
        if (!c.bListed) {
            EXPECT_EQ(GetLastError(), c.dwError);
        }
        EXPECT_TRUE(found.empty());
        ASSERT_TRUE(List(u"\\open", found, listing));
        EXPECT_EQ(found, (Found{{u"sub", kDir}}));
        ResetDeviceFaults();
    }
    if (::geteuid() == 0)
        return;  // permissions do not bind the superuser
    dev.Mode("a", 0400);
    Found found;
    SUBFOLDER_LISTING listing;
    EXPECT_TRUE(List(u"\\a", found, listing));
    EXPECT_TRUE(found.empty()) << "names that lead nowhere";
    dev.Mode("a", 0);
    EXPECT_FALSE(List(u"\\a", found, listing));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    dev.Mode("a", 0700);
}

class SubfolderWatches : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev.Folder("a").Folder("b");
        hSet = CreateFolderWatchSet(nullptr, nullptr);
        ASSERT_NE(hSet, nullptr);
    }
    void TearDown() override { EXPECT_TRUE(CloseFolderWatchSet(hSet)); }

    TempDevice dev;
    HANDLE hSet = nullptr;
};

TEST_F(SubfolderWatches, AWatchSetAtOnceTellsLaterChanges)
{
    Found found;
    SUBFOLDER_LISTING listing;
    ASSERT_TRUE(List(u"\\a", found, listing, hSet));
    EXPECT_EQ(listing.dwWatchError, static_cast<DWORD>(ERROR_SUCCESS));
    dev.Folder("a/new");
    EXPECT_EQ(Changes(hSet), (std::map<std::u16string, DWORD>{{u"\\a", FOLDER_CHANGE_NAMES}}));
}

TEST_F(SubfolderWatches, ABatchLosesNoChangeMadeBeforeItEnds)
{
    HANDLE hBatch = BeginFolderWatchBatch(hSet);
    ASSERT_NE(hBatch, nullptr);
    Found found;
    SUBFOLDER_LISTING listing;
    ASSERT_TRUE(List(u"\\a", found, listing, nullptr, hBatch));
    ASSERT_TRUE(List(u"\\b", found, listing, nullptr, hBatch));
    // Changed, and the kernel's news of it read, while the batch is still open.
    dev.Folder("a/new");
    EXPECT_TRUE(Changes(hSet).empty());
    // Gone meanwhile: no watch is left for it, and that is no gap.
    ASSERT_EQ(::rmdir(dev.Host("b").c_str()), 0);
    EXPECT_TRUE(Changes(hSet).empty());
    EXPECT_TRUE(EndFolderWatchBatch(hBatch));
    EXPECT_EQ(Changes(hSet), (std::map<std::u16string, DWORD>{{u"\\a", FOLDER_CHANGE_NAMES}}));
    SetLastError(0);
    EXPECT_FALSE(RemoveFolderWatch(hSet, u"\\b"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // And the watch recorded goes on telling.
    dev.Folder("a/newer");
    EXPECT_EQ(Changes(hSet), (std::map<std::u16string, DWORD>{{u"\\a", FOLDER_CHANGE_NAMES}}));
}

TEST_F(SubfolderWatches, ABatchTellsTheLimitOfWatchesAsAGap)
{
    DeviceFaultSettings().nMaxFolderWatches = 1;
    HANDLE hBatch = BeginFolderWatchBatch(hSet);
    ASSERT_NE(hBatch, nullptr);
    Found found;
    SUBFOLDER_LISTING listing;
    ASSERT_TRUE(List(u"\\a", found, listing, nullptr, hBatch));
    ASSERT_TRUE(List(u"\\b", found, listing, nullptr, hBatch));
    EXPECT_FALSE(EndFolderWatchBatch(hBatch));
    DeviceFaultSettings().nMaxFolderWatches = 0;
}

}  // namespace
