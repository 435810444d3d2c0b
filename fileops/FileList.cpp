#include "fileops/FileList.h"

#include <climits>
#include <cstring>

#include "fileops/FileFinder.h"
#include "fileops/ListFields.h"

namespace {

using fileops::ReadDword;
using fileops::WriteDword;

constexpr int cbHeader = static_cast<int>(sizeof(FileListEntry));
constexpr int cbTerminator = 4;

}  // namespace

CFileList::CFileList() : m_pEntries(nullptr), m_bOwner(FALSE), m_cbSize(0), m_nCount(0) {}

CFileList::CFileList(const void* pEntries, int cbAvailable)
    : m_pEntries(static_cast<BYTE*>(const_cast<void*>(pEntries))),
      m_bOwner(FALSE),
      m_cbSize(0),
      m_nCount(0)
{
    if (m_pEntries == nullptr)
        return;
    const bool bBounded = cbAvailable != -1;
    // A negative bound other than -1 counts as no bytes at all, so nothing is read.
    const long long cbBound = cbAvailable < 0 ? 0 : cbAvailable;

    long long cbEntries = 0;
    for (;;) {
        // The size field must itself lie within the bound before it is read.
        if (bBounded && cbEntries + 4 > cbBound)
            break;
        const long long cbEntry = ReadDword(m_pEntries + cbEntries);
        if (cbEntry == 0)
            break;
        // The upper limit keeps room for the terminator, so that m_cbSize below still fits an int.
        if (cbEntry < cbHeader || cbEntry % 4 != 0 || cbEntries + cbEntry > INT_MAX - cbTerminator)
            break;
        if (bBounded && cbEntries + cbEntry > cbBound)
            break;
        cbEntries += cbEntry;
        ++m_nCount;
    }
    // The terminator is counted even when the walk stopped without meeting one; AddEntry subtracts
    // it again before copying.
    m_cbSize = static_cast<int>(cbEntries) + cbTerminator;
}

CFileList::~CFileList()
{
    if (m_bOwner)
        LocalFree(m_pEntries);
}

void CFileList::MakeEmpty()
{
    if (m_bOwner)
        LocalFree(m_pEntries);
    m_pEntries = nullptr;
    m_bOwner = FALSE;
    m_cbSize = 0;
    m_nCount = 0;
    m_cbCapacity = 0;
}

BOOL CFileList::AddEntry(LPCWSTR pszPath, const WIN32_FIND_DATAW* pFindData)
{
    if (pszPath == nullptr || pFindData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const long long nLength = lstrlenW(pszPath);
    // Rounds the path's bytes up to a multiple of 4: 3 units are 6 bytes and take 8, leaving one
    // pad unit, while 4 units fill 8 exactly.
    const long long cbPath = (2 * nLength + 3) / 4 * 4;
    const long long cbEntry = cbHeader + cbPath;
    // An attached list keeps its entries: they are copied into the new block.
    const long long cbOld = m_pEntries != nullptr ? m_cbSize - cbTerminator : 0;
    const long long cbNew = cbOld + cbEntry + cbTerminator;
    if (cbNew > INT_MAX || m_nCount == INT_MAX) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }

    // The block keeps room to spare, so that a list of n entries costs in proportion to n
    // rather than n squared: a command that lists 100,000 selected rows would otherwise
    // copy the earlier entries 100,000 times over. The sequence itself, and m_cbSize, stay
    // exactly as packed.
    BYTE* pNew = m_pEntries;
    if (!m_bOwner || cbNew > m_cbCapacity) {
        // An attached list has no capacity to double and starts at the exact need. With entries of
        // 36 bytes, the first allocates 40, the second needs 76 and gets 80, the third needs 112
        // and gets 160.
        long long cbCapacity = m_bOwner ? 2LL * m_cbCapacity : cbNew;
        if (cbCapacity < cbNew)
            cbCapacity = cbNew;
        if (cbCapacity > INT_MAX)
            cbCapacity = INT_MAX;
        pNew = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, static_cast<UINT>(cbCapacity)));
        if (pNew == nullptr) {
            MakeEmpty();
            return FALSE;
        }
        if (cbOld > 0)
            std::memcpy(pNew, m_pEntries, static_cast<std::size_t>(cbOld));
        // The old block can go only after its entries were copied; attached memory is left to its
        // owner.
        if (m_bOwner)
            LocalFree(m_pEntries);
        m_cbCapacity = static_cast<int>(cbCapacity);
    }

    // The new entry starts on the old terminator, and a fresh one is written behind it.
    BYTE* pEntry = pNew + cbOld;
    WriteDword(pEntry + offsetof(FileListEntry, cbSize), static_cast<DWORD>(cbEntry));
    WriteDword(pEntry + offsetof(FileListEntry, dwKind), FILELIST_KIND_FILE);
    WriteDword(pEntry + offsetof(FileListEntry, dwReserved), 0);
    WriteDword(pEntry + offsetof(FileListEntry, dwFileAttributes), pFindData->dwFileAttributes);
    WriteDword(pEntry + offsetof(FileListEntry, nFileSizeLow), pFindData->nFileSizeLow);
    WriteDword(pEntry + offsetof(FileListEntry, ftLastWriteTime), pFindData->ftLastWriteTime.dwLowDateTime);
    WriteDword(pEntry + offsetof(FileListEntry, ftLastWriteTime) + 4, pFindData->ftLastWriteTime.dwHighDateTime);
    BYTE* pRegion = pEntry + cbHeader;
    // Written byte by byte, low byte first, which fixes the order in the buffer; an index past the
    // path's end yields the zero pad unit.
    for (long long i = 0; i < cbPath / 2; ++i) {
        const WCHAR ch = i < nLength ? pszPath[i] : 0;
        pRegion[2 * i] = static_cast<BYTE>(ch);
        pRegion[2 * i + 1] = static_cast<BYTE>(ch >> 8);
    }
    WriteDword(pEntry + cbEntry, 0);

    m_pEntries = pNew;
    m_bOwner = TRUE;
    m_cbSize = static_cast<int>(cbNew);
    ++m_nCount;
    return TRUE;
}

BOOL CFileList::AddPath(LPCWSTR pszPath)
{
    if (pszPath == nullptr)
        return FALSE;
    WIN32_FIND_DATAW fd;
    // Serves as a lookup of a single path: the first result is all that is needed, so the search
    // is closed at once.
    HANDLE hFind = FindFirstFileW(pszPath, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(hFind);
    return AddEntry(pszPath, &fd);
}

void CFileList::AddFolderContents(LPCWSTR pszFolder)
{
    CFileFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;
    if (finder.FindFirst(&pFindData, pszFolder)) {
        do {
            WCHAR szPath[MAX_PATH];
            // An entry whose full path cannot be held is left out; after a failed
            // allocation the list is empty and stays so rather than hold some of the folder.
            if (finder.BuildPath(szPath, pszFolder, pFindData->cFileName) != nullptr && !AddEntry(szPath, pFindData))
                break;
        } while (finder.FindNext(&pFindData));
    }
    // The finder may have allocated the record even when the search failed, so it is deleted on
    // both paths.
    delete pFindData;
}

const BYTE* CFileList::EntryAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    const BYTE* pEntry = m_pEntries;
    for (int i = 0; i < nIndex; ++i)
        pEntry += ReadDword(pEntry);
    return pEntry;
}

const FileListEntry* CFileList::GetEntry(int nIndex) const
{
    return reinterpret_cast<const FileListEntry*>(EntryAt(nIndex));
}

DWORD CFileList::IsFolder(int nIndex) const
{
    const BYTE* pEntry = EntryAt(nIndex);
    if (pEntry == nullptr)
        return 0;
    // The result is the bit itself, 0x10, not 1. A link to a folder passes too, because the
    // reparse bit is not looked at.
    return ReadDword(pEntry + offsetof(FileListEntry, dwFileAttributes)) & FILE_ATTRIBUTE_DIRECTORY;
}

BOOL CFileList::GetPath(int nIndex, WCHAR* pszDest) const
{
    return GetPath(nIndex, pszDest, MAX_PATH);
}

BOOL CFileList::GetPath(int nIndex, WCHAR* pszDest, int cchDest) const
{
    if (pszDest == nullptr || cchDest <= 0)
        return FALSE;
    pszDest[0] = 0;
    const BYTE* pEntry = EntryAt(nIndex);
    if (pEntry == nullptr || ReadDword(pEntry + offsetof(FileListEntry, dwKind)) != FILELIST_KIND_FILE)
        return FALSE;

    // The region may end in a zero pad unit that does not belong to the path; without it the
    // longest path the device takes, of MAX_PATH - 1 units, fits a MAX_PATH buffer with its
    // terminator.
    const BYTE* pRegion = pEntry + cbHeader;
    int nUnits = static_cast<int>((ReadDword(pEntry) - cbHeader) / 2);
    if (nUnits > 0 && pRegion[2 * nUnits - 2] == 0 && pRegion[2 * nUnits - 1] == 0)
        --nUnits;
    if (nUnits >= cchDest)
        return FALSE;
    for (int i = 0; i < nUnits; ++i)
        pszDest[i] = static_cast<WCHAR>(pRegion[2 * i] | pRegion[2 * i + 1] << 8);
    pszDest[nUnits] = 0;
    return TRUE;
}
