// The reader of a shortcut's text, apart from the file it comes from, so that any bytes
// another program left in a shortcut can be fed to it directly.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/types.h"

namespace device {

// Reads the target text out of the bytes of a shortcut file (see shortcut.h for what is
// tolerated). ERROR_SUCCESS with target set, or ERROR_BAD_FORMAT: bytes that are not
// UTF-8, hold a NUL before their last byte, or give no target or an empty one.
DWORD ParseShortcutText(const char* pBytes, std::size_t cb, std::u16string& target);

}  // namespace device
