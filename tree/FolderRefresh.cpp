// Keeping the tree in line with the file system: a mark-and-sweep over each item's
// children, depth first. Items that still exist are kept, so that expansion, selection and
// drop highlight survive; new folders are inserted in sorted place; the rest are swept.
#include "fileops/FileFinder.h"
#include "platform/win32/text.h"
#include "tree/BrowserView.h"

namespace {

enum { MARK_CLEAR = 0, MARK_FIND = 1, MARK_SWEEP = 2 };

}  // namespace

HTREEITEM CBrowserView::MarkChildren(HTREEITEM hParent, LPCWSTR pszName, int nMode)
{
    CTreeCtrl& tree = GetTreeCtrl();
    WCHAR szLabel[MAX_PATH];
    HTREEITEM hChild = tree.GetChildItem(hParent);
    while (hChild) {
        // Taken first: a swept child is gone afterwards.
        HTREEITEM hNext = tree.GetNextSiblingItem(hChild);
        switch (nMode) {
        case MARK_CLEAR:
            tree.SetItemData(hChild, 0);
            break;
        case MARK_FIND:
            if (pszName && tree.GetItemText(hChild, szLabel, MAX_PATH) && lstrcmpW(szLabel, pszName) == 0) {
                tree.SetItemData(hChild, 1);
                return hChild;
            }
            break;
        case MARK_SWEEP:
            if (tree.GetItemData(hChild) == 0)
                tree.DeleteItem(hChild);
            break;
        default:
            break;
        }
        hChild = hNext;
    }
    return nullptr;
}

void CBrowserView::RefreshFolder(HTREEITEM hItem)
{
    if (!hItem)
        hItem = GetTreeCtrl().GetRootItem();
    if (!hItem)
        return;
    // Below a link the tree never walks by itself (no loops, nothing outside the root): a
    // refresh asked for such an item loads its own children only.
    RefreshItem(hItem, !IsLinkedFolder(hItem));
}

void CBrowserView::RefreshItem(HTREEITEM hItem, BOOL bDescend)
{
    CTreeCtrl& tree = GetTreeCtrl();
    const BOOL bRoot = tree.GetParentItem(hItem) == nullptr;

    MarkChildren(hItem, nullptr, MARK_CLEAR);

    WCHAR szFolder[MAX_PATH];
    // A folder whose path cannot be named has, like one that cannot be searched, no
    // children after its refresh.
    if (GetItemPath(hItem, szFolder)) {
        CFileFinder finder;
        WIN32_FIND_DATAW* pFindData = nullptr;
        WCHAR szChild[MAX_PATH];
        // One search stays open per level of depth while the children are refreshed. It
        // yields folders only: the files, which the tree never shows, cost nothing.
        for (BOOL bFound = finder.FindFirst(&pFindData, szFolder, nullptr, TRUE); bFound; bFound = finder.FindNext(&pFindData)) {
            const DWORD dwAttributes = pFindData->dwFileAttributes;
            if (!(dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            if (bRoot && lstrcmpW(pFindData->cFileName, u"Recycled") == 0)
                continue;
            // No room for the folder's path: it is left out, never walked with a cut path.
            if (!finder.BuildPath(szChild, szFolder, pFindData->cFileName))
                continue;

            // A link is shown as a folder but not walked; its children, and those of
            // anything below it, load when the user selects or expands the item, so it
            // shows an expand button until then.
            const BOOL bWalk = bDescend && !(dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT);

            HTREEITEM hChild = MarkChildren(hItem, pFindData->cFileName, MARK_FIND);
            if (!hChild) {
                TVINSERTSTRUCTW tvis{};
                tvis.hParent = hItem;
                tvis.hInsertAfter = TVI_SORT;
                tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
                tvis.item.pszText = pFindData->cFileName;
                tvis.item.iImage = 1;
                tvis.item.iSelectedImage = 2;
                if (!bWalk) {
                    tvis.item.mask |= TVIF_CHILDREN;
                    tvis.item.cChildren = 1;
                }
                hChild = tree.InsertItem(&tvis);
                // A failed insertion skips the entry; the missing handle must never be
                // taken for none, which would mean the root item.
                if (!hChild)
                    continue;
                tree.SetItemData(hChild, 1);
            }
            if (bWalk)
                RefreshItem(hChild, TRUE);
        }
        delete pFindData;
    }

    MarkChildren(hItem, nullptr, MARK_SWEEP);
}

BOOL CBrowserView::IsLinkedFolder(HTREEITEM hItem)
{
    if (!hItem || !GetTreeCtrl().GetParentItem(hItem))
        return FALSE;  // the root is the device's own folder
    WCHAR szPath[MAX_PATH];
    if (!GetItemPath(hItem, szPath))
        return TRUE;  // too deep to name: certainly not walked further
    // "\A\B\C": is \A, \A\B or \A\B\C a link?
    const int cch = lstrlenW(szPath);
    for (int i = 1; i <= cch; ++i) {
        if (szPath[i] != u'\\' && szPath[i] != 0)
            continue;
        const WCHAR chSaved = szPath[i];
        szPath[i] = 0;
        const DWORD dwAttributes = GetFileAttributesW(szPath);
        szPath[i] = chSaved;
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return TRUE;
    }
    return FALSE;
}
