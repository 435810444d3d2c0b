// Loading the hierarchy beside the UI: the window shows with the root item alone, and every
// folder, the root first, is read on the platform's workers, one folder per read, and merged
// into the tree on the UI thread in slices short enough that the person's input never waits.
#include "tree/TreeLoad.h"

#include <algorithm>
#include <new>

#include "platform/afx/posted_message.h"
#include "platform/win32/filetime.h"
#include "platform/win32/mounts.h"
#include "platform/win32/text.h"
#include "platform/win32/work_queue.h"
#include "tree/BrowserView.h"

namespace {

// Enough reads out that no worker waits while the UI thread merges, paints and lays out:
// with a few per worker only, the workers stood idle half the time.
int ReadsInFlight()
{
    return static_cast<int>(GetWorkerThreadCount()) * 1024;
}

// Local reads go to the workers in batches of up to this many, so that a worker takes the
// queue's lock and files its results once for several folders, not once for each: a
// folder's read is short enough that the locks were a fifth of the load.
constexpr std::size_t kMostPerBatch = 32;

// How long one slice of merging may hold the UI thread.
constexpr DWORD kSliceMs = 12;

}  // namespace

BOOL CBrowserView::IsLoading() const
{
    return m_pLoad &&
           (!m_pLoad->waiting.empty() || !m_pLoad->out.empty() || !m_pLoad->results.empty() || m_pLoad->nChecksOut > 0);
}

BOOL CBrowserView::IsItemUnread(HTREEITEM hItem)
{
    return hItem && (GetTreeCtrl().GetItemData(hItem) & ITEM_UNREAD) != 0;
}

BOOL CBrowserView::StartLoad()
{
    m_pLoad = new (std::nothrow) CTreeLoad;
    if (!m_pLoad)
        return FALSE;
    m_pLoad->pReads = std::shared_ptr<CFolderReads>(new (std::nothrow) CFolderReads(GetSafeHwnd()));
    if (!m_pLoad->pReads) {
        delete m_pLoad;
        m_pLoad = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CBrowserView::IssueReads()
{
    if (!m_pLoad)
        return;
    CTreeCtrl& tree = GetTreeCtrl();
    const std::size_t nLimit = static_cast<std::size_t>(ReadsInFlight());
    WCHAR szPath[MAX_PATH];
    // Folders of remote mounts that have their fill of requests out, in the order taken.
    std::vector<HTREEITEM> later;
    // Small batches while few folders wait, so that every worker has some.
    const std::size_t nWorkers = GetWorkerThreadCount();
    const std::size_t nPerBatch = std::clamp<std::size_t>(m_pLoad->waiting.size() / (2 * (nWorkers ? nWorkers : 1)), 1,
                                                          kMostPerBatch);
    std::vector<std::unique_ptr<CFolderRead>> batch;
    const auto sendBatch = [&] {
        if (batch.empty())
            return;
        if (CFolderReads::QueueBatch(m_pLoad->pReads, batch)) {
            batch.clear();
            return;
        }
        // No worker to be had: these are read here.
        for (const auto& pRead : batch) {
            m_pLoad->out.erase(pRead->hItem);
            ReadItemNow(pRead->hItem, READ_LEVEL);
        }
        batch.clear();
    };
    while (m_pLoad->out.size() - m_pLoad->nDeepOut < nLimit && !m_pLoad->waiting.empty()) {
        HTREEITEM hItem = m_pLoad->waiting.back();
        m_pLoad->waiting.pop_back();
        // Read meanwhile (selected, expanded, refreshed), or gone with a sweep.
        const DWORD_PTR dwData = tree.GetItemData(hItem);
        if (!(dwData & (ITEM_UNREAD | ITEM_REREAD)))
            continue;
        // One read of a folder at a time; one asked for while it is out follows it.
        if (const auto found = m_pLoad->out.find(hItem); found != m_pLoad->out.end()) {
            if (dwData & ITEM_REREAD)
                found->second.bAgain = TRUE;
            continue;
        }
        if (!GetItemPath(hItem, szPath)) {
            ReadItemNow(hItem, READ_LEVEL);
            continue;
        }
        DWORD dwKind = FILE_SYSTEM_LOCAL;
        ULONGLONG nMount = 0;
        GetFolderFileSystem(szPath, &dwKind, &nMount);
        const BOOL bRemote = dwKind != FILE_SYSTEM_LOCAL;
        if (bRemote) {
            // Of a remote mount only what is shown is read: a folder whose parent is
            // collapsed waits until the person opens the parent.
            if (!(dwData & ITEM_REREAD) && !IsShownParent(tree.GetParentItem(hItem)))
                continue;
            if (m_pLoad->outPerMount[nMount] >= m_pLoad->nPerMount) {
                later.push_back(hItem);
                continue;
            }
        }
        auto pRead = std::unique_ptr<CFolderRead>(new (std::nothrow) CFolderRead);
        if (!pRead) {
            ReadItemNow(hItem, READ_LEVEL);
            continue;
        }
        pRead->hItem = hItem;
        pRead->strPath = szPath;
        pRead->nGeneration = m_pLoad->nGeneration;
        pRead->bLong = bRemote;
        if (!bRemote) {
            // A folder met by the load: its worker reads on below it.
            pRead->bDeep = (dwData & ITEM_UNREAD) && !(dwData & ITEM_REREAD);
            pRead->bNoMountsBelow = pRead->bDeep && !FolderHoldsMountPoints(szPath);
            NoteReadOut(hItem, FALSE, nMount);
            batch.push_back(std::move(pRead));
            if (batch.size() >= nPerBatch)
                sendBatch();
        } else if (CFolderReads::Queue(m_pLoad->pReads, pRead)) {
            NoteReadOut(hItem, bRemote, nMount);
        } else {
            ReadItemNow(hItem, READ_LEVEL);  // no worker to be had: this one is read here
        }
    }
    sendBatch();
    // The first taken on top again.
    m_pLoad->waiting.insert(m_pLoad->waiting.end(), later.rbegin(), later.rend());
}

LRESULT CBrowserView::OnFoldersRead(WPARAM, LPARAM)
{
    if (!m_pLoad)
        return 0;
    for (auto& pRead : m_pLoad->pReads->TakeResults())
        m_pLoad->results.push_back(std::move(pRead));
    const DWORD dwStart = GetTickCount();
    std::vector<std::unique_ptr<CFolderRead>> merged;
    while (!m_pLoad->results.empty()) {
        std::unique_ptr<CFolderRead> pRead = std::move(m_pLoad->results.front());
        m_pLoad->results.pop_front();
        ApplyRead(*pRead);
        // Read into again by a worker rather than freed here.
        if (pRead->bDeep)
            merged.push_back(std::move(pRead));
        IssueReads();
        if (GetTickCount() - dwStart >= kSliceMs)
            break;
    }
    m_pLoad->pReads->Recycle(merged);
    // The rest after whatever input has come in meanwhile.
    if (!m_pLoad->results.empty())
        PostMessage(GetSafeHwnd(), WM_TREE_FOLDERSREAD, 0, 0);
    IssueReads();
    return 0;
}

void CBrowserView::ApplyRead(CFolderRead& read)
{
    if (read.pParentItems) {
        // A subfolder its worker went on to: its item is the one its parent's merge made, or
        // none when that merge never happened, and then nothing waits for this read.
        const std::vector<HTREEITEM>& items = read.pParentItems->items;
        read.hItem = read.nIndex < items.size() ? items[read.nIndex] : nullptr;
        if (!read.hItem || !m_pLoad->out.count(read.hItem))
            return;
    }
    if (!read.hItem) {
        --m_pLoad->nChecksOut;
        TakeChecks(read, TRUE);
        return;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    BOOL bAgain = FALSE;
    if (const auto found = m_pLoad->out.find(read.hItem); found != m_pLoad->out.end()) {
        bAgain = found->second.bAgain;
        if (found->second.bRemote)
            --m_pLoad->outPerMount[found->second.nMount];
        if (found->second.bDeep)
            --m_pLoad->nDeepOut;
        m_pLoad->out.erase(found);
    }
    // It answered, late or not.
    if (m_pLoad->notResponding.erase(read.hItem))
        tree.SetItemState(read.hItem, 0, TVIS_CUT);
    WCHAR szPath[MAX_PATH];
    WCHAR szLabel[MAX_PATH];
    // Gone: the result has nothing left to do.
    if (!tree.GetItemText(read.hItem, szLabel, MAX_PATH))
        return;
    const BOOL bSamePath = GetItemPath(read.hItem, szPath) && read.strPath == szPath;
    if (read.bStampOnly) {
        if (bSamePath)
            TakePoll(read, bAgain);
        return;
    }
    // Read meanwhile: the result has nothing left to do.
    if (!(tree.GetItemData(read.hItem) & (ITEM_UNREAD | ITEM_REREAD)))
        return;
    // Renamed or moved under the reading's feet, or read before a refresh that may have
    // changed it: read again.
    if (read.nGeneration != m_pLoad->nGeneration || !bSamePath) {
        m_pLoad->waiting.push_back(read.hItem);
        return;
    }
    if (read.bUnwatched)
        m_pLoad->bUnwatched = TRUE;
    RecordStamp(read.hItem, read.bStamped, read.stamp);
    MergeChildren(read.hItem, read.entries, READ_LEVEL, read.bDeep ? &read : nullptr);
    if (bAgain)
        RequestRead(read.hItem, FALSE);
}

BOOL CBrowserView::ReadUnreadItem(HTREEITEM hItem)
{
    if (!IsItemUnread(hItem))
        return FALSE;
    RefreshItem(hItem, READ_LEVEL);
    IssueReads();
    return TRUE;
}
