// The sort order: folders before files, then one of four keys, each with its own
// direction bit. The list control sorts its rows by the records alone.
#include <cstdint>
#include <string_view>

#include "list/CompareText.h"
#include "list/FolderView.h"

namespace {

constexpr int kSortName = 0;
constexpr int kSortSize = 1;
constexpr int kSortType = 2;
constexpr int kSortDate = 3;

}  // namespace

void CFolderView::SortList()
{
    ShowSortOrder();
    GetListCtrl().SortItems(&CFolderView::CompareFunc, reinterpret_cast<DWORD_PTR>(this));
}

int CFolderView::CompareFunc(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    CFolderView* pView = reinterpret_cast<CFolderView*>(lParamSort);
    return pView->CompareItems(reinterpret_cast<const ListItemData*>(lParam1),
                               reinterpret_cast<const ListItemData*>(lParam2));
}

int CFolderView::CompareItems(const ListItemData* pFirst, const ListItemData* pSecond)
{
    if (!pFirst || !pSecond)
        return 0;

    const bool bFirstFolder = (pFirst->dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool bSecondFolder = (pSecond->dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (bFirstFolder != bSecondFolder)
        return bFirstFolder ? -1 : 1;

    const bool bReversed = m_nSortColumn >= kSortName && m_nSortColumn <= kSortDate &&
                           (m_nSortState & (1 << m_nSortColumn)) != 0;
    int n = 0;
    switch (m_nSortColumn) {
    case kSortName:
        n = CompareNoCase(pFirst->szName, pSecond->szName);
        break;
    case kSortSize: {
        const ULONGLONG n1 = RecordSize(pFirst);
        const ULONGLONG n2 = RecordSize(pSecond);
        n = n1 < n2 ? -1 : n1 > n2 ? 1 : 0;
        break;
    }
    case kSortType:
        n = CompareNoCase(pFirst->szType, pSecond->szType);
        break;
    case kSortDate: {
        const std::uint64_t t1 = (static_cast<std::uint64_t>(pFirst->ftTime.dwHighDateTime) << 32) |
                                 pFirst->ftTime.dwLowDateTime;
        const std::uint64_t t2 = (static_cast<std::uint64_t>(pSecond->ftTime.dwHighDateTime) << 32) |
                                 pSecond->ftTime.dwLowDateTime;
        // Newest first unless the bit is set.
        n = t1 > t2 ? -1 : t1 < t2 ? 1 : 0;
        break;
    }
    default:
        // No key, so no tie to break: folders first is all.
        return 0;
    }
    // Equal keys go by name, and names that differ only in case by their code units, so
    // that the rows stand in one order however they came in. The direction bit reverses
    // that order as a whole: a second click on a heading shows the same list upside down.
    if (n == 0)
        n = CompareNoCase(pFirst->szName, pSecond->szName);
    if (n == 0) {
        const int nExact = std::u16string_view(pFirst->szName).compare(pSecond->szName);
        n = (nExact > 0) - (nExact < 0);
    }
    return bReversed ? -n : n;
}

void CFolderView::ShowSortOrder()
{
    // The mark says which way the values go: up for rising ones (A to Z, smallest or
    // oldest first), down for falling ones; the desktop's style draws the arrow for it.
    int nColumn = -1;
    int nMark = 0;
    if (m_nSortColumn >= kSortName && m_nSortColumn <= kSortDate) {
        nColumn = m_nSortColumn;
        const bool bReversed = (m_nSortState & (1 << nColumn)) != 0;
        const bool bFallingByDefault = nColumn == kSortDate;
        nMark = bReversed != bFallingByDefault ? HDF_SORTDOWN : HDF_SORTUP;
    }
    CHeaderCtrl* pHeader = GetListCtrl().GetHeaderCtrl();
    for (int i = 0; i < pHeader->GetItemCount(); ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!pHeader->GetItem(i, &item))
            continue;
        const int fmt = (item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN)) | (i == nColumn ? nMark : 0);
        if (fmt != item.fmt) {
            item.fmt = fmt;
            pHeader->SetItem(i, &item);
        }
    }
}

void CFolderView::OnViewSortName()
{
    m_nSortState &= ~(1 << kSortName);
    m_nSortColumn = kSortName;
    SortList();
}

void CFolderView::OnViewSortType()
{
    m_nSortState &= ~(1 << kSortType);
    m_nSortColumn = kSortType;
    SortList();
}

void CFolderView::OnViewSortSize()
{
    m_nSortState &= ~(1 << kSortSize);
    m_nSortColumn = kSortSize;
    SortList();
}

void CFolderView::OnViewSortDate()
{
    m_nSortState &= ~(1 << kSortDate);
    m_nSortColumn = kSortDate;
    SortList();
}

void CFolderView::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pListView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    const int nColumn = pListView->iSubItem;
    // Only the four columns have a direction bit.
    if (nColumn == m_nSortColumn && nColumn >= 0 && nColumn <= kSortDate)
        m_nSortState ^= 1 << nColumn;
    m_nSortColumn = nColumn;
    SortList();
    if (pResult)
        *pResult = 0;
}
