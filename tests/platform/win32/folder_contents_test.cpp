// Copying and deleting a folder's contents from open folders: what the single-entry calls
// would keep is kept (modes, times, stored bits, host names), links are never followed,
// and a failure half-way leaves no partial file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/device.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "platform/win32/folder_contents.h"
#include "tests/support/action_sink.h"
#include "tests/support/temp_device.h"

namespace {

struct Failure {
    FolderCopyFailure kind;
    std::u16string name;
    std::u16string target;
    bool operator==(const Failure&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Failure& f)
{
    std::string name(f.name.begin(), f.name.end());
    std::string target(f.target.begin(), f.target.end());
    return os << "{" << static_cast<int>(f.kind) << ", " << name << ", " << target << "}";
}

class FolderContents : public ::testing::Test {
protected:
    TempDevice dev;
    std::vector<Failure> failures;
    std::vector<DWORD> errors;  // each failure's code, in the same order

    static void Record(void* pContext, FolderCopyFailure kind, LPCWSTR pszName, LPCWSTR pszTarget, DWORD dwError)
    {
        static_cast<FolderContents*>(pContext)->failures.push_back({kind, pszName, pszTarget});
        static_cast<FolderContents*>(pContext)->errors.push_back(dwError);
    }
    BOOL Copy(LPCWSTR pszSource, LPCWSTR pszTarget, CFileOperation* pOperation = nullptr)
    {
        return CopyFolderContents(pszSource, pszTarget, &Record, this, pOperation);
    }
    // The device name the search gives the only entry of a folder.
    std::u16string OnlyName(LPCWSTR pszPattern)
    {
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(pszPattern, &data);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        if (h == INVALID_HANDLE_VALUE)
            return u"";
        FindClose(h);
        return data.cFileName;
    }
};

TEST_F(FolderContents, EachCopyKeepsItsModeAndTime)
{
    const unsigned modes[] = {0644, 0666, 0600, 0444, 0400, 0755, 0777, 0640, 04755};
    dev.Folder("Src").Folder("Dest");
    for (unsigned mode : modes) {
        const std::string name = "Src/m" + std::to_string(mode);
        dev.File(name, name).ModifiedAt(name, 1000000000 + mode).Mode(name, mode);
    }
    EXPECT_TRUE(Copy(u"\\Src", u"\\Dest"));
    EXPECT_TRUE(failures.empty());
    for (unsigned mode : modes) {
        SCOPED_TRACE(mode);
        const std::string name = "m" + std::to_string(mode);
        EXPECT_EQ(dev.Read("Dest/" + name), "Src/" + name);
        EXPECT_EQ(dev.ModeOf("Dest/" + name), mode & 0777);  // never setuid or setgid
        EXPECT_EQ(dev.ModifiedTime("Dest/" + name), 1000000000 + static_cast<std::time_t>(mode));
    }
}

// The stored bits are written before a read-only copy loses its write permission.
TEST_F(FolderContents, AReadOnlyHiddenFileStaysHidden)
{
    if (!HostSupportsUserXattrs(dev.Host()))
        GTEST_SKIP() << "the host keeps no user extended attributes here";
    dev.Folder("Src").File("Src/h.txt", "h").Folder("Dest");
    ASSERT_TRUE(SetFileAttributesW(u"\\Src\\h.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(Copy(u"\\Src", u"\\Dest"));
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(GetFileAttributesW(u"\\Dest\\h.txt") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
}

// Host names that are not plain ASCII keep their bytes, and a report names the entry as
// a search does.
TEST_F(FolderContents, NamesBeyondAsciiAreCopiedAndDeletedByTheirOwnBytes)
{
    const std::string names[] = {"caf\xc3\xa9.txt", "bad\xff.txt", "back\\slash", "\xe6\x97\xa5\xe6\x9c\xac"};
    dev.Folder("Src").Folder("Src/Sub").Folder("Dest").Folder("Odd");
    for (const std::string& name : names)
        dev.File("Src/Sub/" + name, name);
    ASSERT_EQ(::mkfifo(dev.Host("Odd/p\xff\xc3\xa9").c_str(), 0644), 0);

    EXPECT_TRUE(Copy(u"\\Src", u"\\Dest"));
    EXPECT_TRUE(failures.empty());
    for (const std::string& name : names)
        EXPECT_EQ(dev.Read("Dest/Sub/" + name), name);

    dev.Folder("OddCopy");
    EXPECT_TRUE(Copy(u"\\Odd", u"\\OddCopy"));
    const std::u16string pipe = OnlyName(u"\\Odd\\*");
    EXPECT_EQ(failures, (std::vector<Failure>{{FolderCopyFailure::Copy, pipe, u"\\OddCopy\\" + pipe}}));

    EXPECT_TRUE(DeleteFolderContents(u"\\Dest"));
    EXPECT_EQ(dev.CountEntries("Dest"), 0);
}

// A folder swapped for a link since it was listed is never walked through: nothing of
// what the link leads to is deleted or copied.
TEST_F(FolderContents, AFolderThatBecameALinkIsNotWalked)
{
    dev.Folder("Keep").File("Keep/k.txt", "k").Link("Swapped", "Keep").Folder("Dest");
    EXPECT_TRUE(DeleteFolderContents(u"\\Swapped"));
    EXPECT_EQ(dev.Read("Keep/k.txt"), "k");
    EXPECT_TRUE(Copy(u"\\Swapped", u"\\Dest"));
    EXPECT_EQ(failures, (std::vector<Failure>{{FolderCopyFailure::Copy, u"Swapped", u"\\Dest"}}));
    EXPECT_EQ(dev.CountEntries("Dest"), 0);
}

// A folder that vanishes in the middle of the walk is reported once and not made; the
// rest of its parent is copied.
TEST_F(FolderContents, AFolderThatVanishesMidWalkIsReportedOnce)
{
    dev.Folder("Src")
        .Folder("Src/Gone")
        .File("Src/Gone/g.txt", "g")
        .File("Src/keep.txt", "k")
        .Folder("Src/Sub")
        .File("Src/Sub/s.txt", "s")
        .Folder("Dest");
    {
        ActionSink sink(u"\\Src\\Gone", [&] { RemoveHostTree(dev.Host("Src/Gone")); });
        EXPECT_TRUE(Copy(u"\\Src", u"\\Dest", sink.Operation()));
    }
    EXPECT_EQ(failures, (std::vector<Failure>{{FolderCopyFailure::Copy, u"Gone", u"\\Dest\\Gone"}}));
    EXPECT_FALSE(dev.Exists("Dest/Gone"));
    EXPECT_EQ(dev.Read("Dest/keep.txt"), "k");
    EXPECT_EQ(dev.Read("Dest/Sub/s.txt"), "s");
}

// What went missing behind the walk's back has its own code: an entry that is gone is not
// found; a folder that is no longer a folder leaves no folder to look in.
TEST_F(FolderContents, WhatWentMissingMidWalkIsReportedWithItsOwnCode)
{
    struct Case {
        const char* pszWhat;
        std::function<void(TempDevice&)> change;
        DWORD dwError;
    };
    const Case cases[] = {
        {"a folder removed", [](TempDevice& d) { RemoveHostTree(d.Host("Src/Gone")); }, ERROR_FILE_NOT_FOUND},
        {"a folder replaced by a file",
         [](TempDevice& d) {
             RemoveHostTree(d.Host("Src/Gone"));
             d.File("Src/Gone", "now a file");
         },
         ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        RemoveHostTree(dev.Host("Src"));
        RemoveHostTree(dev.Host("Dest"));
        dev.Folder("Src").Folder("Src/Gone").File("Src/Gone/g.txt", "g").File("Src/keep.txt", "k").Folder("Dest");
        failures.clear();
        errors.clear();
        {
            ActionSink sink(u"\\Src\\Gone", [&] { c.change(dev); });
            EXPECT_TRUE(Copy(u"\\Src", u"\\Dest", sink.Operation()));
        }
        EXPECT_EQ(failures, (std::vector<Failure>{{FolderCopyFailure::Copy, u"Gone", u"\\Dest\\Gone"}}));
        EXPECT_EQ(errors, std::vector<DWORD>{c.dwError});
        EXPECT_EQ(dev.Read("Dest/keep.txt"), "k");
    }
}

// A subfolder swapped for a link after its parent was listed, just before the walk reaches
// it: a delete never walks through it, and a copy takes it as the link it now is. What it
// leads to, outside the device or elsewhere in it, stays as it was and is not copied in.
TEST_F(FolderContents, ASubfolderSwappedForALinkMidWalkIsTakenAsALink)
{
    TempDevice outside;
    std::string error;
    ASSERT_TRUE(DeviceSetRoot(dev.Host(), &error)) << error;

    struct Case {
        const char* pszWhere;
        std::string target;   // what the link holds
        TempDevice* pHolder;  // where what it leads to lies
        std::string led;      // ... and its path there
    };
    const Case cases[] = {
        {"outside the device", outside.Host("Out"), &outside, "Out"},
        {"inside the device", "../Keep", &dev, "Keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhere);
        for (bool bCopy : {false, true}) {
            SCOPED_TRACE(bCopy ? "copy" : "delete");
            RemoveHostTree(dev.Host("Src"));
            RemoveHostTree(dev.Host("Dest"));
            RemoveHostTree(dev.Host("Aside"));
            failures.clear();
            RemoveHostTree(c.pHolder->Host(c.led));
            c.pHolder->Folder(c.led)
                .File(c.led + "/o.txt", "o")
                .Folder(c.led + "/Inner")
                .File(c.led + "/Inner/i.txt", "i");
            dev.Folder("Src")
                .File("Src/a.txt", "a")
                .Folder("Src/Sub")
                .File("Src/Sub/s.txt", "s")
                .File("Src/z.txt", "z")
                .Folder("Dest");
            {
                ActionSink sink(u"\\Src\\Sub", [&] {
                    ASSERT_EQ(std::rename(dev.Host("Src/Sub").c_str(), dev.Host("Aside").c_str()), 0);
                    ASSERT_EQ(::symlink(c.target.c_str(), dev.Host("Src/Sub").c_str()), 0);
                });
                EXPECT_TRUE(bCopy ? Copy(u"\\Src", u"\\Dest", sink.Operation())
                                  : DeleteFolderContents(u"\\Src", sink.Operation()));
            }
            EXPECT_EQ(c.pHolder->CountEntries(c.led), 2);
            EXPECT_TRUE(c.pHolder->Exists(c.led + "/o.txt"));
            EXPECT_TRUE(c.pHolder->Exists(c.led + "/Inner/i.txt"));
            if (bCopy) {
                EXPECT_TRUE(failures.empty());
                EXPECT_TRUE(dev.IsLink("Dest/Sub")) << "never made as a folder, nor filled from the link";
                char szTarget[4096];
                const ssize_t n = ::readlink(dev.Host("Dest/Sub").c_str(), szTarget, sizeof szTarget);
                EXPECT_EQ(std::string(szTarget, n > 0 ? static_cast<std::size_t>(n) : 0), c.target);
                EXPECT_EQ(dev.Read("Dest/a.txt"), "a");
                EXPECT_EQ(dev.Read("Dest/z.txt"), "z");
            } else {
                EXPECT_FALSE(dev.Exists("Src/a.txt"));
                EXPECT_FALSE(dev.Exists("Src/z.txt"));
            }
        }
    }
}

// Whether the copy is written without a name (linked in either way) or under a passing one: a name already taken
// in the target is reported and what holds it is kept, and a disk that fills up half-way
// leaves only whole copies, with each file that could not be copied reported.
TEST_F(FolderContents, FailuresLeaveOnlyWholeCopiesAndNeverReplace)
{
    struct Route {
        const char* pszName;
        bool bNoUnnamedFiles;
        bool bLinkByDescriptorRefused;
    };
    for (const Route& route : {Route{"unnamed, linked by descriptor", false, false},
                               Route{"unnamed, linked by name", false, true}, Route{"passing names", true, false}}) {
        SCOPED_TRACE(route.pszName);
        for (bool bDiskFills : {false, true}) {
            SCOPED_TRACE(bDiskFills ? "the disk fills" : "a name is taken");
            TempDevice local;
            failures.clear();
            local.Folder("Src").Folder("Dest");
            for (int i = 0; i < 5; ++i)
                local.SizedFile("Src/f" + std::to_string(i), 10000);
            if (!bDiskFills)
                local.File("Dest/f0", "theirs");
            DeviceFaultSettings().bNoUnnamedFiles = route.bNoUnnamedFiles;
            DeviceFaultSettings().bLinkByDescriptorRefused = route.bLinkByDescriptorRefused;
            DeviceFaultSettings().nFileCopiesBeforeDiskFull = bDiskFills ? 2 : -1;
            EXPECT_TRUE(Copy(u"\\Src", u"\\Dest"));
            ResetDeviceFaults();

            EXPECT_EQ(failures.size(), bDiskFills ? 3u : 1u);
            for (const Failure& f : failures)
                EXPECT_EQ(f.target, u"\\Dest\\" + f.name);
            EXPECT_EQ(local.CountEntries("Dest"), bDiskFills ? 2 : 5);  // nothing under a passing name
            for (int i = 0; i < 5; ++i) {
                const std::string name = "f" + std::to_string(i);
                if (!bDiskFills && i == 0) {
                    EXPECT_EQ(failures.front().name, u"f0");
                    EXPECT_EQ(local.Read("Dest/f0"), "theirs");
                } else if (local.Exists("Dest/" + name)) {
                    EXPECT_EQ(local.Read("Dest/" + name), local.Read("Src/" + name));
                }
            }
        }
    }
}

}  // namespace
