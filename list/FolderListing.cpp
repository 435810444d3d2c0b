// The listing: refilling the list from a folder, the display filter, the record of each
// row and the texts of a row.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "fileops/FileFinder.h"
#include "list/CompareText.h"
#include "list/FolderFill.h"
#include "list/FolderView.h"
#include "list/NameParts.h"
#include "platform/afx/posted_message.h"

namespace {

// Records alive in every pane together; the tests check that each refill frees them all.
int g_nLiveRecords = 0;

// From this many rows on, a list's records are freed in parts, so many at a time.
constexpr int kFreeInPartsFrom = 50000;
constexpr std::size_t kRecordsFreedAtOnce = 20000;

// An exactly sized copy of a name of at most MAX_PATH - 1 units, or null (too long, or no
// memory).
WCHAR* CopyName(LPCWSTR pszName)
{
    std::size_t n = 0;
    while (pszName[n]) {
        if (++n >= MAX_PATH)
            return nullptr;
    }
    WCHAR* pszCopy = new (std::nothrow) WCHAR[n + 1];
    if (pszCopy)
        std::memcpy(pszCopy, pszName, (n + 1) * sizeof(WCHAR));
    return pszCopy;
}

// The one copy of each type text that a listing has met. Records point at them, so they
// are never freed; there are only as many as distinct types.
struct TypeText {
    TypeText* pNext;
    std::uint32_t nHash;
    WCHAR* pszText;
};

LPCWSTR InternTypeText(LPCWSTR pszType)
{
    constexpr std::size_t kBuckets = 64;
    static TypeText* s_buckets[kBuckets] = {};

    std::uint32_t nHash = 2166136261u;
    for (LPCWSTR p = pszType; *p; ++p)
        nHash = (nHash ^ *p) * 16777619u;
    TypeText*& pHead = s_buckets[nHash % kBuckets];
    for (TypeText* pText = pHead; pText; pText = pText->pNext) {
        if (pText->nHash == nHash && lstrcmpW(pText->pszText, pszType) == 0)
            return pText->pszText;
    }
    auto* pText = new (std::nothrow) TypeText{pHead, nHash, CopyName(pszType)};
    if (!pText || !pText->pszText) {
        delete pText;
        return u"";  // no memory: the record goes without its type
    }
    pHead = pText;
    return pText->pszText;
}

// Where a record made by NewItemRecord keeps the name it was made with: right behind it,
// in the same allocation, so that the sort finds a record and its name together.
WCHAR* InlineName(ListItemData* pRecord)
{
    return reinterpret_cast<WCHAR*>(pRecord + 1);
}

// A record with its own copy of the entry's name (at most MAX_PATH - 1 units), or null.
ListItemData* NewItemRecord(LPCWSTR pszName)
{
    const std::size_t n = static_cast<std::size_t>(lstrlenW(pszName));
    if (n >= MAX_PATH)
        return nullptr;
    void* pBlock = ::operator new(sizeof(ListItemData) + (n + 1) * sizeof(WCHAR), std::nothrow);
    if (!pBlock)
        return nullptr;
    ListItemData* pRecord = new (pBlock) ListItemData{nullptr, u"", {}, 0, 0, 0};
    WCHAR* pszCopy = InlineName(pRecord);
    std::memcpy(pszCopy, pszName, (n + 1) * sizeof(WCHAR));
    pRecord->szName = pszCopy;
    ++g_nLiveRecords;
    return pRecord;
}

// The record's memory alone, on any thread: the count of live ones is the caller's.
void FreeRecordMemory(ListItemData* pRecord)
{
    // A renamed record has a name of its own apart.
    if (pRecord->szName != InlineName(pRecord))
        delete[] pRecord->szName;
    pRecord->~ListItemData();
    ::operator delete(pRecord);
}

void DeleteItemRecord(ListItemData* pRecord)
{
    if (pRecord) {
        --g_nLiveRecords;
        FreeRecordMemory(pRecord);
    }
}

}  // namespace

BOOL SetRecordName(ListItemData* pRecord, LPCWSTR pszName)
{
    if (!pRecord || !pszName)
        return FALSE;
    WCHAR* pszCopy = CopyName(pszName);
    if (!pszCopy)
        return FALSE;
    if (pRecord->szName != InlineName(pRecord))
        delete[] pRecord->szName;
    pRecord->szName = pszCopy;
    return TRUE;
}

int CFolderView::GetLiveRecordCount()
{
    return g_nLiveRecords;
}

void CFolderView::FreeItemRecords()
{
    CListCtrl& list = GetListCtrl();
    for (int i = list.GetItemCount() - 1; i >= 0; --i) {
        ListItemData* pRecord = GetItemRecord(i);
        if (pRecord) {
            list.SetItemData(i, 0);
            DeleteItemRecord(pRecord);
        }
    }
}

void CFolderView::ClearRows()
{
    CListCtrl& list = GetListCtrl();
    const int nRows = list.GetItemCount();
    // A large list's records go in parts between the turns of the loop: a million of them
    // freed at once hold the window for a good part of a second.
    bool bInParts = false;
    if (nRows >= kFreeInPartsFrom) {
        FreeSomeRecords(TRUE);  // those of a clear before, if any are left
        m_pRecordsToFree.reset(new (std::nothrow) ListItemData*[static_cast<std::size_t>(nRows)]);
        bInParts = m_pRecordsToFree != nullptr;
    }
    if (!bInParts) {
        FreeItemRecords();
        list.DeleteAllItems();
        return;
    }
    for (int i = 0; i < nRows; ++i) {
        if (ListItemData* pRecord = GetItemRecord(i)) {
            m_pRecordsToFree[m_nRecordsToFree++] = pRecord;
            --g_nLiveRecords;  // no row holds it from now on
        }
    }
    list.DeleteAllItems();
    SetTimer(GetSafeHwnd(), TIMER_FREE_RECORDS, 1);
}

void CFolderView::FreeSomeRecords(BOOL bAll)
{
    std::size_t n = 0;
    while (m_nRecordsToFree > 0 && (bAll || n++ < kRecordsFreedAtOnce))
        FreeRecordMemory(m_pRecordsToFree[--m_nRecordsToFree]);
    if (m_nRecordsToFree == 0) {
        m_pRecordsToFree.reset();
        KillTimer(GetSafeHwnd(), TIMER_FREE_RECORDS);
    }
}

void CFolderView::FillList(LPCWSTR pszFolder)
{
    // A folder that does not fit is refused, and the folder listed before stays.
    BOOL bSameFolder = TRUE;
    if (pszFolder) {
        WCHAR szFolder[MAX_PATH];
        if (CopyText(szFolder, pszFolder)) {
            // The root is named "" at the start and "\\" by the tree.
            auto isRoot = [](LPCWSTR psz) { return psz[0] == 0 || (psz[0] == u'\\' && psz[1] == 0); };
            bSameFolder = lstrcmpW(szFolder, m_szFolder) == 0 || (isRoot(szFolder) && isRoot(m_szFolder));
            CopyText(m_szFolder, szFolder);
        }
    }
    StartFill(bSameFolder, nullptr);
}

void CFolderView::RefillList()
{
    CListCtrl& list = GetListCtrl();
    // By name: the rows are made anew.
    auto nameOf = [&list](int nItem) -> std::u16string {
        const auto* pRecord = nItem >= 0 ? reinterpret_cast<const ListItemData*>(list.GetItemData(nItem)) : nullptr;
        return pRecord ? pRecord->szName : u"";
    };
    auto pKeep = std::unique_ptr<CListKeep>(new (std::nothrow) CListKeep);
    if (pKeep) {
        // A set: with every row of a large folder selected, a search per row would cost
        // the square of their number.
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
            pKeep->selected.insert(nameOf(i));
        pKeep->strFocused = nameOf(list.GetNextItem(-1, LVNI_FOCUSED));
        // A list scrolled to its top stays at the top, so that a row that comes in first is
        // seen; one scrolled down keeps the row it showed first.
        const int nTop = list.GetItemCount() > 0 ? list.GetTopIndex() : -1;
        pKeep->strTop = nameOf(nTop > 0 ? nTop : -1);
    }
    // Each row takes its state back as it comes in; the top row once all are in.
    StartFill(TRUE, std::move(pKeep));
}

void CFolderView::AddItem(int index, const WIN32_FIND_DATAW* pFindData)
{
    RowText row;
    GetRowText(m_szFolder, pFindData, &row);

    ListItemData* pRecord = NewItemRecord(pFindData->cFileName);
    if (pRecord) {
        pRecord->szType = InternTypeText(row.szType);
        pRecord->ftTime = pFindData->ftLastWriteTime;
        pRecord->dwAttributes = pFindData->dwFileAttributes;
        pRecord->dwSize = pFindData->nFileSizeLow;
        pRecord->dwSizeHigh = pFindData->nFileSizeHigh;
    }

    // The row, its texts and its record in one insert: rows are made by the hundred
    // thousand. A folder's size and a date beyond the calendar are empty texts.
    LPCWSTR subTexts[kColumnCount - 1];
    for (int nColumn = kColumnName + 1; nColumn < kColumnCount; ++nColumn)
        subTexts[nColumn - 1] = kFolderColumns[nColumn].pfnText(row);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | (pRecord ? LVIF_PARAM : 0);
    item.iItem = index;
    item.iSubItem = 0;
    item.pszText = row.szName;
    item.iImage = row.nIcon;
    item.lParam = reinterpret_cast<LPARAM>(pRecord);
    if (GetListCtrl().InsertItem(&item, subTexts, kColumnCount - 1) < 0 && pRecord)
        DeleteItemRecord(pRecord);  // no row: the record would have no owner
}

BOOL CFolderView::GetRowFile(LPARAM lParamItem, LPWSTR pszPath, int cchPath, FILETIME* pftWrite, LPARAM lParamView)
{
    const auto* pView = reinterpret_cast<const CFolderView*>(lParamView);
    const auto* pRecord = reinterpret_cast<const ListItemData*>(lParamItem);
    if (!pView || !pRecord || (pRecord->dwAttributes & FILE_ATTRIBUTE_DIRECTORY) || cchPath < MAX_PATH)
        return FALSE;
    CFileOps ops;
    if (!ops.BuildPath(pszPath, pView->m_szFolder, pRecord->szName))
        return FALSE;
    *pftWrite = pRecord->ftTime;
    return TRUE;
}

int CFolderView::GetRowText(LPCWSTR pszFolder, const WIN32_FIND_DATAW* pFindData, RowText* pRowText)
{
    // An entry whose path does not fit gets no shell lookup: icon 0 and no type, as for a
    // failed one. The find record already tells a folder from a file, so the shell takes
    // that from its attributes and does not look the entry up a second time.
    CFileOps ops;
    WCHAR szPath[MAX_PATH];
    SHFILEINFOW info{};
    if (ops.BuildPath(szPath, pszFolder, pFindData->cFileName))
        SHGetFileInfo(szPath, pFindData->dwFileAttributes, &info, sizeof info,
                      SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    pRowText->nIcon = info.iIcon;
    CopyText(pRowText->szType, info.szTypeName);

    CopyText(pRowText->szName, pFindData->cFileName);
    if (m_dlgOptions.m_bHideExtensions) {
        LPCWSTR pDot = FindLastDot(pRowText->szName);
        if (pDot)
            pRowText->szName[pDot - pRowText->szName] = 0;
    }

    for (const FolderColumn& column : kFolderColumns) {
        if (column.pfnFormat)
            column.pfnFormat(*pFindData, *pRowText);
    }
    return 0;
}

BOOL CFolderView::IsFilteredOut(const WIN32_FIND_DATAW* pFindData)
{
    return IsFilteredOutBy(pFindData, m_dlgOptions.m_nHidden, m_dlgOptions.m_bHideROM);
}

BOOL CFolderView::IsFilteredOutBy(const WIN32_FIND_DATAW* pFindData, int nHidden, BOOL bHideROM)
{
    LPCWSTR pszName = pFindData->cFileName;
    const DWORD dwAttributes = pFindData->dwFileAttributes;

    if (lstrcmpW(pszName, u"Recycled") == 0)
        return TRUE;
    if (bHideROM && (dwAttributes & (FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_ROMMODULE)))
        return TRUE;
    if (nHidden) {
        if (dwAttributes & FILE_ATTRIBUTE_HIDDEN)
            return TRUE;
        LPCWSTR pDot = FindLastDot(pszName);
        if (pDot && (CompareNoCase(pDot, u".dll") == 0 || CompareNoCase(pDot, u".cpl") == 0))
            return TRUE;
    }
    return FALSE;
}

ListItemData* CFolderView::GetItemRecord(int index)
{
    return reinterpret_cast<ListItemData*>(GetListCtrl().GetItemData(index));
}
