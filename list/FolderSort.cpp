// The sort order: folders before files, then one column's key, each with its own
// direction bit. The list control sorts its rows by the records alone.
#include <algorithm>
#include <cstdint>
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

// The 6-bit class of a folded code unit, 1 to 63, in the order of the units (0 stands for
// the end of the text, which sorts before any unit). Letters, digits and the usual
// punctuation of names have a class each; the rest share classes by ranges, and *pbExact
// is then false.
unsigned TextKeyClass(WCHAR ch, bool* pbExact)
{
    *pbExact = true;
    if (ch >= u'a' && ch <= u'z')
        return 21 + static_cast<unsigned>(ch - u'a');  // 21..46
    if (ch >= u'0' && ch <= u'9')
        return 7 + static_cast<unsigned>(ch - u'0');  // 7..16
    switch (ch) {
    case u' ':
        return 2;
    case u'-':
        return 4;
    case u'.':
        return 5;
    case u'/':
        return 6;
    case u'_':
        return 19;
    case u'`':
        return 20;
    default:
        break;
    }
    *pbExact = false;
    if (ch < 0x20)
        return 1;
    if (ch < u'-')
        return 3;
    if (ch < u'A')
        return 17;
    if (ch < u'_')
        return 18;
    if (ch < 0x80)
        return 47;
    return 48 + (static_cast<unsigned>(ch) >> 12);  // 48..63
}

// The first five units of the folded text, as classes: 30 bits that order as the text
// does where they differ. After a shared class the units that follow tell nothing (the
// units of the class differ or not), so the key ends there.
DWORD TextKey(LPCWSTR psz)
{
    DWORD nKey = 0;
    bool bLive = true;
    for (int i = 0; i < 5; ++i) {
        unsigned nClass = 0;
        if (bLive && *psz) {
            bool bExact = true;
            nClass = TextKeyClass(FoldCase(*psz++), &bExact);
            bLive = bExact;
        }
        nKey = (nKey << 6) | nClass;
    }
    return nKey;
}

// A size in 31 bits that orders as the size: its bit length, then the 24 bits below its
// leading one.
DWORD SizeKey(ULONGLONG nSize)
{
    unsigned nBits = 0;
    while (nBits < 64 && (nSize >> nBits) != 0)
        ++nBits;
    const ULONGLONG nBelow = nBits > 25 ? (nSize >> (nBits - 25)) : (nSize << (25 - nBits));
    return static_cast<DWORD>(nBits) << 24 | static_cast<DWORD>(nBelow & 0xFFFFFF);
}

}  // namespace

void CFolderView::SortList()
{
    ShowSortOrder();
    GetListCtrl().SortItems(&CFolderView::CompareFunc, reinterpret_cast<DWORD_PTR>(this), 0, &CFolderView::SortKeyFunc);
}

DWORD CFolderView::SortKeyFunc(LPARAM lParam, LPARAM lParamSort)
{
    return reinterpret_cast<CFolderView*>(lParamSort)->SortKeyOf(reinterpret_cast<const ListItemData*>(lParam));
}

DWORD CFolderView::SortKeyOf(const ListItemData* pRecord)
{
    // A row without a record compares equal to every other: all of them share one key.
    if (!pRecord)
        return 0;
    // Folders first whatever the direction, in the top bit; the column's key below it, turned
    // over when reversed. A column without a key of its own here leaves every row of a kind
    // the same key, and the full comparison decides.
    const DWORD nFile = (pRecord->dwAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 0x80000000u;
    const int nColumn = FolderColumnOfKey(m_nSortColumn);
    if (nColumn < 0)
        return nFile;
    const bool bReversed = (m_nSortState & (1 << kFolderColumns[nColumn].nSortKey)) != 0;
    DWORD nKey = 0;
    switch (nColumn) {
    case kColumnName:
        nKey = TextKey(pRecord->szName);
        break;
    case kColumnSize:
        nKey = SizeKey(RecordSize(pRecord));
        break;
    case kColumnType:
        nKey = TextKey(pRecord->szType);
        break;
    case kColumnModified: {
        const std::uint64_t t = (static_cast<std::uint64_t>(pRecord->ftTime.dwHighDateTime) << 32) |
                                pRecord->ftTime.dwLowDateTime;
        // Newest first: later times get smaller keys; steps of 6.7 s, the far future in one.
        nKey = 0x7FFFFFFFu - static_cast<DWORD>(std::min<std::uint64_t>(t >> 26, 0x7FFFFFFFu));
        break;
    }
    default:
        return nFile;
    }
    return nFile | (bReversed ? 0x7FFFFFFFu - nKey : nKey);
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
