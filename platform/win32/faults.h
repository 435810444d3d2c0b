// Faults that tests and benchmarks can inject into the device, to reach the paths that a
// healthy host seldom takes. Each setting holds until it is reset; ResetDeviceFaults
// restores a healthy device.
#pragma once

struct DeviceFaults {
    // The next this many LocalAlloc calls fail as if memory were exhausted.
    int nLocalAllocFailures = 0;
    // The host file system refuses renameat2's RENAME_NOREPLACE (as some do).
    bool bNoReplaceUnsupported = false;
    // The host file system has no user extended attributes.
    bool bNoUserXattrs = false;
    // The kernel cannot read an extended attribute relative to a folder's descriptor (it
    // has no getxattrat), and the stored bits are read by path.
    bool bNoXattrAt = false;
    // The host file system cannot make a file without a name (O_TMPFILE).
    bool bNoUnnamedFiles = false;
    // The host refuses to link a file by its descriptor (AT_EMPTY_PATH), as it does for a
    // process without the privilege to find any file.
    bool bLinkByDescriptorRefused = false;
    // Every rename reports EXDEV, as if source and target lay on different file systems.
    bool bForceCrossDevice = false;
    // When 0 or more, that many further file data copies succeed; every one after them
    // fails with ENOSPC, as on a disk that filled up half-way. -1: the disk never fills.
    int nFileCopiesBeforeDiskFull = -1;
    // When nonzero, openat2 fails with this errno (ENOSYS: an old kernel; EPERM: a
    // filter), and paths are resolved beneath the root by the device's own walk.
    int nOpenat2Error = 0;
};

DeviceFaults& DeviceFaultSettings();
void ResetDeviceFaults();
