// Items to paths: the path of an item is "\" and the labels of its ancestors below the
// root item and its own, joined by "\".
#include "platform/win32/text.h"
#include "tree/BrowserView.h"

BOOL CBrowserView::GetItemPath(HTREEITEM hItem, LPWSTR pszPath)
{
    const CTreeCtrl& tree = GetTreeCtrl();
    pszPath[0] = 0;
    WCHAR szLabel[MAX_PATH];
    WCHAR szJoined[MAX_PATH];
    // The root item is the only one without a parent, and its label never enters a path.
    for (HTREEITEM hCurrent = hItem; hCurrent && tree.GetParentItem(hCurrent); hCurrent = tree.GetParentItem(hCurrent)) {
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = hCurrent;
        item.pszText = szLabel;
        item.cchTextMax = MAX_PATH;
        if (!tree.GetItem(&item))
            break;
        // A path that does not fit is refused whole: a cut one would name another folder.
        if (!CopyText(szJoined, u"\\") || !AppendText(szJoined, szLabel) || !AppendText(szJoined, pszPath)) {
            pszPath[0] = 0;
            return FALSE;
        }
        CopyText(pszPath, MAX_PATH, szJoined);
    }
    if (pszPath[0] == 0)
        CopyText(pszPath, MAX_PATH, u"\\");
    return TRUE;
}

BOOL CBrowserView::GetSelectedPath(LPWSTR pszPath)
{
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetNextItem(nullptr, TVGN_CARET);
    if (!hItem)
        hItem = tree.GetRootItem();
    return GetItemPath(hItem, pszPath);
}

BOOL CBrowserView::SelectChildFolder(LPCWSTR pszName)
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetNextItem(nullptr, TVGN_CARET);
    if (!hItem)
        hItem = tree.GetRootItem();
    if (!hItem || !pszName)
        return FALSE;
    WCHAR szLabel[MAX_PATH];
    for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild; hChild = tree.GetNextSiblingItem(hChild)) {
        if (tree.GetItemText(hChild, szLabel, MAX_PATH) && lstrcmpW(szLabel, pszName) == 0)
            return tree.Select(hChild, TVGN_CARET);
    }
    return FALSE;
}
