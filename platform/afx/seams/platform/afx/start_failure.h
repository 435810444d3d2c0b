// How a start that fails before the window is told: on standard error, and when nobody
// reads that on a terminal (a launch from the desktop's menu or another program's "Open
// With"), in a message box as well.
#pragma once

#include <string>

// Whether a terminal is attached: on standard input or standard error. Tests put their
// own answer in place; null restores the platform's own. Returns the previous one.
using AfxTerminalCheck = bool (*)();
AfxTerminalCheck AfxSetTerminalCheck(AfxTerminalCheck pfnCheck);

// Writes `text` (one or more lines, each ending in a newline) to standard error and, with
// no terminal attached but a display to show it on, shows it in a message box too.
void AfxReportStartFailure(const std::string& text);
