// The listing: refilling the list from a folder, the display filter, the record of each
// row and the texts of a row.
#include <cstdint>
#include <new>

#include "fileops/FileFinder.h"
#include "list/CompareText.h"
#include "list/FolderView.h"

namespace {

// Records alive in every pane together; the tests check that each refill frees them all.
int g_nLiveRecords = 0;

ListItemData* NewItemRecord()
{
    ListItemData* pRecord = new (std::nothrow) ListItemData;
    if (pRecord)
        ++g_nLiveRecords;
    return pRecord;
}

void DeleteItemRecord(ListItemData* pRecord)
{
    if (pRecord) {
        --g_nLiveRecords;
        delete pRecord;
    }
}

// The last "." of a name, or null.
LPCWSTR FindLastDot(LPCWSTR pszName)
{
    LPCWSTR pDot = nullptr;
    for (LPCWSTR p = pszName; *p; ++p) {
        if (*p == u'.')
            pDot = p;
    }
    return pDot;
}

}  // namespace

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

void CFolderView::FillList(LPCWSTR pszFolder)
{
    // A folder that does not fit is refused, and the folder listed before stays.
    if (pszFolder) {
        WCHAR szFolder[MAX_PATH];
        if (CopyText(szFolder, pszFolder))
            CopyText(m_szFolder, szFolder);
    }

    SetRedraw(FALSE);
    HCURSOR hOldCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));

    CListCtrl& list = GetListCtrl();
    FreeItemRecords();
    list.DeleteAllItems();

    CFileFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;
    if (finder.FindFirst(&pFindData, m_szFolder)) {
        int nIndex = 0;
        do {
            if (!IsFilteredOut(pFindData))
                AddItem(nIndex++, pFindData);
        } while (finder.FindNext(&pFindData));
    }
    delete pFindData;
    finder.Close();

    SortList();

    SetRedraw(TRUE);
    SetCursor(hOldCursor);
}

void CFolderView::AddItem(int index, const WIN32_FIND_DATAW* pFindData)
{
    RowText row;
    GetRowText(m_szFolder, pFindData, &row);

    CListCtrl& list = GetListCtrl();
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.iSubItem = 0;
    item.pszText = row.szName;
    item.iImage = row.nIcon;
    // A row that could not be inserted gets no texts and no record: they would land on
    // the row already at that index.
    if (list.InsertItem(&item) < 0)
        return;

    if (!(pFindData->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        list.SetItemText(index, 1, row.szSize);
    list.SetItemText(index, 2, row.szType);
    list.SetItemText(index, 3, row.szDate);

    // The names and the type are no longer than their buffers, so the copies fit.
    ListItemData* pRecord = NewItemRecord();
    if (!pRecord)
        return;
    CopyText(pRecord->szName, pFindData->cFileName);
    CopyText(pRecord->szType, row.szType);
    pRecord->ftTime = pFindData->ftLastWriteTime;
    pRecord->dwAttributes = pFindData->dwFileAttributes;
    pRecord->dwSize = pFindData->nFileSizeLow;

    LVITEMW param{};
    param.mask = LVIF_PARAM;
    param.iItem = index;
    param.iSubItem = 0;
    param.lParam = reinterpret_cast<LPARAM>(pRecord);
    if (!list.SetItem(&param))
        DeleteItemRecord(pRecord);  // no such row: the record would have no owner
}

int CFolderView::GetRowText(LPCWSTR pszFolder, const WIN32_FIND_DATAW* pFindData, RowText* pRowText)
{
    const bool bFolder = (pFindData->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

    // An entry whose path does not fit gets no shell lookup: icon 0 and no type, as for a
    // failed one.
    CFileOps ops;
    WCHAR szPath[MAX_PATH];
    SHFILEINFOW info{};
    if (ops.BuildPath(szPath, pszFolder, pFindData->cFileName))
        SHGetFileInfo(szPath, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_TYPENAME);
    pRowText->nIcon = info.iIcon;
    CopyText(pRowText->szType, info.szTypeName);

    CopyText(pRowText->szName, pFindData->cFileName);
    if (m_dlgOptions.m_bHideExtensions) {
        LPCWSTR pDot = FindLastDot(pRowText->szName);
        if (pDot)
            pRowText->szName[pDot - pRowText->szName] = 0;
    }

    pRowText->szSize[0] = 0;
    if (!bFolder) {
        const DWORD dwSize = pFindData->nFileSizeLow;
        // In 64 bits, so that sizes within 1023 bytes of 4 GiB do not wrap to 0K.
        if (dwSize <= 1024)
            FormatText(pRowText->szSize, u"%u", static_cast<unsigned int>(dwSize));
        else
            FormatText(pRowText->szSize, u"%dK",
                       static_cast<long long>((static_cast<std::uint64_t>(dwSize) + 1023) / 1024));
    }

    // A time the calendar cannot show (beyond the device's range) gets no date text.
    pRowText->szDate[0] = 0;
    FILETIME ftLocal;
    SYSTEMTIME st;
    if (FileTimeToLocalFileTime(&pFindData->ftLastWriteTime, &ftLocal) && FileTimeToSystemTime(&ftLocal, &st)) {
        FormatText(pRowText->szDate, u"%d/%d/%d %d:%02d%s", static_cast<int>(st.wMonth),
                   static_cast<int>(st.wDay), st.wYear % 100, st.wHour % 12, static_cast<int>(st.wMinute),
                   st.wHour < 12 ? u"a" : u"p");
    }
    return 0;
}

BOOL CFolderView::IsFilteredOut(const WIN32_FIND_DATAW* pFindData)
{
    LPCWSTR pszName = pFindData->cFileName;
    const DWORD dwAttributes = pFindData->dwFileAttributes;

    if (lstrcmpW(pszName, u"Recycled") == 0)
        return TRUE;
    if (m_dlgOptions.m_bHideROM && (dwAttributes & (FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_ROMMODULE)))
        return TRUE;
    if (m_dlgOptions.m_nHidden) {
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
