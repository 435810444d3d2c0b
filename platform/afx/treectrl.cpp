// CTreeCtrl: the wrappers of the tree control's messages, over the view's tree widget.
#include "platform/afx/treectrl.h"

#include "platform/afx/imagelist_data.h"
#include "platform/afx/tree_widget.h"

namespace {

// Turns tree control calls into calls on the TreeWidget behind m_pWnd. The widget is looked up
// afresh on each call and nothing is cached here, so a missing widget gives FALSE, 0 or null
// instead of a stale pointer. Text, data and state accessors fill a TVITEMW whose mask names the
// one field they mean and go through GetItem or SetItem; the others reach the widget directly, and
// where they need an item they first pass the handle through its Item lookup.
TreeWidget* Tree(CWnd* pWnd)
{
    return TreeWidget::Of(pWnd);
}

}  // namespace

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCTW* pInsert)
{
    TreeWidget* pTree = Tree(m_pWnd);
    return pTree && pInsert ? pTree->Insert(*pInsert) : nullptr;
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    // Only the text is flagged as valid; the zeroed image and lParam fields are not offered as
    // values.
    insert.item.mask = TVIF_TEXT;
    // The cast is needed because the one structure serves both reading and writing, so its text
    // pointer is not const.
    insert.item.pszText = const_cast<LPWSTR>(lpszItem);
    return InsertItem(&insert);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    TreeWidget* pTree = Tree(m_pWnd);
    if (!pTree)
        return FALSE;
    // TVI_ROOT is a code and not an item, so the lookup below would find nothing for it; it has to
    // be caught first. Clearing reports TRUE even when the tree was already empty.
    if (hItem == TVI_ROOT) {
        pTree->DeleteAll();
        return TRUE;
    }
    return pTree->Delete(pTree->Item(hItem));
}

BOOL CTreeCtrl::DeleteAllItems()
{
    return DeleteItem(TVI_ROOT);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    TreeWidget* pTree = Tree(m_pWnd);
    return pTree ? pTree->Next(hItem, nCode) : nullptr;
}

BOOL CTreeCtrl::GetItem(TVITEMW* pItem) const
{
    TreeWidget* pTree = Tree(m_pWnd);
    return pTree && pItem && pTree->GetItem(*pItem);
}

BOOL CTreeCtrl::SetItem(const TVITEMW* pItem)
{
    TreeWidget* pTree = Tree(m_pWnd);
    return pTree && pItem && pTree->SetItem(*pItem);
}

// The caller's buffer travels in the item structure, with its capacity in characters, not bytes.
// The result says whether the call succeeded, not how long the text is.
BOOL CTreeCtrl::GetItemText(HTREEITEM hItem, LPWSTR lpszText, int cchTextMax) const
{
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = lpszText;
    item.cchTextMax = cchTextMax;
    return GetItem(&item);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCWSTR lpszText)
{
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPWSTR>(lpszText);
    return SetItem(&item);
}

// A result of 0 is ambiguous: the item may hold 0, or the handle may name no item. Use GetItem to
// tell them apart.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    TVITEMW item{};
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.stateMask = nStateMask;
    // Masked again so that bits the caller did not ask for cannot leak out: a state of 0x22 with a
    // mask of 0x20 gives 0x20. A failed read also gives 0.
    return GetItem(&item) ? (item.state & nStateMask) : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    TVITEMW item{};
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.state = nState;
    item.stateMask = nStateMask;
    return SetItem(&item);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    // Null and TVI_ROOT answer FALSE whatever the lookup returned, so top-level items do not count
    // as children here.
    return GetNextItem(hItem, TVGN_CHILD) != nullptr && hItem && hItem != TVI_ROOT;
}

UINT CTreeCtrl::GetCount() const
{
    TreeWidget* pTree = Tree(m_pWnd);
    return pTree ? pTree->Count() : 0;
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    TreeWidget* pTree = Tree(m_pWnd);
    if (!pTree)
        return FALSE;
    const TreeModel::Slot slot = pTree->Item(hItem);
    // A stale handle is refused, but a null one passes: for the caret and the drop highlight it
    // reaches the widget as no item. Scrolling to the top needs a real item and fails without one.
    if (hItem && slot == TreeModel::kNone)
        return FALSE;
    switch (nCode) {
    case TVGN_CARET:
        return pTree->SelectCaret(slot);
    case TVGN_DROPHILITE:
        return pTree->SelectDropHilite(slot);
    case TVGN_FIRSTVISIBLE:
        if (slot != TreeModel::kNone)
            pTree->ScrollTo(slot, QAbstractItemView::PositionAtTop);
        return slot != TreeModel::kNone;
    default:
        return FALSE;
    }
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    TreeWidget* pTree = Tree(m_pWnd);
    return pTree && pTree->Expand(pTree->Item(hItem), nCode);
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    TreeWidget* pTree = Tree(m_pWnd);
    const TreeModel::Slot slot = pTree ? pTree->Item(hItem) : TreeModel::kNone;
    if (slot == TreeModel::kNone)
        return FALSE;
    pTree->Reveal(slot);
    return TRUE;
}

BOOL CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    TreeWidget* pTree = Tree(m_pWnd);
    return pTree && pTree->EditLabel(pTree->Item(hItem));
}

BOOL CTreeCtrl::IsEditingLabel() const
{
    TreeWidget* pTree = Tree(m_pWnd);
    return pTree && pTree->IsEditing();
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TreeWidget* pTree = Tree(m_pWnd);
    if (!pTree) {
        // The flags are filled in even without a widget, so a caller that tests them does not read
        // an unset value.
        if (pFlags)
            *pFlags = TVHT_NOWHERE;
        return nullptr;
    }
    return pTree->HitTest(QPoint(pt.x, pt.y), pFlags);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, RECT* lpRect, BOOL bTextOnly) const
{
    TreeWidget* pTree = Tree(m_pWnd);
    return pTree && lpRect && pTree->ItemRect(pTree->Item(hItem), *lpRect, bTextOnly != FALSE);
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    TreeWidget* pTree = Tree(m_pWnd);
    const TreeModel::Slot slot = pTree ? pTree->Item(hItem) : TreeModel::kNone;
    return slot != TreeModel::kNone ? ImageListData::NewList(pTree->DragPixmap(slot)) : nullptr;
}

BOOL CTreeCtrl::SetIndent(UINT nIndent)
{
    TreeWidget* pTree = Tree(m_pWnd);
    if (!pTree)
        return FALSE;
    pTree->SetIndent(nIndent);
    return TRUE;
}

UINT CTreeCtrl::GetIndent() const
{
    TreeWidget* pTree = Tree(m_pWnd);
    return pTree ? static_cast<UINT>(pTree->indentation()) : 0;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    TreeWidget* pTree = Tree(m_pWnd);
    // Other list types, such as state images, are refused and leave the current images alone.
    if (!pTree || nImageListType != TVSIL_NORMAL)
        return nullptr;
    return pTree->SetImages(pImageList);
}
