// Another program's files that the device cannot take, whether pasted or dropped: the
// person is told which ones and why, in one box.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/foreign_files.h"

// The box's lines, one per item: the item as the other program named it, and why.
std::u16string LeftOutLines(const std::vector<ForeignItem>& items, const std::u16string& rootName);

// Shows the box; nothing when every file was taken.
void ReportLeftOut(const std::vector<ForeignItem>& items);
