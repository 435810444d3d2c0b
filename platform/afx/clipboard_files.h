// Inside the platform only: files on the clipboard as the desktop's other file managers
// write and read them (a list of file URLs, with a mark for a cut).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/afx/foreign_files.h"
#include "platform/win32/types.h"

class QMimeData;
class QString;

namespace afx_clipboard {

// Adds the desktop's forms of the files that a file-list block names to data. Adds none
// when the block is malformed or names nothing on the host.
void OfferFiles(const BYTE* pBlock, std::size_t cbBlock, QMimeData& data);

// A file-list block (from LocalAlloc) of the files that another program put on the
// clipboard or in a drag, as far as they can be named on the device. Null when none can.
// Each file offered but not taken is added to *pLeftOut where given, with its reason.
HLOCAL FileBlockFromDesktop(const QMimeData& data, std::vector<ForeignItem>* pLeftOut = nullptr);

// A block of the registered format name from what another program offers, as the
// clipboard's GetClipboardData reads it; for the file list, what the URLs name on the device.
HLOCAL ReadFormat(const QMimeData& data, const std::u16string& name, std::vector<ForeignItem>* pLeftOut);

// Offers a block under its format, and a file list also in the desktop's forms.
void OfferBlock(const std::u16string& name, const BYTE* pBlock, std::size_t cbBlock, QMimeData& data);

// Whether data offers files in any form that FileBlockFromDesktop or a block reads.
bool OffersFiles(const QMimeData& data);

// The MIME type that a registered format travels under, as the desktop names them.
QString FormatMime(const std::u16string& name);

}  // namespace afx_clipboard
