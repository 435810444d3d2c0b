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
    for (HTREEITEM hCurrent = hItem; hCurrent && tree.GetParentItem(hCurrent);
         hCurrent = tree.GetParentItem(hCurrent)) {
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

HTREEITEM CBrowserView::FindFolderItem(LPCWSTR pszPath)
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hItem = tree.GetRootItem();
    if (!pszPath || pszPath[0] != u'\\')
        return nullptr;
    WCHAR szName[MAX_PATH];
    WCHAR szLabel[MAX_PATH];
    // One component after the other, each among the children of the one before.
    for (LPCWSTR p = pszPath + 1; hItem && *p;) {
        int cch = 0;
        while (p[cch] && p[cch] != u'\\')
            ++cch;
        if (cch == 0 || cch >= MAX_PATH)
            return nullptr;
        for (int i = 0; i < cch; ++i)
            szName[i] = p[i];
        szName[cch] = 0;
        HTREEITEM hChild = tree.GetChildItem(hItem);
        while (hChild && !(tree.GetItemText(hChild, szLabel, MAX_PATH) && lstrcmpW(szLabel, szName) == 0))
            hChild = tree.GetNextSiblingItem(hChild);
        hItem = hChild;
        p += cch;
        if (*p == u'\\')
            ++p;
    }
    return hItem;
}
