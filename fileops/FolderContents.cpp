/*
 * Gathers a folder's search results into one packed block and steps through such blocks entry by
 * entry. Fill passes what the search finds to Add, which appends it to the block; List then makes
 * a file list over the block and keeps it until the next Fill. CEntryCursor walks a list by the
 * size stored at the head of each entry.
 */
#include "fileops/FolderContents.h"

#include <climits>
#include <cstring>

#include "fileops/FileFinder.h"

namespace fileops {

namespace {

constexpr int cbTerminator = 4;

DWORD ReadDword(const BYTE* p)
{
    // Lowest byte first, at any alignment: 10 01 00 00 (hex) gives 0x110, or 272.
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

}  // namespace

CFolderContents::~CFolderContents()
{
    // The list was made over m_pBuffer, so it goes first.
    m_list.reset();
    if (m_pBuffer != nullptr)
        LocalFree(m_pBuffer);
}

BOOL CFolderContents::Add(LPCWSTR pszPath, const WIN32_FIND_DATAW* pFindData)
{
    // The entry is packed by CFileList itself, then moved into the growing buffer.
    CFileList one;
    if (!one.AddEntry(pszPath, pFindData))
        return FALSE;
    const int cbEntry = one.m_cbSize - cbTerminator;
    // Summed in 64 bits, so that a total past INT_MAX is refused instead of wrapping.
    const long long cbNeeded = static_cast<long long>(m_cbUsed) + cbEntry + cbTerminator;
    if (cbNeeded > INT_MAX)
        return FALSE;
    if (cbNeeded > m_cbCapacity) {
        // With 4000 of 4096 bytes used, a 200-byte entry needs 4204, so the block grows to 8192.
        long long cbNew = m_cbCapacity > 0 ? 2LL * m_cbCapacity : 4096;
        if (cbNew < cbNeeded)
            cbNew = cbNeeded;
        if (cbNew > INT_MAX)
            cbNew = INT_MAX;
        // The old block is freed only after the copy: a failed allocation leaves the earlier
        // entries intact.
        BYTE* pNew = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, static_cast<UINT>(cbNew)));
        if (pNew == nullptr)
            return FALSE;
        if (m_cbUsed > 0)
            std::memcpy(pNew, m_pBuffer, static_cast<std::size_t>(m_cbUsed));
        if (m_pBuffer != nullptr)
            LocalFree(m_pBuffer);
        m_pBuffer = pNew;
        m_cbCapacity = static_cast<int>(cbNew);
    }
    // The terminator is copied but not counted, so the next entry overwrites it and the block
    // always ends in just one.
    std::memcpy(m_pBuffer + m_cbUsed, one.m_pEntries, static_cast<std::size_t>(cbEntry + cbTerminator));
    m_cbUsed += cbEntry;
    return TRUE;
}

BOOL CFolderContents::Fill(const CFileOps& ops, LPCWSTR pszFolder, TooLongFn pfnTooLong, void* pContext)
{
    // Add may move the buffer, which would leave an earlier list pointing at freed memory.
    m_list.reset();
    CFileFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;
    BOOL bWhole = TRUE;
    if (finder.FindFirst(&pFindData, pszFolder)) {
        do {
            WCHAR szPath[MAX_PATH];
            if (ops.BuildPath(szPath, pszFolder, pFindData->cFileName) == nullptr) {
                if (pfnTooLong != nullptr)
                    pfnTooLong(pContext, pFindData->cFileName);
            } else if (!Add(szPath, pFindData)) {
                bWhole = FALSE;
                break;
            }
        } while (finder.FindNext(&pFindData));
        // FindNext also returns FALSE on an error; only the last error tells that from the end.
        if (bWhole && GetLastError() != ERROR_NO_MORE_FILES)
            bWhole = FALSE;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        bWhole = FALSE;  // an empty folder is found empty; anything else is a failure
    }
    delete pFindData;
    return bWhole;
}

CFileList& CFolderContents::List()
{
    if (!m_list) {
        if (m_pBuffer != nullptr)
            m_list.emplace(m_pBuffer, m_cbUsed + cbTerminator);
        else
            m_list.emplace();
    }
    return *m_list;
}

// Keeps a bare pointer into the list, which must outlive the cursor unchanged.
CEntryCursor::CEntryCursor(const CFileList& list)
    : m_pNext(list.m_pEntries), m_nLeft(list.m_pEntries != nullptr ? list.m_nCount : 0)
{
}

BOOL CEntryCursor::Next()
{
    // Entry() is valid only after Next has returned TRUE.
    m_entry.reset();
    if (m_nLeft <= 0)
        return FALSE;
    // The list has checked every entry's size when it was made or attached.
    const int cbEntry = static_cast<int>(ReadDword(m_pNext));
    m_entry.emplace(m_pNext, cbEntry);
    m_pNext += cbEntry;
    --m_nLeft;
    return TRUE;
}

BOOL CEntryCursor::IsRealFolder() const
{
    const FileListEntry* pEntry = m_entry ? m_entry->GetEntry(0) : nullptr;
    if (pEntry == nullptr)
        return FALSE;
    const DWORD dwAttributes =
        ReadDword(reinterpret_cast<const BYTE*>(pEntry) + offsetof(FileListEntry, dwFileAttributes));
    return (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace fileops
