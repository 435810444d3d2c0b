// Feeds arbitrary bytes to the reader of clipboard blocks, as another program may leave
// them, then walks the item list the way a paste does. Each input sits in a block of
// exactly its own size, so that a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fileops/FileList.h"
#include "transfer/ClipboardBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    auto* pBlock = new BYTE[size];
    if (size)
        std::memcpy(pBlock, data, size);
    const BYTE* pItems = nullptr;
    int cbItems = 0;
    BOOL bCut = FALSE;
    if (FindClipboardItems(pBlock, static_cast<UINT>(size), &pItems, &cbItems, &bCut)) {
        CFileList list(pItems, cbItems);
        WCHAR szPath[MAX_PATH];
        for (int i = 0; i < list.m_nCount; ++i) {
            list.GetPath(i, szPath);
            (void)list.IsFolder(i);
        }
    }
    delete[] pBlock;
    return 0;
}
