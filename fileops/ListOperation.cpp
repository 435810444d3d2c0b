// What a list operation needs beyond its template: its list copied for the worker,
// and its totals.
#include "fileops/ListOperation.h"

#include <cstring>

#include "platform/win32/folder_contents.h"
#include "platform/win32/local_heap.h"

namespace fileops {

BOOL CopyList(const CFileList& list, CFileList& copy)
{
    if (copy.m_pEntries != nullptr)
        return FALSE;
    if (list.m_pEntries == nullptr || list.m_cbSize == 0)
        return TRUE;
    BYTE* pCopy = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, static_cast<UINT>(list.m_cbSize)));
    if (pCopy == nullptr)
        return FALSE;
    std::memcpy(pCopy, list.m_pEntries, static_cast<std::size_t>(list.m_cbSize));
    // A fresh list of its own; one that grows later finds no room and moves, as any does.
    copy.m_pEntries = pCopy;
    copy.m_bOwner = TRUE;
    copy.m_cbSize = list.m_cbSize;
    copy.m_nCount = list.m_nCount;
    return TRUE;
}

bool HoldsRealFolder(const CFileList& list)
{
    for (CEntryCursor cursor(list); cursor.Next();) {
        if (cursor.IsRealFolder())
            return true;
    }
    return false;
}

void StateListTotals(CFileOperation& operation, const CFileList& list, BOOL bCountBytes)
{
    DWORD nEntries = 0;
    ULONGLONG cbTotal = 0;
    for (CEntryCursor cursor(list); cursor.Next();) {
        ++nEntries;
        if (bCountBytes)
            cbTotal += EntryBytes(cursor);
    }
    operation.Totals(nEntries, cbTotal);
}

void CountList(CFileOperation& operation, const CFileList& list, BOOL bCountBytes)
{
    DWORD nEntries = 0;
    ULONGLONG cbTotal = 0;
    for (CEntryCursor cursor(list); cursor.Next();) {
        ++nEntries;
        WCHAR szPath[MAX_PATH];
        if (!cursor.IsRealFolder()) {
            if (bCountBytes)
                cbTotal += EntryBytes(cursor);
        } else if (cursor.Entry().GetPath(0, szPath) &&
                   !CountFolderContents(szPath, bCountBytes, &operation, &nEntries, &cbTotal)) {
            return;  // the work ended first: its count no longer matters
        }
    }
    if (operation.CountGoesOn())
        operation.Totals(nEntries, cbTotal);
}

}  // namespace fileops
