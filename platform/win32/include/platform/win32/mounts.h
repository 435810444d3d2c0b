// The file systems that device folders lie on. A local one (a disk, tmpfs) sees every change
// through this machine's kernel, so its folders can be walked whole and their watches
// trusted. On the rest (network shares, FUSE, and whatever type the device does not know)
// every call may cross a network, and a change made elsewhere raises no watch: folders are
// read as they are shown, polled, and asked a few at a time.
#pragma once

#include <string>

#include "platform/win32/types.h"

constexpr DWORD FILE_SYSTEM_LOCAL = 0;
constexpr DWORD FILE_SYSTEM_REMOTE = 1;

// One mount as /proc/self/mountinfo tells it.
struct MOUNT_INFO {
    ULONGLONG nMountId = 0;
    std::string strMountPoint;  // the host path, its escapes (\040 and the like) decoded
    std::string strType;        // "ext4", "fuse.sshfs", ...
    DWORD dwKind = FILE_SYSTEM_REMOTE;
};

// The kind of a file system type as mountinfo names it: local for the types known to keep
// their changes on this machine, remote for every other one.
DWORD FileSystemKindOfType(const std::string& strType);
// One line of mountinfo; FALSE for a line that is none.
BOOL ParseMountInfoLine(const std::string& strLine, MOUNT_INFO* pInfo);

// The kind of the file system that holds the device folder, and an id that the folders of
// one mount share. It asks nothing of that file system: the mount is found by the folder's
// path in the table of mounts, which is read again whenever the kernel says it changed.
// FALSE for a path the device cannot name.
BOOL GetFolderFileSystem(LPCWSTR pszFolder, DWORD* pdwKind, ULONGLONG* pnMountId);

// Whether some other file system is mounted anywhere below the device folder: where none
// is, every folder below it lies on the folder's own.
BOOL FolderHoldsMountPoints(LPCWSTR pszFolder);

// The folder's last-write time, and when given the time its status last changed (which no
// program can set back, as one restoring times sets the other), in one status call.
// *pbSettled is FALSE while either lies so close to now that a change made at once would not
// move it (coarse clocks, file systems that keep times in seconds): only a reading can tell.
BOOL GetFolderWriteTime(LPCWSTR pszFolder, FILETIME* pftWrite, BOOL* pbSettled, FILETIME* pftChange = nullptr);
