// Attaches the file list to arbitrary bytes, as it does to a block that another program
// left on the clipboard, reads every entry, then adds one, which copies the foreign
// entries into a block of the list's own. libFuzzer hands each input over in a heap block
// of exactly its own size, so that a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fileops/FileList.h"

namespace {

bool SamePath(const WCHAR* a, const WCHAR* b)
{
    for (;; ++a, ++b) {
        if (*a != *b)
            return false;
        if (*a == 0)
            return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    {
        CFileList list(data, static_cast<int>(size));
        if (list.m_nCount < 0 || list.GetEntry(list.m_nCount) != nullptr || list.GetEntry(-1) != nullptr)
            std::abort();
        WCHAR szPath[MAX_PATH];
        WCHAR szFirst[MAX_PATH] = u"";
        BOOL bFirst = FALSE;
        for (int i = 0; i < list.m_nCount; ++i) {
            const FileListEntry* pEntry = list.GetEntry(i);
            if (pEntry == nullptr)
                std::abort();
            const BOOL bPath = list.GetPath(i, szPath);
            if (i == 0 && bPath) {
                std::memcpy(szFirst, szPath, sizeof szPath);
                bFirst = TRUE;
            }
            (void)list.IsFolder(i);
        }
        // The copy keeps every entry as it was.
        const int nCount = list.m_nCount;
        WIN32_FIND_DATAW fd{};
        fd.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        if (list.AddEntry(u"\\Added", &fd)) {
            if (list.m_nCount != nCount + 1 || !list.IsFolder(nCount) || !list.GetPath(nCount, szPath) ||
                !SamePath(szPath, u"\\Added"))
                std::abort();
            if (bFirst && (!list.GetPath(0, szPath) || !SamePath(szPath, szFirst)))
                std::abort();
        }
    }
    return 0;
}
