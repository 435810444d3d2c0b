/*
 * Steps through a packed list in one pass, wrapping the entry at hand as a one-entry list that
 * points into the original buffer. The source list must therefore outlive the cursor and stay
 * unchanged during the walk.
 */
#include "fileops/EntryCursor.h"

#include <cstddef>

#include "fileops/ListFields.h"

namespace fileops {

CEntryCursor::CEntryCursor(const CFileList& list)
    : m_pNext(list.m_pEntries),
      m_nLeft(list.m_pEntries != nullptr ? list.m_nCount : 0)
{
}

BOOL CEntryCursor::Next()
{
    m_entry.reset();
    if (m_nLeft <= 0)
        return FALSE;
    // The list has checked every entry's size when it was made or attached.
    const int cbEntry = static_cast<int>(ReadDword(m_pNext));
    // The bound ends the inner list after this entry; without it the walk would run on into the
    // following ones.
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
    const DWORD dwAttributes = ReadDword(reinterpret_cast<const BYTE*>(pEntry) +
                                         offsetof(FileListEntry, dwFileAttributes));
    return (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace fileops
