// Following the file system: every folder the tree reads is watched, so that a refresh
// reads again only the folders that changed, and changes made by other programs reach both
// panes by themselves, a moment after they happen.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "list/FolderView.h"
#include "platform/afx/posted_message.h"
#include "platform/win32/filetime.h"
#include "platform/win32/folder_watch.h"
#include "tree/BrowserView.h"
#include "tree/FolderReads.h"
#include "tree/TreeLoad.h"

namespace {

// The pause between a change and the panes following it: changes that come in a burst
// (an unpacked archive, a build) are taken in one go. A pane that takes long to follow
// (a folder of very many files, written to all the time) waits longer, so that following
// never takes more than a third of the UI thread's time.
constexpr DWORD kFollowDelayMs = 100;
constexpr DWORD kLongestFollowDelayMs = 2000;

using Changes = std::vector<std::pair<std::u16string, DWORD>>;

void CollectChange(LPCWSTR pszFolder, DWORD dwFlags, void* pv)
{
    static_cast<Changes*>(pv)->emplace_back(pszFolder, dwFlags);
}

}  // namespace

BOOL CBrowserView::RefreshChangedFolders(std::vector<std::u16string>* pChanged, BOOL bOnWorkers)
{
    if (!m_pLoad || !m_pLoad->pReads->Watches())
        return FALSE;
    Changes changes;
    if (!ReadFolderChanges(m_pLoad->pReads->Watches(), &CollectChange, &changes))
        return FALSE;  // changes were lost
    for (const auto& [strPath, dwFlags] : changes) {
        if (pChanged)
            pChanged->push_back(strPath);
        // Only names matter to the tree: a file written changes no label.
        if (!(dwFlags & FOLDER_CHANGE_NAMES))
            continue;
        HTREEITEM hItem = FindFolderItem(strPath.c_str());
        if (!hItem)
            continue;
        if (IsItemUnread(hItem)) {
            // Its reading may be out already, made before this change: the readings of
            // now are read again when they come back.
            ++m_pLoad->nGeneration;
            continue;
        }
        // A remote mount's folder goes to a worker; whether it lies in a link is not asked
        // of the mount here.
        if (IsRemoteItem(hItem))
            RequestRead(hItem, FALSE);
        else
            RereadChangedItem(hItem, bOnWorkers);
    }
    IssueReads();
    return TRUE;
}

LRESULT CBrowserView::OnRewatch(WPARAM, LPARAM lParam)
{
    HTREEITEM hItem = reinterpret_cast<HTREEITEM>(lParam);
    // Gone meanwhile: nothing to watch.
    WCHAR szLabel[MAX_PATH];
    if (m_pLoad && m_pLoad->pReads->Watches() && GetTreeCtrl().GetItemText(hItem, szLabel, MAX_PATH))
        WatchSubtree(hItem);
    return 0;
}

void CBrowserView::WatchSubtree(HTREEITEM hItem)
{
    CTreeCtrl& tree = GetTreeCtrl();
    // A folder the load has not read yet is watched when it is read.
    if (IsItemUnread(hItem))
        return;
    WCHAR szPath[MAX_PATH];
    if (GetItemPath(hItem, szPath) && !WatchFolder(m_pLoad->pReads->Watches(), szPath))
        m_pLoad->bUnwatched = TRUE;
    for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild; hChild = tree.GetNextSiblingItem(hChild))
        WatchSubtree(hChild);
}

LRESULT CBrowserView::OnFoldersChanged(WPARAM, LPARAM)
{
    if (m_pLoad)
        SetTimer(GetSafeHwnd(), TIMER_FOLLOW, m_pLoad->dwFollowDelay);
    return 0;
}

void CBrowserView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_POLL)
        OnPollTimer();
    else if (nIDEvent == TIMER_ANSWER)
        LookForUnanswered();
    if (nIDEvent != TIMER_FOLLOW)
        return;
    // The timer keeps coming until nothing holds the changes back.
    if (HoldsChanges())
        return;
    KillTimer(GetSafeHwnd(), TIMER_FOLLOW);
    const DWORD dwStart = GetTickCount();
    FollowChanges();
    if (m_pLoad)
        m_pLoad->dwFollowDelay = std::clamp<DWORD>(2 * (GetTickCount() - dwStart), kFollowDelayMs,
                                                   kLongestFollowDelayMs);
}

BOOL CBrowserView::HoldsChanges() const
{
    return GetTreeCtrl().IsEditingLabel() || (m_pFolderView && m_pFolderView->GetListCtrl().IsEditingLabel()) ||
           AfxIsModalActive();
}

void CBrowserView::FollowChanges()
{
    std::vector<std::u16string> changed;
    BOOL bListChanged = FALSE;
    // Even where some folders are not watched, the ones that are and changed are read
    // again; the full walk is left for the person's own refresh, except where changes were
    // lost: then only the walk can tell.
    if (RefreshChangedFolders(&changed)) {
        const LPCWSTR pszListed = m_pFolderView && m_pFolderView->m_szFolder[0] ? m_pFolderView->m_szFolder : u"\\";
        for (const std::u16string& strPath : changed)
            bListChanged = bListChanged || strPath == pszListed;
    } else if (m_pLoad && m_pLoad->pReads->Watches()) {
        WalkAgain(GetTreeCtrl().GetRootItem());
        bListChanged = TRUE;
    }
    if (bListChanged && m_pFolderView)
        m_pFolderView->RefillList();
}
