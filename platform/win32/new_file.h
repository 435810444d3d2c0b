// Writing a new file whole, never over an existing one.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/types.h"

namespace device {

// Creates the file lpFileName holding exactly the cb bytes at pData. The bytes are written
// under a temporary name in the target folder and then linked into place by a call that
// cannot replace anything, so the file appears whole or not at all. FALSE, with the last
// error set (ERROR_FILE_EXISTS when the name is taken), otherwise.
BOOL WriteNewFile(LPCWSTR lpFileName, const void* pData, std::size_t cb);

// Reads a whole regular file of at most cbMax bytes into out. FALSE, with the last error
// set, for a missing entry, a folder or device, or a bigger file (ERROR_FILE_TOO_LARGE).
BOOL ReadSmallFile(LPCWSTR lpFileName, std::size_t cbMax, std::string& out);

}  // namespace device
