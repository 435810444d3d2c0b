// Inside the platform only: files on the clipboard as the desktop's other file managers
// write and read them (a list of file URLs, with a mark for a cut).
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

class QMimeData;

namespace afx_clipboard {

// Adds the desktop's forms of the files that a file-list block names to data. Adds none
// when the block is malformed or names nothing on the host.
void OfferFiles(const BYTE* pBlock, std::size_t cbBlock, QMimeData& data);

// A file-list block (from LocalAlloc) of the files that another program put on the
// clipboard, as far as they can be named on the device. Null when none can.
HLOCAL FileBlockFromDesktop(const QMimeData& data);

}  // namespace afx_clipboard
