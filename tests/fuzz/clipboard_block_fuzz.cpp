// Feeds arbitrary bytes to the reader of clipboard blocks, as another program may leave
// them, then walks the item list the way a paste does. libFuzzer hands each input over in
// a heap block of exactly its own size, so that a read past it is caught.
#include <cstddef>
#include <cstdint>

#include "fileops/FileList.h"
#include "transfer/ClipboardBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const BYTE* pItems = nullptr;
    int cbItems = 0;
    BOOL bCut = FALSE;
    if (FindClipboardItems(data, static_cast<UINT>(size), &pItems, &cbItems, &bCut)) {
        CFileList list(pItems, cbItems);
        WCHAR szPath[MAX_PATH];
        for (int i = 0; i < list.m_nCount; ++i) {
            list.GetPath(i, szPath);
            (void)list.IsFolder(i);
        }
    }
    return 0;
}
