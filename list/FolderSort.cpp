// The sort order: folders before files, then one column's key, each with its own
// direction bit. The list control sorts its rows by the records alone.
#include <string_view>

#include "list/CompareText.h"
#include "list/FolderView.h"

namespace {

// An arrange command: the column's key in its default direction.
void ArrangeBy(CFolderView& view, int nColumn)
{
    const int nKey = kFolderColumns[nColumn].nSortKey;
    view.m_nSortState &= ~(1 << nKey);
    view.m_nSortColumn = nKey;
    view.SortList();
}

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

    const int nColumn = FolderColumnOfKey(m_nSortColumn);
    // No key, so no tie to break: folders first is all.
    if (nColumn < 0)
        return 0;
    const FolderColumn& column = kFolderColumns[nColumn];
    const bool bReversed = (m_nSortState & (1 << column.nSortKey)) != 0;
    int n = column.pfnCompare(*pFirst, *pSecond);
    if (column.bFallingByDefault)
        n = -n;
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
    const int nColumn = FolderColumnOfKey(m_nSortColumn);
    int nMark = 0;
    if (nColumn >= 0) {
        const bool bReversed = (m_nSortState & (1 << m_nSortColumn)) != 0;
        nMark = bReversed != (kFolderColumns[nColumn].bFallingByDefault != FALSE) ? HDF_SORTDOWN : HDF_SORTUP;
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
    ArrangeBy(*this, kColumnName);
}

void CFolderView::OnViewSortType()
{
    ArrangeBy(*this, kColumnType);
}

void CFolderView::OnViewSortSize()
{
    ArrangeBy(*this, kColumnSize);
}

void CFolderView::OnViewSortDate()
{
    ArrangeBy(*this, kColumnModified);
}

void CFolderView::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pListView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    const int nColumn = pListView->iSubItem;
    // A heading stands for its column's key; only the columns have a direction bit.
    const bool bColumn = nColumn >= 0 && nColumn < kColumnCount;
    const int nKey = bColumn ? kFolderColumns[nColumn].nSortKey : nColumn;
    if (bColumn && nKey == m_nSortColumn)
        m_nSortState ^= 1 << nKey;
    m_nSortColumn = nKey;
    SortList();
    if (pResult)
        *pResult = 0;
}
