// The root as a boundary: every call through a link that leads out of the root is refused
// and leaves the outside alone, while links inside the root work as their targets do. Each
// case runs with the kernel's walk and with the device's own (openat2 refused as an old
// kernel or a filter refuses it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/win32/device.h"
#include "platform/win32/device_host_path.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "platform/win32/folder_contents.h"
#include "tests/support/temp_device.h"

namespace {

struct Walk {
    const char* name;
    int nOpenat2Error;
};

void PrintTo(const Walk& w, std::ostream* os)
{
    *os << w.name;
}

class Beneath : public ::testing::TestWithParam<Walk> {
protected:
    void SetUp() override
    {
        outer.Folder("secret")
            .File("secret/f.txt", "outside")
            .Folder("secret/empty")
            .Folder("secret/dir")
            .File("secret/dir/x", "x");
        const std::string devName = dev.Host().substr(outer.Host().size() + 1);
        dev.Folder("docs")
            .File("docs/a.txt", "a")
            .Link("out", outer.Host("secret"))                     // absolute, out
            .Link("up", "../secret")                               // relative, out by ".."
            .Link("deep", "docs/../../" + devName + "/../secret")  // in and out again
            .Link("in", "docs")                                    // relative, inside
            .Link("inabs", dev.Host("docs"))                       // absolute, inside
            .Link("chain", "inabs")                                // a link to a link inside
            .Link("loop", "loop");
        DeviceFaultSettings().nOpenat2Error = GetParam().nOpenat2Error;
    }
    void TearDown() override { ResetDeviceFaults(); }

    // The outside as it was made.
    void ExpectOutsideUntouched()
    {
        EXPECT_EQ(outer.Read("secret/f.txt"), "outside");
        EXPECT_EQ(outer.Read("secret/dir/x"), "x");
        EXPECT_TRUE(outer.IsFolder("secret/empty"));
        EXPECT_EQ(outer.CountEntries("secret"), 3);
    }

    TempDevice outer;
    TempDevice dev{outer.Host()};  // the device root, inside `outer`
};

TEST_P(Beneath, NothingPassesThroughALinkOutOfTheRoot)
{
    for (const char16_t* link : {u"\\out", u"\\up", u"\\deep"}) {
        const std::u16string l = link;
        SCOPED_TRACE(std::string(l.begin() + 1, l.end()));
        WIN32_FIND_DATAW data;
        const std::pair<const char*, std::function<BOOL()>> calls[] = {
            {"list",
             [&] {
                 HANDLE h = FindFirstFileW((l + u"\\*").c_str(), &data);
                 return h == INVALID_HANDLE_VALUE ? FALSE : (FindClose(h), TRUE);
             }},
            {"find",
             [&] {
                 HANDLE h = FindFirstFileW((l + u"\\f.txt").c_str(), &data);
                 return h == INVALID_HANDLE_VALUE ? FALSE : (FindClose(h), TRUE);
             }},
            {"attributes", [&] { return GetFileAttributesW((l + u"\\f.txt").c_str()) != INVALID_FILE_ATTRIBUTES; }},
            {"set attributes", [&] { return SetFileAttributesW((l + u"\\f.txt").c_str(), FILE_ATTRIBUTE_READONLY); }},
            {"create", [&] { return CreateDirectoryW((l + u"\\new").c_str(), nullptr); }},
            {"remove folder", [&] { return RemoveDirectoryW((l + u"\\empty").c_str()); }},
            {"delete", [&] { return DeleteFileW((l + u"\\f.txt").c_str()); }},
            {"copy out of it", [&] { return CopyFileW((l + u"\\f.txt").c_str(), u"\\taken.txt", TRUE); }},
            {"copy into it", [&] { return CopyFileW(u"\\docs\\a.txt", (l + u"\\a.txt").c_str(), TRUE); }},
            {"move out of it", [&] { return MoveFileW((l + u"\\dir").c_str(), u"\\pulled"); }},
            {"move into it", [&] { return MoveFileW(u"\\docs", (l + u"\\docs").c_str()); }},
        };
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(name);
            SetLastError(0);
            EXPECT_FALSE(call());
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
        // The recursive walks: the copy reports the folder it cannot list, the delete
        // leaves it.
        int nFailures = 0;
        CopyFolderContents(
            l.c_str(), u"\\docs", [](void* p, FolderCopyFailure, LPCWSTR, LPCWSTR, DWORD) { ++*static_cast<int*>(p); },
            &nFailures);
        EXPECT_EQ(nFailures, 1);
        EXPECT_EQ(dev.CountEntries("docs"), 1);
        DeleteFolderContents(l.c_str());
        EXPECT_EQ(device::KindOf(l.c_str()), device::EntryKind::Missing);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        ExpectOutsideUntouched();
        EXPECT_FALSE(dev.Exists("taken.txt"));
        EXPECT_FALSE(dev.Exists("pulled"));
        EXPECT_EQ(dev.Read("docs/a.txt"), "a");

        // The link itself is an entry that is no folder, and it copies, moves and goes as itself.
        HANDLE h = FindFirstFileW(l.c_str(), &data);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FindClose(h);
        EXPECT_EQ(data.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY),
                  FILE_ATTRIBUTE_REPARSE_POINT);
        ASSERT_TRUE(CopyFileW(l.c_str(), u"\\copied", TRUE));
        EXPECT_TRUE(dev.IsLink("copied"));
        ASSERT_TRUE(MoveFileW(u"\\copied", u"\\moved"));
        ASSERT_TRUE(DeleteFileW(u"\\moved"));
        EXPECT_FALSE(dev.Exists("moved"));
        ExpectOutsideUntouched();
    }
}

TEST_P(Beneath, LinksInsideTheRootWorkAsTheirTargets)
{
    for (const char16_t* link : {u"\\in", u"\\inabs", u"\\chain"}) {
        const std::u16string l = link;
        SCOPED_TRACE(std::string(l.begin() + 1, l.end()));
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW((l + u"\\a.txt").c_str(), &data);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FindClose(h);
        h = FindFirstFileW(l.c_str(), &data);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FindClose(h);
        EXPECT_EQ(data.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY),
                  FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_EQ(device::KindOf(l.c_str()), device::EntryKind::Folder);
        ASSERT_TRUE(CreateDirectoryW((l + u"\\made").c_str(), nullptr));
        EXPECT_TRUE(dev.IsFolder("docs/made"));
        ASSERT_TRUE(RemoveDirectoryW((l + u"\\made").c_str()));
    }
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(u"\\loop\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetLastError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Walks, Beneath,
                         ::testing::Values(Walk{"Kernel", 0}, Walk{"OldKernel", ENOSYS}, Walk{"Filtered", EPERM}),
                         [](const ::testing::TestParamInfo<Walk>& walk) { return std::string(walk.param.name); });

// A person deletes \p\big while another program swaps \p for a link out of the root, again
// and again: whatever the delete or the copy meets, nothing outside is touched or read.
TEST(BeneathRace, SwappingAParentForALinkOutReachesNothingOutside)
{
    TempDevice outer;
    TempDevice dev{outer.Host()};
    outer.Folder("big");
    for (int i = 0; i < 200; ++i)
        outer.File("big/o" + std::to_string(i), "outside");
    dev.Folder("p").Folder("p/big").Folder("copy");
    for (int i = 0; i < 200; ++i)
        dev.File("p/big/f" + std::to_string(i), "inside");

    std::atomic<bool> bStop{false};
    const std::string p = dev.Host("p");
    const std::string aside = dev.Host("p-aside");
    std::thread swapper([&] {
        while (!bStop) {
            if (std::rename(p.c_str(), aside.c_str()) == 0) {
                ::symlink(outer.Host().c_str(), p.c_str());
                ::unlink(p.c_str());
                std::rename(aside.c_str(), p.c_str());
            }
        }
    });
    for (int round = 0; round < 20; ++round) {
        CopyFolderContents(u"\\p\\big", u"\\copy", nullptr, nullptr);
        DeleteFolderContents(u"\\p\\big");
    }
    bStop = true;
    swapper.join();
    EXPECT_EQ(outer.CountEntries("big"), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_FALSE(dev.Exists("copy/o" + std::to_string(i)));
}

}  // namespace
