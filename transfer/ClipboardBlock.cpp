#include "transfer/ClipboardBlock.h"

#include <climits>
#include <cstring>

#include "fileops/FileList.h"
#include "fileops/ListFields.h"

using fileops::ReadDword;
using fileops::WriteDword;

namespace {

constexpr UINT cbHeader = sizeof(ClipboardFileBlock);

}  // namespace

HLOCAL MakeClipboardBlock(const CFileList* pFolderList, const CFileList* pItemList, BOOL bCut)
{
    if (!pFolderList || !pItemList || !pFolderList->m_pEntries || !pItemList->m_pEntries)
        return nullptr;
    const long long cbFolders = pFolderList->m_cbSize;
    const long long cbItems = pItemList->m_cbSize;
    const long long cbBlock = cbHeader + cbFolders + cbItems;
    if (cbBlock > UINT_MAX)
        return nullptr;
    auto* pBlock = static_cast<BYTE*>(LocalAlloc(LPTR, static_cast<UINT>(cbBlock)));
    if (!pBlock)
        return nullptr;
    // LPTR has cleared the reserved fields; only the offsets, the mark and the lists are written.
    WriteDword(pBlock + offsetof(ClipboardFileBlock, cbFolderList), cbHeader);
    WriteDword(pBlock + offsetof(ClipboardFileBlock, cbItemList), static_cast<DWORD>(cbHeader + cbFolders));
    std::memcpy(pBlock + cbHeader, pFolderList->m_pEntries, static_cast<std::size_t>(cbFolders));
    std::memcpy(pBlock + cbHeader + cbFolders, pItemList->m_pEntries, static_cast<std::size_t>(cbItems));
    WriteDword(pBlock + offsetof(ClipboardFileBlock, dwCut), bCut ? 1 : 0);
    return pBlock;
}

BOOL FindClipboardItems(const void* pBlock, UINT cbBlock, const BYTE** ppItems, int* pcbItems, BOOL* pbCut)
{
    const auto* pBytes = static_cast<const BYTE*>(pBlock);
    if (!pBytes || cbBlock < cbHeader || cbBlock > INT_MAX)
        return FALSE;
    const DWORD ofsItems = ReadDword(pBytes + offsetof(ClipboardFileBlock, cbItemList));
    if (ofsItems > cbBlock - 4)
        return FALSE;
    const int cbAvailable = static_cast<int>(cbBlock - ofsItems);

    // The bounded walk stops at the terminator, at an entry that cannot be one, or at the
    // end of the block; only the first leaves a terminator where the walk ended.
    CFileList items(pBytes + ofsItems, cbAvailable);
    if (items.m_cbSize > cbAvailable || ReadDword(pBytes + ofsItems + items.m_cbSize - 4) != 0)
        return FALSE;

    *ppItems = pBytes + ofsItems;
    *pcbItems = cbAvailable;
    *pbCut = ReadDword(pBytes + offsetof(ClipboardFileBlock, dwCut)) != 0;
    return TRUE;
}
