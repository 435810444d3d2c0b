// How a start that fails before the window is told: on standard error, and when nobody
// reads that on a terminal (a launch from the desktop's menu or another program's "Open
// With"), in a message box as well.
#pragma once

#include <string>

// Whether a terminal is attached: on standard input or standard error. Tests put their
// own answer in place; null restores the platform's own. Returns the previous one.
using AfxTerminalCheck = bool (*)();
AfxTerminalCheck AfxSetTerminalCheck(AfxTerminalCheck pfnCheck);

// Writes `text` (one or more lines, each ending in a newline) and then `usage` to standard
// error and, with no terminal attached but a display to show it on, shows `text` in a
// message box too. The usage is left out of the box: its columns are a terminal's.
void AfxReportStartFailure(const std::string& text, const std::string& usage = std::string());
