// The sort order: folders before files, then one of four keys, each with its own
// direction bit. The list control sorts its rows by the records alone.
#include <cstdint>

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
    // The control hands CompareFunc the item data of two rows, which are their records, and passes
    // this pointer through as the third argument.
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

    // Decided before the direction bit is looked at, so folders stay on top in a reversed order
    // too.
    const bool bFirstFolder = (pFirst->dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool bSecondFolder = (pSecond->dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (bFirstFolder != bSecondFolder)
        return bFirstFolder ? -1 : 1;

    // The range check comes before the shift, since the column may come from the profile. A state
    // of 5 (binary 0101) reverses name and type, and leaves size and date in their default
    // direction.
    const bool bReversed = m_nSortColumn >= kSortName && m_nSortColumn <= kSortDate &&
                           (m_nSortState & (1 << m_nSortColumn)) != 0;
    switch (m_nSortColumn) {
    case kSortName:
        return bReversed ? CompareNoCase(pSecond->szName, pFirst->szName)
                         : CompareNoCase(pFirst->szName, pSecond->szName);
    case kSortSize: {
        const ULONGLONG n1 = RecordSize(pFirst);
        const ULONGLONG n2 = RecordSize(pSecond);
        // Compared rather than subtracted: a difference of exactly 4 GiB cut down to an int would
        // be 0 and make the two files look equal.
        const int n = n1 < n2 ? -1 : n1 > n2 ? 1 : 0;
        return bReversed ? -n : n;
    }
    case kSortType:
        return bReversed ? CompareNoCase(pSecond->szType, pFirst->szType)
                         : CompareNoCase(pFirst->szType, pSecond->szType);
    case kSortDate: {
        // The high half must be shifted as a 64-bit value; joined this way, the two halves compare
        // as one tick count.
        const std::uint64_t t1 = (static_cast<std::uint64_t>(pFirst->ftTime.dwHighDateTime) << 32) |
                                 pFirst->ftTime.dwLowDateTime;
        const std::uint64_t t2 = (static_cast<std::uint64_t>(pSecond->ftTime.dwHighDateTime) << 32) |
                                 pSecond->ftTime.dwLowDateTime;
        // Newest first unless the bit is set.
        const int n = t1 > t2 ? -1 : t1 < t2 ? 1 : 0;
        return bReversed ? -n : n;
    }
    // An unknown column still keeps folders before files, but ranks entries within each group as
    // equal.
    default:
        return 0;
    }
}

// A menu command clears its own key's bit, so repeating it never reverses the order, unlike a
// second header click. The other keys keep their directions.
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

// A click on the current sort column flips its bit; a click on another column switches to it in
// the direction it last had. From name with state 0, clicking Size sorts smallest first, clicking
// it again sets state 2, largest first. After a click on Name, the next click on Size is still
// largest first.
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
