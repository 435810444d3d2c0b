// Inside the platform only: what the desktop-facing services (the shell) need to know of a
// device path without the full entry lookup of the file-system calls.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace device {

// The absolute host path of a device path ("\" is the device root itself). False, with the
// last error set, for a path that does not resolve (invalid name, too long, no root).
bool HostPathOf(LPCWSTR path, std::string& hostPath);

// The device path of an absolute host path, after dropping "." and resolving ".." by name
// alone: "\" for the root itself, each host name below it mapped as the device maps names.
// False, with the last error set, for a path that lies outside the root, holds a NUL, or
// makes a device path of MAX_PATH code units or more with its terminator.
bool DevicePathOf(const std::string& hostPath, std::u16string& devicePath);

enum class EntryKind { Missing, File, Folder };

// What the path names, following a final link to its target, with one status lookup: a
// link to a folder is a folder, a link to nothing is a file. Missing sets the last error.
EntryKind KindOf(LPCWSTR path);

}  // namespace device
