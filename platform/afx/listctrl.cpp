// CListCtrl: the wrappers of the list control's messages, over the view's list widget.
#include "platform/afx/listctrl.h"

#include "platform/afx/imagelist_data.h"
#include "platform/afx/list_widget.h"
#include "platform/win32/text.h"

namespace {

// Calls here look up the window's ListWidget afresh and keep nothing about the list themselves, so
// a window without one is met by a fallback result: -1 from inserts, searches and hit tests,
// otherwise 0, FALSE or null. The helpers for one text or one data value fill an LVITEMW and go
// through SetItem, GetItem or the struct form of InsertItem, where the mask says which fields
// count. CHeaderCtrl has no widget of its own: it reads and sets column formats on the same
// ListWidget.
ListWidget* List(CWnd* pWnd)
{
    return ListWidget::Of(pWnd);
}

}  // namespace

// A negative width or sub-item means "not given": its mask bit stays clear. For example, nWidth -1
// with nSubItem 2 sends LVCF_TEXT, LVCF_FMT and LVCF_SUBITEM, but no LVCF_WIDTH. A negative nCol
// is refused with -1.
int CListCtrl::InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    ListWidget* pList = List(m_pWnd);
    if (!pList || nCol < 0)
        return -1;
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    // LVCOLUMNW has a single non-const text pointer for both setting and getting, hence the cast.
    column.pszText = const_cast<LPWSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    if (nWidth >= 0) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem >= 0) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return pList->InsertColumn(nCol, column);
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    ListWidget* pList = List(m_pWnd);
    return pList ? pList->ColumnWidth(nCol) : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pList->SetColumnWidth(nCol, cx);
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    ListWidget* pList = List(m_pWnd);
    return pList ? pList->SetImages(pImageList, nImageListType) : nullptr;
}

BOOL CListCtrl::SetFileSource(PFNLVGETFILE pfn, LPARAM lParamSource)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pList->SetFileSource(pfn, lParamSource);
}

BOOL CListCtrl::SetEmptyText(LPCWSTR lpszText)
{
    ListWidget* pList = List(m_pWnd);
    if (!pList)
        return FALSE;
    // Null and a zero-length text both arrive as an empty string.
    pList->SetEmptyText(lpszText ? QString::fromUtf16(lpszText) : QString());
    return TRUE;
}

// All or nothing: a text that does not fit with its NUL gives 0 and an empty buffer, not a cut
// text. Five characters need nLen 6; with nLen 5 the result is 0. An empty text also gives 0.
int CListCtrl::GetEmptyText(LPWSTR lpszText, int nLen) const
{
    if (!lpszText || nLen <= 0)
        return 0;
    // Terminated before the lookup, so the early returns below leave a valid empty string.
    lpszText[0] = 0;
    ListWidget* pList = List(m_pWnd);
    if (!pList)
        return 0;
    const QString& text = pList->EmptyText();
    if (text.size() >= nLen)
        return 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        lpszText[i] = text.at(i).unicode();
    lpszText[text.size()] = 0;
    return static_cast<int>(text.size());
}

int CListCtrl::GetItemCount() const
{
    ListWidget* pList = List(m_pWnd);
    return pList ? pList->Count() : 0;
}

int CListCtrl::InsertItem(const LVITEMW* pItem)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pItem ? pList->Insert(*pItem) : -1;
}

// The sub-item array and its count go on unchecked; only the list and pItem are tested here.
int CListCtrl::InsertItem(const LVITEMW* pItem, const LPCWSTR* ppszSubItems, int nSubItems)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pItem ? pList->Insert(*pItem, ppszSubItems, nSubItems) : -1;
}

int CListCtrl::InsertItem(int nItem, LPCWSTR lpszItem, int nImage)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItem(const LVITEMW* pItem)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pItem && pList->Set(*pItem);
}

BOOL CListCtrl::GetItem(LVITEMW* pItem) const
{
    ListWidget* pList = List(m_pWnd);
    return pList && pItem && pList->Get(*pItem);
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pList->Delete(nItem);
}

BOOL CListCtrl::DeleteAllItems()
{
    ListWidget* pList = List(m_pWnd);
    if (!pList)
        return FALSE;
    pList->DeleteAll();
    return TRUE;
}

// The mask holds LVIF_TEXT alone, so the zeroed image, state and lParam fields are not offered as
// new values.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCWSTR lpszText)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPWSTR>(lpszText);
    return SetItem(&item);
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const
{
    if (!lpszText || nLen <= 0)
        return 0;
    lpszText[0] = 0;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    // The caller's own buffer serves as the item's text buffer, with cchTextMax as its size. Get
    // reports only success, so the length is measured afterwards.
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return GetItem(&item) ? lstrlenW(lpszText) : 0;
}

// A result of 0 is ambiguous: the read failed, or the row's value is 0.
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    ListWidget* pList = List(m_pWnd);
    return pList ? pList->State(nItem, nMask) : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pList->SetState(nItem, nState, nMask);
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    ListWidget* pList = List(m_pWnd);
    return pList ? pList->NextItem(nItem, nFlags) : -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    ListWidget* pList = List(m_pWnd);
    return pList ? pList->SelectedCount() : 0;
}

int CHeaderCtrl::GetItemCount() const
{
    ListWidget* pList = List(m_pWnd);
    return pList ? pList->ColumnCount() : 0;
}

// TRUE means the position is valid, from 0 to ColumnCount() - 1. The format is the only field
// filled, and only when HDI_FORMAT is asked for.
BOOL CHeaderCtrl::GetItem(int nPos, HDITEMW* pHeaderItem) const
{
    ListWidget* pList = List(m_pWnd);
    if (!pList || !pHeaderItem || nPos < 0 || nPos >= pList->ColumnCount())
        return FALSE;
    if (pHeaderItem->mask & HDI_FORMAT)
        pHeaderItem->fmt = pList->HeaderFormat(nPos);
    return TRUE;
}

// With a valid position and a mask without HDI_FORMAT, this changes nothing and still returns
// TRUE.
BOOL CHeaderCtrl::SetItem(int nPos, const HDITEMW* pHeaderItem)
{
    ListWidget* pList = List(m_pWnd);
    if (!pList || !pHeaderItem || nPos < 0 || nPos >= pList->ColumnCount())
        return FALSE;
    if (pHeaderItem->mask & HDI_FORMAT)
        pList->SetHeaderFormat(nPos, pHeaderItem->fmt);
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pList->Sort(pfnCompare, static_cast<LPARAM>(dwData));
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData, int nSortedItems, PFNLVSORTKEY pfnKey)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pList->Merge(pfnCompare, static_cast<LPARAM>(dwData), nSortedItems, pfnKey);
}

BOOL CListCtrl::EditLabel(int nItem)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pList->EditLabel(nItem);
}

BOOL CListCtrl::IsEditingLabel() const
{
    ListWidget* pList = List(m_pWnd);
    return pList && pList->IsEditing();
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    ListWidget* pList = List(m_pWnd);
    if (!pList) {
        // The flags are set even without a list, so a caller that tests them after the call does
        // not read an unset value.
        if (pFlags)
            *pFlags = LVHT_NOWHERE;
        return -1;
    }
    return pList->HitTest(QPoint(pt.x, pt.y), pFlags);
}

// bPartialOK has no effect: a partly visible row is handled alike for either value.
BOOL CListCtrl::EnsureVisible(int nItem, BOOL /*bPartialOK*/)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pList->EnsureVisible(nItem);
}

// The fallback 0 is also a valid row index, so it does not show that the list is missing.
int CListCtrl::GetTopIndex() const
{
    ListWidget* pList = List(m_pWnd);
    return pList ? pList->TopRow() : 0;
}

BOOL CListCtrl::GetItemRect(int nItem, RECT* lpRect, UINT nCode) const
{
    ListWidget* pList = List(m_pWnd);
    // The null test must come before lpRect is dereferenced to make the reference.
    return pList && lpRect && pList->ItemRect(nItem, *lpRect, nCode);
}

BOOL CListCtrl::Update(int nItem)
{
    ListWidget* pList = List(m_pWnd);
    return pList && pList->RepaintRow(nItem);
}

CImageList* CListCtrl::CreateDragImage(int nItem, LPPOINT lpPoint)
{
    ListWidget* pList = List(m_pWnd);
    if (!pList)
        return nullptr;
    QPoint corner;
    // DragPixmap runs first, as the argument, and receives corner by reference; corner is read
    // only afterwards.
    CImageList* pImages = ImageListData::NewList(pList->DragPixmap(nItem, corner));
    // On failure lpPoint keeps the caller's value.
    if (pImages && lpPoint)
        *lpPoint = POINT{corner.x(), corner.y()};
    return pImages;
}
