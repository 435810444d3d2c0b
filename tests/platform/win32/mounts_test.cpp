// The file systems that folders lie on: mountinfo's lines to kinds, odd lines included, and
// a folder's mount found by its path, a mount inside the root among them.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <string>

#include "platform/win32/device.h"
#include "platform/win32/faults.h"
#include "platform/win32/mounts.h"
#include "tests/support/temp_device.h"

namespace {

struct MountLine {
    const char* line;
    BOOL bParsed;
    const char* mountPoint;
    const char* type;
    DWORD dwKind;
};

constexpr DWORD L = FILE_SYSTEM_LOCAL;
constexpr DWORD R = FILE_SYSTEM_REMOTE;

TEST(Mounts, MountInfoLinesGiveTheirKinds)
{
    const MountLine cases[] = {
        {"22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw", TRUE, "/", "ext4", L},
        {"30 22 0:26 / /tmp rw,nosuid - tmpfs tmpfs rw,size=100k", TRUE, "/tmp", "tmpfs", L},
        // No optional fields at all, several of them.
        {"31 22 0:27 / /home rw - btrfs /dev/sdb rw", TRUE, "/home", "btrfs", L},
        {"32 22 0:28 / /srv rw shared:5 master:2 propagate_from:1 - xfs /dev/sdc rw", TRUE, "/srv", "xfs", L},
        {"33 22 0:29 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw", TRUE,
         "/var/lib/docker/overlay2/x/merged", "overlay", L},
        // A mount point with a space, a tab and a backslash in it, as the kernel escapes them.
        {"40 22 0:40 / /media/My\\040Share\\011x\\134y rw - cifs //nas/share rw", TRUE, "/media/My Share\tx\\y", "cifs",
         R},
        {"41 22 0:41 / /home/u/net rw,nosuid,nodev - fuse.sshfs u@host:/ rw,user_id=0", TRUE, "/home/u/net",
         "fuse.sshfs", R},
        {"42 22 0:42 / /mnt/cloud rw - fuse.rclone remote: rw", TRUE, "/mnt/cloud", "fuse.rclone", R},
        {"43 22 0:43 / /mnt/f rw - fuse /dev/fuse rw", TRUE, "/mnt/f", "fuse", R},
        // FUSE over a disk of this machine: every change passes through its kernel.
        {"44 22 8:17 / /mnt/win rw - fuseblk /dev/sdb1 rw", TRUE, "/mnt/win", "fuseblk", L},
        {"45 22 0:45 / /mnt/nfs rw - nfs4 srv:/export rw", TRUE, "/mnt/nfs", "nfs4", R},
        {"46 22 0:46 / /mnt/nfs3 rw - nfs srv:/export rw", TRUE, "/mnt/nfs3", "nfs", R},
        {"47 22 0:47 / /mnt/smb rw - smb3 //srv/s rw", TRUE, "/mnt/smb", "smb3", R},
        {"48 22 0:48 / /mnt/host rw - 9p hostshare rw", TRUE, "/mnt/host", "9p", R},
        {"49 22 0:49 / /mnt/ceph rw - ceph mon:/ rw", TRUE, "/mnt/ceph", "ceph", R},
        // A type nobody told the device about is taken for remote: the safe side.
        {"50 22 0:50 / /mnt/odd rw - frobfs none rw", TRUE, "/mnt/odd", "frobfs", R},
        {"51 22 0:51 / /mnt/v rw - virtiofs tag rw", TRUE, "/mnt/v", "virtiofs", R},
        // Lines that are none: too short, no separator, nothing after it, a bad id, a
        // mount point that is no absolute path.
        {"", FALSE, "", "", R},
        {"52 22 0:52 / /mnt/x rw", FALSE, "", "", R},
        {"53 22 0:53 / /mnt/x rw shared:1 master:2", FALSE, "", "", R},
        {"54 22 0:54 / /mnt/x rw -", FALSE, "", "", R},
        {"x5 22 0:55 / /mnt/x rw - ext4 /dev/sda rw", FALSE, "", "", R},
        {"56 22 0:56 / none rw - ext4 /dev/sda rw", FALSE, "", "", R},
    };
    for (const MountLine& c : cases) {
        SCOPED_TRACE(c.line);
        MOUNT_INFO info;
        ASSERT_EQ(ParseMountInfoLine(c.line, &info), c.bParsed);
        if (!c.bParsed)
            continue;
        EXPECT_EQ(info.strMountPoint, c.mountPoint);
        EXPECT_EQ(info.strType, c.type);
        EXPECT_EQ(info.dwKind, c.dwKind);
    }
}

// The root's folders lie on the host's own file system; the fault makes them remote. A
// mount of its own inside the root (where this process may mount) has a mount id of its own.
TEST(Mounts, AFolderIsFoundOnItsMount)
{
    TempDevice device;
    device.Folder("A").Folder("A/B");
    DWORD dwKind = R;
    ULONGLONG nRoot = 0;
    ULONGLONG nInner = 1;
    ASSERT_TRUE(GetFolderFileSystem(u"\\", &dwKind, &nRoot));
    ASSERT_TRUE(GetFolderFileSystem(u"\\A\\B", &dwKind, &nInner));
    EXPECT_EQ(nInner, nRoot) << "one mount";
    DeviceFaultSettings().bAllFoldersRemote = true;
    ASSERT_TRUE(GetFolderFileSystem(u"\\A", &dwKind, &nInner));
    EXPECT_EQ(dwKind, R);
    ResetDeviceFaults();
    EXPECT_FALSE(GetFolderFileSystem(u"\\A\\..", &dwKind, &nInner)) << "no device path";

    FILETIME ft{};
    FILETIME ftChange{};
    BOOL bSettled = TRUE;
    ASSERT_TRUE(GetFolderWriteTime(u"\\A", &ft, &bSettled));
    EXPECT_FALSE(bSettled) << "made just now";
    // A time set back: the write time says so, the status change does not, and a folder
    // changed just now is not settled whatever its write time claims.
    device.ModifiedAt("A", 1'600'000'000);
    ASSERT_TRUE(GetFolderWriteTime(u"\\A", &ft, &bSettled, &ftChange));
    const ULONGLONG nWrite = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const ULONGLONG nChange = (static_cast<ULONGLONG>(ftChange.dwHighDateTime) << 32) | ftChange.dwLowDateTime;
    EXPECT_EQ(nWrite, 1'600'000'000ULL * 10'000'000 + 116'444'736'000'000'000ULL);
    EXPECT_GT(nChange, nWrite);
    EXPECT_FALSE(bSettled);
    EXPECT_FALSE(GetFolderWriteTime(u"\\Gone", &ft, &bSettled));

    // Mounted after the table was first read: the kernel's word that it changed is heeded.
    if (::mount("none", device.Host("A/B").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "this process may not mount a file system";
    device.Folder("A/B/C");
    ULONGLONG nMounted = 0;
    ULONGLONG nBelow = 0;
    EXPECT_TRUE(GetFolderFileSystem(u"\\A\\B", &dwKind, &nMounted));
    EXPECT_EQ(dwKind, L) << "tmpfs";
    EXPECT_TRUE(GetFolderFileSystem(u"\\A\\B\\C", &dwKind, &nBelow));
    EXPECT_TRUE(GetFolderFileSystem(u"\\A", &dwKind, &nInner));
    ::umount2(device.Host("A/B").c_str(), MNT_DETACH);
    EXPECT_NE(nMounted, nRoot);
    EXPECT_EQ(nBelow, nMounted);
    EXPECT_EQ(nInner, nRoot);
}

}  // namespace
