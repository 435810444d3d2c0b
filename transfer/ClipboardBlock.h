// ClipboardFileBlock: what Cut and Copy put on the clipboard under "Shell IDList Array".
// A 24-byte header, then two packed entry sequences (the layout of CFileList): the folder
// that held the items, and the items themselves. Little-endian, as every field of a list.
#pragma once

#include <cstddef>

#include "platform/win32/win32.h"

class CFileList;

struct ClipboardFileBlock {
    DWORD dwReserved0;   // 0
    DWORD dwCut;         // 1 after Cut, 0 after Copy; read as nonzero
    DWORD cbFolderList;  // offset of the folder list: always 24
    DWORD cbItemList;    // offset of the item list: 24 + the folder list's size
    DWORD dwReserved1;   // 0
    DWORD dwReserved2;   // 0
    // the folder list, then the item list
};

static_assert(sizeof(ClipboardFileBlock) == 24);
static_assert(offsetof(ClipboardFileBlock, dwCut) == 4);
static_assert(offsetof(ClipboardFileBlock, cbItemList) == 12);

// The block for two lists, from the local heap (LPTR), exactly 24 + A + B bytes; null when
// it cannot be had or either list has no sequence.
HLOCAL MakeClipboardBlock(const CFileList* pFolderList, const CFileList* pItemList, BOOL bCut);

// The item list of a block of cbBlock bytes, which may come from another program: its
// offset lies inside the block, every entry is at least 28 bytes, a multiple of 4 and
// inside the block, and the sequence ends with its terminator inside the block. FALSE for
// anything else. On success *ppItems and *pcbItems give the sequence and its bytes up to
// the end of the block, and *pbCut the cut mark.
BOOL FindClipboardItems(const void* pBlock, UINT cbBlock, const BYTE** ppItems, int* pcbItems, BOOL* pbCut);
