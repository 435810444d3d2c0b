// The tree's context menu: the commands that act on a folder, for the folder that the
// right button has just made the caret (or the caret, asked for from the keyboard). They
// go through the frame's routing as the menu's own do.
#include "res/resource.h"
#include "tree/BrowserView.h"

namespace {
constexpr int kFolderMenu = 0;  // popup 0 of IDR_CONTEXT_MENUS
}

void CBrowserView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    (void)pWnd;
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: below the caret's label, or at the pane's corner.
        CTreeCtrl& tree = GetTreeCtrl();
        HTREEITEM hItem = tree.GetNextItem(nullptr, TVGN_CARET);
        CRect rect;
        if (hItem && tree.GetItemRect(hItem, &rect, TRUE))
            point = CPoint(rect.left, rect.bottom);
        else
            point = CPoint(0, 0);
        ClientToScreen(&point);
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_CONTEXT_MENUS))
        return;
    if (CMenu* pPopup = menu.GetSubMenu(kFolderMenu))
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetParentFrame());
}
