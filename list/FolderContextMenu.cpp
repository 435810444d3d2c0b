// The list's context menu: for the selected rows when the right button was pressed on a
// row (which selects it, unless it was selected already), or for the folder itself beside
// the rows. From the keyboard, the rows' menu while a row is selected. The commands go
// through the frame's routing as the menu's own do.
#include "list/FolderView.h"
#include "res/resource.h"

namespace {
// Popups of IDR_CONTEXT_MENUS.
constexpr int kEntryMenu = 1;
constexpr int kContentsMenu = 2;
}  // namespace

void CFolderView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    (void)pWnd;
    CListCtrl& list = GetListCtrl();
    const BOOL bRows = list.GetSelectedCount() > 0;
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: below the focused row's label if it is selected, below the
        // first selected one otherwise, or at the pane's corner.
        int nItem = list.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED);
        if (nItem < 0)
            nItem = list.GetNextItem(-1, LVNI_SELECTED);
        CRect rect;
        if (nItem >= 0 && list.EnsureVisible(nItem, FALSE) && list.GetItemRect(nItem, &rect, LVIR_LABEL))
            point = CPoint(rect.left, rect.bottom);
        else
            point = CPoint(0, 0);
        ClientToScreen(&point);
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_CONTEXT_MENUS))
        return;
    if (CMenu* pPopup = menu.GetSubMenu(bRows ? kEntryMenu : kContentsMenu))
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetParentFrame());
}
