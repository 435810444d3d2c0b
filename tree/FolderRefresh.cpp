// Keeping the tree in line with the file system: a mark-and-sweep over each item's
// children, depth first. Items that still exist are kept, so that expansion, selection and
// drop highlight survive; new folders are inserted in sorted place; the rest are swept.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/text.h"
#include "tree/BrowserView.h"
#include "tree/FolderReads.h"
#include "tree/TreeLoad.h"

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
        // The mark is the data's low bit; the others belong to the background load.
        const DWORD_PTR dwData = tree.GetItemData(hChild);
        switch (nMode) {
        case MARK_CLEAR:
            tree.SetItemData(hChild, dwData & ~ITEM_MARKED);
            break;
        case MARK_FIND:
            if (pszName && tree.GetItemText(hChild, szLabel, MAX_PATH) && lstrcmpW(szLabel, pszName) == 0) {
                tree.SetItemData(hChild, dwData | ITEM_MARKED);
                return hChild;
            }
            break;
        case MARK_SWEEP:
            if (!(dwData & ITEM_MARKED))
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
    // Where every folder read is watched, the folders changed since are all there is to
    // read for the whole tree: the same tree as the full walk's, at the cost of what changed.
    if (!GetTreeCtrl().GetParentItem(hItem) && m_pLoad && !m_pLoad->bUnwatched && RefreshChangedFolders(nullptr))
        return;
    WalkAgain(hItem);
}

void CBrowserView::WalkAgain(HTREEITEM hItem)
{
    if (m_pLoad) {
        // Whatever the background load read before this walk may be out of date now.
        ++m_pLoad->nGeneration;
        // A walk from the root watches every folder anew.
        if (!GetTreeCtrl().GetParentItem(hItem))
            m_pLoad->bUnwatched = FALSE;
    }
    // A remote mount's subtree is read again on the workers, as far as it was read.
    if (m_pLoad && IsRemoteItem(hItem)) {
        RequestRead(hItem, TRUE);
        IssueReads();
        return;
    }
    // Below a link the tree never walks by itself (no loops, nothing outside the root): a
    // refresh asked for such an item loads its own children only.
    RefreshItem(hItem, IsLinkedFolder(hItem) ? READ_LINKED : READ_DEEP);
}

void CBrowserView::RefreshItem(HTREEITEM hItem, ReadDepth nDepth)
{
    // A folder of a remote mount is never read on the UI thread, which a share that stops
    // answering would hold: a worker reads it, and what it holds below that was read.
    if (m_pLoad && IsRemoteItem(hItem)) {
        RequestRead(hItem, nDepth == READ_DEEP);
        IssueReads();
        return;
    }
    ReadItemNow(hItem, nDepth);
}

void CBrowserView::ReadItemNow(HTREEITEM hItem, ReadDepth nDepth)
{
    CTreeCtrl& tree = GetTreeCtrl();
    std::vector<CFolderEntry> entries;
    WCHAR szFolder[MAX_PATH];
    // A folder whose path cannot be named has, like one that cannot be searched, no
    // children after its refresh.
    if (GetItemPath(hItem, szFolder)) {
        HANDLE hWatch = m_pLoad ? m_pLoad->pReads->Watches() : nullptr;
        CFolderStamp stamp;
        BOOL bStamped = FALSE;
        if (!ReadFolderEntries(szFolder, tree.GetParentItem(hItem) == nullptr, hWatch, entries,
                               m_pLoad ? &stamp : nullptr, &bStamped, !IsRemoteItem(hItem)))
            m_pLoad->bUnwatched = TRUE;
        if (m_pLoad)
            RecordStamp(hItem, bStamped, stamp);
    }
    MergeChildren(hItem, entries, nDepth);
}

void CBrowserView::MergeChildren(HTREEITEM hItem, const std::vector<CFolderEntry>& entries, ReadDepth nDepth,
                                 const CFolderRead* pDeep)
{
    CTreeCtrl& tree = GetTreeCtrl();
    // Read now, whatever the background load had planned for it.
    if (const DWORD_PTR dwData = tree.GetItemData(hItem); dwData & (ITEM_UNREAD | ITEM_REREAD)) {
        tree.SetItemData(hItem, dwData & ~(ITEM_UNREAD | ITEM_REREAD));
        TVITEMW item{};
        item.mask = TVIF_CHILDREN;
        item.hItem = hItem;
        item.cChildren = 0;
        tree.SetItem(&item);
    }

    MarkChildren(hItem, nullptr, MARK_CLEAR);
    // The children there before, by label: finding each entry among them one by one would
    // cost a folder of many subfolders the square of their number.
    std::unordered_map<std::u16string, HTREEITEM> existing;
    WCHAR szLabel[MAX_PATH];
    for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild; hChild = tree.GetNextSiblingItem(hChild)) {
        if (tree.GetItemText(hChild, szLabel, MAX_PATH))
            existing.emplace(szLabel, hChild);
    }
    std::vector<HTREEITEM> walk;
    std::vector<HTREEITEM>* pItems = nullptr;
    if (pDeep && pDeep->pChildren) {
        pItems = &pDeep->pChildren->items;
        pItems->assign(entries.size(), nullptr);
    }
    for (std::size_t iEntry = 0; iEntry < entries.size(); ++iEntry) {
        const CFolderEntry& entry = entries[iEntry];
        // Read on by the deep read's worker: out already, its result on its way.
        const BOOL bReadOn = pItems && iEntry < pDeep->walked.size() && pDeep->walked[iEntry];
        // A link is shown as a folder but not walked; its children, and those of anything
        // below it, load when the user selects or expands the item, so it shows an expand
        // button until then.
        const BOOL bWalk = nDepth != READ_LINKED && !(entry.dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT);

        HTREEITEM hChild = nullptr;
        if (const auto found = existing.find(entry.strName); found != existing.end()) {
            hChild = found->second;
            tree.SetItemData(hChild, tree.GetItemData(hChild) | ITEM_MARKED);
        }
        const BOOL bNew = !hChild;
        if (bNew) {
            WCHAR szName[MAX_PATH];
            if (!CopyText(szName, entry.strName.c_str()))
                continue;
            // One the background load reads later is unread until then, and shows an expand
            // button as a link does.
            const BOOL bLater = bWalk && nDepth == READ_LEVEL && m_pLoad;
            TVINSERTSTRUCTW tvis{};
            tvis.hParent = hItem;
            tvis.hInsertAfter = TVI_SORT;
            tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
            tvis.item.pszText = szName;
            tvis.item.iImage = 1;
            tvis.item.iSelectedImage = 2;
            tvis.item.lParam = static_cast<LPARAM>(bLater ? ITEM_MARKED | ITEM_UNREAD : ITEM_MARKED);
            if (!bWalk || bLater) {
                tvis.item.mask |= TVIF_CHILDREN;
                tvis.item.cChildren = 1;
            }
            hChild = tree.InsertItem(&tvis);
            // A failed insertion skips the entry; the missing handle must never be taken
            // for none, which would mean the root item.
            if (!hChild)
                continue;
            if (bLater && bReadOn)
                NoteReadOut(hChild, FALSE, 0, TRUE);
            else if (bLater)
                m_pLoad->waiting.push_back(hChild);
            else if (bWalk && nDepth == READ_LEVEL)
                walk.push_back(hChild);  // nothing to plan the load with: read it now, whole
        }
        if (bWalk && (nDepth == READ_DEEP || (nDepth == READ_CHANGED && bNew)))
            walk.push_back(hChild);
        if (bReadOn && !bNew && IsItemUnread(hChild) && !m_pLoad->out.count(hChild))
            NoteReadOut(hChild, FALSE, 0, TRUE);
        if (bReadOn && (bNew || IsItemUnread(hChild)))
            (*pItems)[iEntry] = hChild;
    }
    MarkChildren(hItem, nullptr, MARK_SWEEP);

    // Depth first, after this level's own reading is done, so that no search stays open
    // while the levels below are read.
    for (HTREEITEM hChild : walk)
        RefreshItem(hChild, READ_DEEP);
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
