// The clipboard, shared with the desktop: blocks of the local heap under registered formats.
// A block of files also reaches the desktop's other file managers in their own forms, and
// files that they put there read back as such a block.
#pragma once

#include <vector>

#include "platform/afx/foreign_files.h"
#include "platform/win32/types.h"
#include "platform/win32/window_types.h"

// Registered formats: the same name always gives the same id, from 0xC000 up; 0 for a null
// or empty name.
UINT RegisterClipboardFormatW(LPCWSTR lpszFormat);
// Opens the clipboard for a window (null: for no window). FALSE when another window holds it
// open, or there is no QGuiApplication. Opening again for the window that holds it open
// succeeds; one CloseClipboard closes it.
BOOL OpenClipboard(HWND hWndNewOwner);
// Only while open: drops what the clipboard held and makes this program its owner; the data
// set afterwards replaces the desktop's clipboard at CloseClipboard. FALSE when not open.
BOOL EmptyClipboard();
// Only while open and after EmptyClipboard: hMem is a block from LocalAlloc (its size from
// LocalSize). On success the clipboard owns the block (frees it when its contents are next
// replaced, by this program or another) and returns hMem; null on failure, and the block
// then stays the caller's.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// Only while open: the block of that format, or null. The memory is readable only until
// CloseClipboard; the caller never frees it. LocalSize gives its exact size.
HANDLE GetClipboardData(UINT uFormat);
// FALSE when not open.
BOOL CloseClipboard();
// Only while open: the files of another program that the reads of the file-list format
// since OpenClipboard could not take, with the reasons; empty when it took them all.
BOOL GetClipboardLeftOut(std::vector<ForeignItem>& items);

// For tests: faults that a healthy desktop seldom shows. Each holds until reset.
struct ClipboardFaults {
    bool bEmptyFails = false;  // EmptyClipboard fails
    bool bSetFails = false;    // SetClipboardData fails
};
ClipboardFaults& ClipboardFaultSettings();
