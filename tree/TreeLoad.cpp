// Loading the hierarchy beside the UI: the window shows with the root's first level, and
// the rest is read on the platform's workers, one folder per read, and merged into the tree
// on the UI thread in slices short enough that the person's input never waits.
#include "tree/TreeLoad.h"

#include <new>

#include "platform/win32/text.h"
#include "platform/win32/work_queue.h"
#include "tree/BrowserView.h"

namespace {

// Enough reads out that no worker waits while the UI thread merges, paints and lays out:
// with a few per worker only, the workers stood idle half the time.
int ReadsInFlight()
{
    return static_cast<int>(GetWorkerThreadCount()) * 64;
}

// How long one slice of merging may hold the UI thread.
constexpr DWORD kSliceMs = 12;

}  // namespace

BOOL CBrowserView::IsLoading() const
{
    return m_pLoad && (!m_pLoad->waiting.empty() || m_pLoad->nReadsOut > 0 || !m_pLoad->results.empty());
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
    const int nLimit = ReadsInFlight();
    WCHAR szPath[MAX_PATH];
    while (m_pLoad->nReadsOut < nLimit && !m_pLoad->waiting.empty()) {
        HTREEITEM hItem = m_pLoad->waiting.back();
        m_pLoad->waiting.pop_back();
        // Read meanwhile (selected, expanded, refreshed), or gone with a sweep.
        if (!IsItemUnread(hItem))
            continue;
        auto pRead = std::unique_ptr<CFolderRead>(new (std::nothrow) CFolderRead);
        if (!pRead || !GetItemPath(hItem, szPath)) {
            RefreshItem(hItem, READ_LEVEL);
            continue;
        }
        pRead->hItem = hItem;
        pRead->strPath = szPath;
        pRead->nGeneration = m_pLoad->nGeneration;
        if (CFolderReads::Queue(m_pLoad->pReads, pRead))
            ++m_pLoad->nReadsOut;
        else
            RefreshItem(hItem, READ_LEVEL);  // no worker to be had: this one is read here
    }
}

LRESULT CBrowserView::OnFoldersRead(WPARAM, LPARAM)
{
    if (!m_pLoad)
        return 0;
    for (auto& pRead : m_pLoad->pReads->TakeResults()) {
        m_pLoad->results.push_back(std::move(pRead));
        --m_pLoad->nReadsOut;
    }
    const DWORD dwStart = GetTickCount();
    while (!m_pLoad->results.empty()) {
        std::unique_ptr<CFolderRead> pRead = std::move(m_pLoad->results.front());
        m_pLoad->results.pop_front();
        ApplyRead(*pRead);
        IssueReads();
        if (GetTickCount() - dwStart >= kSliceMs)
            break;
    }
    // The rest after whatever input has come in meanwhile.
    if (!m_pLoad->results.empty())
        PostMessage(GetSafeHwnd(), WM_TREE_FOLDERSREAD, 0, 0);
    IssueReads();
    return 0;
}

void CBrowserView::ApplyRead(const CFolderRead& read)
{
    // Read meanwhile, or gone: the result has nothing left to do.
    if (!IsItemUnread(read.hItem))
        return;
    WCHAR szPath[MAX_PATH];
    // Renamed or moved under the reading's feet, or read before a refresh that may have
    // changed it: read again.
    if (read.nGeneration != m_pLoad->nGeneration || !GetItemPath(read.hItem, szPath) || read.strPath != szPath) {
        m_pLoad->waiting.push_back(read.hItem);
        return;
    }
    if (read.bUnwatched)
        m_pLoad->bUnwatched = TRUE;
    MergeChildren(read.hItem, read.entries, READ_LEVEL);
}

BOOL CBrowserView::ReadUnreadItem(HTREEITEM hItem)
{
    if (!IsItemUnread(hItem))
        return FALSE;
    RefreshItem(hItem, READ_LEVEL);
    IssueReads();
    return TRUE;
}
