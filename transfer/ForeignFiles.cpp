/*
 * Turns refused items into one message box: each item's reason code becomes a sentence, the
 * sentences are joined into lines, and the lines go under a heading worded for one item or
 * several.
 */
#include "transfer/ForeignFiles.h"

#include "platform/afx/winapp.h"

namespace {

std::u16string ReasonOf(UINT nReason, const std::u16string& rootName)
{
    switch (nReason) {
    case FOREIGN_NOT_LOCAL:
        return u"It is not a file on this computer.";
    case FOREIGN_OUTSIDE_ROOT:
        return u"It lies outside " + rootName + u", the folder that Folvane shows.";
    case FOREIGN_IS_ROOT:
        return u"It is " + rootName + u" itself, the folder that Folvane shows.";
    case FOREIGN_TOO_LONG:
        return u"The name or the path is too long.";
    case FOREIGN_NOT_FOUND:
        return u"The file or folder was not found.";
    // A code with no sentence of its own still gets a reason, so no line stops at the colon.
    default:
        return u"It cannot be taken.";
    }
}

}  // namespace

std::u16string LeftOutLines(const std::vector<ForeignItem>& items, const std::u16string& rootName)
{
    std::u16string lines;
    for (const ForeignItem& item : items) {
        // The break goes before every item but the first: three items give two breaks, and none
        // trails.
        if (!lines.empty())
            lines += u'\n';
        lines += item.text + u": " + ReasonOf(item.nReason, rootName);
    }
    return lines;
}

void ReportLeftOut(const std::vector<ForeignItem>& items)
{
    if (items.empty())
        return;
    const std::u16string lines = LeftOutLines(items, AfxGetDeviceRootName());
    AfxMessageBoxLines(items.size() == 1 ? u"This item was not taken:" : u"These items were not taken:", lines.c_str(),
                       MB_OK | MB_ICONHAND);
}
