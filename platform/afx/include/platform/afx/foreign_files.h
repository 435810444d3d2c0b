// Files that another program offers, on the clipboard or in a drag, and the ones among
// them that the device cannot take, each with the reason.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

constexpr UINT FOREIGN_NOT_LOCAL = 1;     // not a file of this computer: another scheme or host
constexpr UINT FOREIGN_OUTSIDE_ROOT = 2;  // a file outside the device root
constexpr UINT FOREIGN_IS_ROOT = 3;       // the device root itself, which is no item
constexpr UINT FOREIGN_TOO_LONG = 4;      // its device path would pass MAX_PATH
constexpr UINT FOREIGN_NOT_FOUND = 5;     // inside the root, but not there (any more)

struct ForeignItem {
    std::u16string text;  // a local file's host path, anything else as its URL
    UINT nReason;         // FOREIGN_...
};

// The host folder that is the device root, for telling the person where the device ends.
std::u16string AfxGetDeviceRootName();
