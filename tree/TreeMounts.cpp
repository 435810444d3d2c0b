// Folders on remote mounts (network shares, FUSE): the tree reads what is shown and no more,
// never on the UI thread, a few requests to a mount at a time; it polls the folders shown,
// since no watch tells of a change made on the server; and a folder whose read does not
// come back in time shows dimmed until it does. F5 checks every folder the tree holds,
// whatever the watches say.
#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "list/FolderView.h"
#include "platform/afx/posted_message.h"
#include "platform/win32/filetime.h"
#include "platform/win32/mounts.h"
#include "tree/BrowserView.h"
#include "tree/FolderReads.h"
#include "tree/TreeLoad.h"

namespace {

// How often the tree looks for reads that have not come back.
constexpr UINT kAnswerCheckMs = 500;
// The folders of one batch of an F5's checks: enough that a worker has a while to work on it,
// few enough that all workers share a large tree.
constexpr std::size_t kChecksPerBatch = 2048;

}  // namespace

BOOL CBrowserView::IsRemoteItem(HTREEITEM hItem, ULONGLONG* pnMount)
{
    WCHAR szPath[MAX_PATH];
    DWORD dwKind = FILE_SYSTEM_LOCAL;
    ULONGLONG nMount = 0;
    if (!GetItemPath(hItem, szPath) || !GetFolderFileSystem(szPath, &dwKind, &nMount))
        return FALSE;
    if (pnMount)
        *pnMount = nMount;
    return dwKind != FILE_SYSTEM_LOCAL;
}

BOOL CBrowserView::IsShownParent(HTREEITEM hParent)
{
    CTreeCtrl& tree = GetTreeCtrl();
    // The root item stands alone; its children show from the start.
    if (!hParent || !tree.GetParentItem(hParent))
        return TRUE;
    return (tree.GetItemState(hParent, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

BOOL CBrowserView::IsItemNotResponding(HTREEITEM hItem)
{
    return hItem && (GetTreeCtrl().GetItemState(hItem, TVIS_CUT) & TVIS_CUT) != 0;
}

void CBrowserView::RequestRead(HTREEITEM hItem, BOOL bSubtree)
{
    CTreeCtrl& tree = GetTreeCtrl();
    const DWORD_PTR dwData = tree.GetItemData(hItem);
    // The children first, so that the folder itself is on top and read before them.
    if (bSubtree && !(dwData & ITEM_UNREAD)) {
        for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild; hChild = tree.GetNextSiblingItem(hChild)) {
            if (!(tree.GetItemData(hChild) & ITEM_UNREAD))
                RequestRead(hChild, TRUE);
        }
    }
    tree.SetItemData(hItem, dwData | ITEM_REREAD);
    if (const auto found = m_pLoad->out.find(hItem); found != m_pLoad->out.end())
        found->second.bAgain = TRUE;
    else
        m_pLoad->waiting.push_back(hItem);
}

void CBrowserView::NoteReadOut(HTREEITEM hItem, BOOL bRemote, ULONGLONG nMount, BOOL bDeep)
{
    m_pLoad->out[hItem] = CReadOut{GetTickCount(), nMount, bRemote, FALSE, bDeep};
    if (bDeep)
        ++m_pLoad->nDeepOut;
    if (bRemote) {
        ++m_pLoad->outPerMount[nMount];
        // The first folder of a remote mount starts the polls.
        if (!m_pLoad->bPolling) {
            m_pLoad->bPolling = TRUE;
            m_pLoad->dwPollNowMs = m_pLoad->dwPollMs;
            SetTimer(GetSafeHwnd(), TIMER_POLL, m_pLoad->dwPollMs);
        }
    }
    if (!m_pLoad->bAnswerTimer) {
        m_pLoad->bAnswerTimer = TRUE;
        SetTimer(GetSafeHwnd(), TIMER_ANSWER, kAnswerCheckMs);
    }
}

void CBrowserView::RecordStamp(HTREEITEM hItem, BOOL bStamped, const CFolderStamp& stamp)
{
    if (bStamped)
        m_pLoad->stamps[hItem] = stamp;
    else
        m_pLoad->stamps.erase(hItem);
}

BOOL CBrowserView::StampMoved(HTREEITEM hItem, BOOL bStamped, const CFolderStamp& now)
{
    const auto found = m_pLoad->stamps.find(hItem);
    return !bStamped || found == m_pLoad->stamps.end() || FolderStampMoved(found->second, now);
}

void CBrowserView::TakePoll(const CFolderRead& read, BOOL bAgain)
{
    if (!StampMoved(read.hItem, read.bStamped, read.stamp)) {
        if (bAgain)
            RequestRead(read.hItem, FALSE);
        IssueReads();
        return;
    }
    m_pLoad->bPollFoundChange = TRUE;
    RequestRead(read.hItem, FALSE);
    IssueReads();
    // The list shows the folder's files too, which the tree's reading leaves out.
    if (m_pFolderView && read.strPath == (m_pFolderView->m_szFolder[0] ? m_pFolderView->m_szFolder : u"\\"))
        m_pFolderView->RefillList();
}

void CBrowserView::PollShownFolders()
{
    CTreeCtrl& tree = GetTreeCtrl();
    const HTREEITEM hCaret = tree.GetNextItem(nullptr, TVGN_CARET);
    // The folders whose contents show: the root, the expanded ones, the selected one.
    std::vector<HTREEITEM> shown;
    std::vector<HTREEITEM> stack;
    if (HTREEITEM hRoot = tree.GetRootItem())
        stack.push_back(hRoot);
    while (!stack.empty()) {
        HTREEITEM hItem = stack.back();
        stack.pop_back();
        const BOOL bOpen = !tree.GetParentItem(hItem) || (tree.GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED);
        if ((bOpen || hItem == hCaret) && !(tree.GetItemData(hItem) & ITEM_UNREAD))
            shown.push_back(hItem);
        if (bOpen) {
            for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild; hChild = tree.GetNextSiblingItem(hChild))
                stack.push_back(hChild);
        }
    }
    WCHAR szPath[MAX_PATH];
    for (HTREEITEM hItem : shown) {
        ULONGLONG nMount = 0;
        // The watches of a local disk tell its changes; a read out tells them already.
        if (m_pLoad->out.count(hItem) || !IsRemoteItem(hItem, &nMount) || !GetItemPath(hItem, szPath))
            continue;
        if (m_pLoad->outPerMount[nMount] >= m_pLoad->nPerMount)
            continue;  // its turn comes at the next poll
        auto pRead = std::unique_ptr<CFolderRead>(new (std::nothrow) CFolderRead);
        if (!pRead)
            return;
        pRead->hItem = hItem;
        pRead->strPath = szPath;
        pRead->nGeneration = m_pLoad->nGeneration;
        pRead->bStampOnly = TRUE;
        pRead->bLong = TRUE;
        if (!CFolderReads::Queue(m_pLoad->pReads, pRead))
            return;
        NoteReadOut(hItem, TRUE, nMount);
    }
}

void CBrowserView::OnPollTimer()
{
    if (!m_pLoad)
        return;
    // Backing off while nothing changes; back to the start once something did.
    m_pLoad->dwPollNowMs = m_pLoad->bPollFoundChange ? m_pLoad->dwPollMs
                                                     : std::min(2 * m_pLoad->dwPollNowMs, m_pLoad->dwLongestPollMs);
    m_pLoad->bPollFoundChange = FALSE;
    if (!HoldsChanges())
        PollShownFolders();
    // Seldom while the person works in another program.
    const DWORD dwNext = GetActiveWindow() ? m_pLoad->dwPollNowMs : 8 * m_pLoad->dwPollNowMs;
    SetTimer(GetSafeHwnd(), TIMER_POLL, dwNext);
}

void CBrowserView::LookForUnanswered()
{
    if (!m_pLoad)
        return;
    CTreeCtrl& tree = GetTreeCtrl();
    const DWORD dwNow = GetTickCount();
    // A remote read has a thread at once and waits for its mount alone; a local one may wait
    // its turn behind the hundreds of the load, which is no silence of the disk.
    for (const auto& [hItem, readOut] : m_pLoad->out) {
        if (readOut.bRemote && dwNow - readOut.dwSince >= m_pLoad->dwAnswerMs &&
            m_pLoad->notResponding.insert(hItem).second)
            tree.SetItemState(hItem, TVIS_CUT, TVIS_CUT);
    }
    if (m_pLoad->out.empty()) {
        KillTimer(GetSafeHwnd(), TIMER_ANSWER);
        m_pLoad->bAnswerTimer = FALSE;
    }
}

void CBrowserView::CheckAllFolders()
{
    if (!m_pLoad) {
        RefreshFolder(nullptr);
        return;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    // What the watches tell is in the tree at once, as after a command's refresh; the checks
    // that trust no watch follow on the workers.
    if (!m_pLoad->bUnwatched)
        RefreshChangedFolders(nullptr, TRUE);
    // A read out now may have been made before the change that F5 is for.
    ++m_pLoad->nGeneration;
    // Depth first with the paths built on the way down: a path from the labels up to the
    // root for each of a hundred thousand folders would hold the window by itself.
    std::vector<std::pair<HTREEITEM, std::u16string>> stack;
    if (HTREEITEM hRoot = tree.GetRootItem())
        stack.emplace_back(hRoot, u"\\");
    // Where nothing else is mounted below the root, every folder has the root's kind.
    DWORD dwRootKind = FILE_SYSTEM_LOCAL;
    ULONGLONG nRootMount = 0;
    GetFolderFileSystem(u"\\", &dwRootKind, &nRootMount);
    const BOOL bMixed = FolderHoldsMountPoints(u"\\");
    // Where some folder could not be watched, the watches' news above was not the whole
    // truth: the tree is in line when F5 returns, as the full walk left it before.
    const BOOL bHere = m_pLoad->bUnwatched;
    std::vector<std::unique_ptr<CFolderRead>> batches;
    std::vector<HTREEITEM> readHere;
    // The times of the items there still, so that those of items gone go with this walk.
    std::unordered_map<HTREEITEM, CFolderStamp> kept;
    kept.reserve(m_pLoad->stamps.size());
    WCHAR szLabel[MAX_PATH];
    while (!stack.empty()) {
        auto [hItem, strPath] = std::move(stack.back());
        stack.pop_back();
        // One not read yet has its reading still to come, which sees the disk as it is.
        if (tree.GetItemData(hItem) & ITEM_UNREAD)
            continue;
        for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild; hChild = tree.GetNextSiblingItem(hChild)) {
            if (tree.GetItemText(hChild, szLabel, MAX_PATH))
                stack.emplace_back(hChild, (strPath.size() > 1 ? strPath : u"") + u"\\" + szLabel);
        }
        const auto found = m_pLoad->stamps.find(hItem);
        if (found != m_pLoad->stamps.end())
            kept.insert(*found);
        // A remote mount's times come through caches that may hold them back: every folder
        // is read again, on the workers.
        DWORD dwKind = dwRootKind;
        ULONGLONG nMount = nRootMount;
        if (bMixed)
            GetFolderFileSystem(strPath.c_str(), &dwKind, &nMount);
        if (dwKind != FILE_SYSTEM_LOCAL) {
            RequestRead(hItem, FALSE);
            continue;
        }
        // On a local disk a folder's time moves with every entry made, removed or renamed
        // in it: one status call tells whether it must be read again.
        if (batches.empty() || batches.back()->checks.size() >= kChecksPerBatch) {
            batches.emplace_back(new (std::nothrow) CFolderRead);
            if (!batches.back()) {
                batches.pop_back();
                readHere.push_back(hItem);
                continue;
            }
        }
        CFolderCheck check;
        check.hItem = hItem;
        if (found != m_pLoad->stamps.end()) {
            check.bRecorded = TRUE;
            check.recorded = found->second;
        }
        check.strPath = std::move(strPath);
        batches.back()->checks.push_back(std::move(check));
    }
    m_pLoad->stamps.swap(kept);
    for (std::unique_ptr<CFolderRead>& pBatch : batches) {
        if (!bHere && CFolderReads::Queue(m_pLoad->pReads, pBatch)) {
            ++m_pLoad->nChecksOut;
            continue;
        }
        // Here, or with no worker to be had.
        CheckFolders(pBatch->checks);
        TakeChecks(*pBatch, FALSE);
    }
    WCHAR szLabelHere[MAX_PATH];
    for (HTREEITEM hItem : readHere) {
        if (tree.GetItemText(hItem, szLabelHere, MAX_PATH))
            RefreshItem(hItem, IsLinkedFolder(hItem) ? READ_LINKED : READ_CHANGED);
    }
    IssueReads();
}

void CBrowserView::TakeChecks(const CFolderRead& read, BOOL bOnWorkers)
{
    CTreeCtrl& tree = GetTreeCtrl();
    WCHAR szLabel[MAX_PATH];
    for (const CFolderCheck& check : read.checks) {
        // Swept meanwhile with its parent's reading: nothing to read.
        if (!check.bMoved || !tree.GetItemText(check.hItem, szLabel, MAX_PATH))
            continue;
        RereadChangedItem(check.hItem, bOnWorkers);
    }
    IssueReads();
}

void CBrowserView::RereadChangedItem(HTREEITEM hItem, BOOL bOnWorkers)
{
    const BOOL bLinked = IsLinkedFolder(hItem);
    // A folder of a million entries would hold the window for the whole listing.
    if (m_pLoad && bOnWorkers && !bLinked)
        RequestRead(hItem, FALSE);
    else
        RefreshItem(hItem, bLinked ? READ_LINKED : READ_CHANGED);
}
