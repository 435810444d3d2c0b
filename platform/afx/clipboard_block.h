// Inside the platform only: the block of the shell's file-list format, written from device
// paths and read back within its own bounds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace afx_clipboard {

// The registered name of the format that carries a list of files.
inline constexpr char16_t kFileListFormatName[] = u"Shell IDList Array";

// A block from LocalAlloc naming the entries at the given device paths, each looked up on the
// device; one that is missing, or named twice, is left out, and a missing one is added to
// *pMissing where given. Null when none is left, or when the block cannot be had.
HLOCAL BuildFileBlock(const std::vector<std::u16string>& paths, bool bCut,
                      std::vector<std::u16string>* pMissing = nullptr);

struct FileBlockItems {
    bool bCut = false;
    std::vector<std::u16string> paths;
};

// The items a block of cbBlock bytes names. False, with nothing taken, when any part of the
// item list is malformed: the whole list is offered or none of it.
bool ReadFileBlock(const BYTE* pBlock, std::size_t cbBlock, FileBlockItems& items);

}  // namespace afx_clipboard
