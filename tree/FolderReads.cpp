#include "tree/FolderReads.h"

#include <new>

#include "fileops/FileFinder.h"
#include "platform/afx/posted_message.h"
#include "platform/win32/folder_watch.h"
#include "platform/win32/mounts.h"
#include "platform/win32/subfolders.h"
#include "platform/win32/work_queue.h"

namespace {

// A watch that failed only because the folder is gone or unreadable leaves no gap.
BOOL IsWatchGap(DWORD dwError)
{
    return dwError != ERROR_SUCCESS && dwError != ERROR_FILE_NOT_FOUND && dwError != ERROR_PATH_NOT_FOUND &&
           dwError != ERROR_ACCESS_DENIED;
}

struct CSubfolderSink {
    LPCWSTR pszFolder;
    BOOL bRoot;
    std::vector<CFolderEntry>* pEntries;
    CFileFinder finder;
};

void TakeSubfolder(LPCWSTR pszName, DWORD dwAttributes, void* pv)
{
    auto& sink = *static_cast<CSubfolderSink*>(pv);
    if (sink.bRoot && lstrcmpW(pszName, u"Recycled") == 0)
        return;
    // No room for the folder's path: it is left out, never walked with a cut path.
    WCHAR szChild[MAX_PATH];
    if (!sink.finder.BuildPath(szChild, sink.pszFolder, pszName))
        return;
    sink.pEntries->push_back({pszName, dwAttributes});
}

}  // namespace

BOOL WatchFolder(HANDLE hWatch, LPCWSTR pszFolder)
{
    return AddFolderWatch(hWatch, pszFolder) || !IsWatchGap(GetLastError());
}

namespace {

BOOL SameStamp(const CFolderStamp& a, const CFolderStamp& b)
{
    const auto same = [](const FILETIME& x, const FILETIME& y) {
        return x.dwLowDateTime == y.dwLowDateTime && x.dwHighDateTime == y.dwHighDateTime;
    };
    return same(a.ftWrite, b.ftWrite) && same(a.ftChange, b.ftChange);
}

}  // namespace

BOOL ReadFolderEntries(LPCWSTR pszFolder, BOOL bRoot, HANDLE hWatch, std::vector<CFolderEntry>& entries,
                       CFolderStamp* pStamp, BOOL* pbStamped, BOOL bLocal, HANDLE hWatchBatch)
{
    if (bRoot && hWatch) {
        // The root is read before it is watched. Setting a watch makes the kernel mark every
        // entry of the folder that it holds, and no one opens the folder meanwhile: at a
        // million entries the list's first rows would wait a tenth of a second for it. A
        // change between the reading and the watch moves the folder's times, and the folder
        // is then read again, watched.
        CFolderStamp before;
        const BOOL bBefore = TakeFolderStamp(pszFolder, &before);
        ReadFolderEntries(pszFolder, TRUE, nullptr, entries, nullptr, nullptr);
        const BOOL bWatched = WatchFolder(hWatch, pszFolder);
        CFolderStamp after;
        const BOOL bAfter = TakeFolderStamp(pszFolder, &after);
        if (!bBefore || !bAfter || !SameStamp(before, after))
            return ReadFolderEntries(pszFolder, TRUE, nullptr, entries, pStamp, pbStamped) && bWatched;
        if (pStamp && pbStamped) {
            *pStamp = before;
            *pbStamped = bBefore;
        }
        return bWatched;
    }
    entries.clear();
    if (bLocal) {
        // One open of the folder for its watch, its times and its listing; a folder that
        // cannot be opened so (a link, one that cannot be read) is read the general way.
        CSubfolderSink sink{pszFolder, bRoot, &entries, {}};
        SUBFOLDER_LISTING listing;
        if (ListSubfolders(pszFolder, hWatch, &TakeSubfolder, &sink, &listing, hWatchBatch)) {
            if (pStamp && pbStamped) {
                *pbStamped = listing.bStamped;
                pStamp->ftWrite = listing.ftWrite;
                pStamp->ftChange = listing.ftChange;
                pStamp->bSettled = listing.bSettled;
            }
            return !IsWatchGap(listing.dwWatchError);
        }
        entries.clear();
    }
    const BOOL bWatched = !hWatch || WatchFolder(hWatch, pszFolder);
    // The time before the listing: a change made while it runs moves the time past it.
    if (pStamp && pbStamped)
        *pbStamped = TakeFolderStamp(pszFolder, pStamp);
    CFileFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;
    WCHAR szChild[MAX_PATH];
    // Folders only: the files, which the tree never shows, cost nothing.
    for (BOOL bFound = finder.FindFirst(&pFindData, pszFolder, nullptr, TRUE); bFound;
         bFound = finder.FindNext(&pFindData)) {
        const DWORD dwAttributes = pFindData->dwFileAttributes;
        if (!(dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (bRoot && lstrcmpW(pFindData->cFileName, u"Recycled") == 0)
            continue;
        // No room for the folder's path: it is left out, never walked with a cut path.
        if (!finder.BuildPath(szChild, pszFolder, pFindData->cFileName))
            continue;
        entries.push_back({pFindData->cFileName, dwAttributes});
    }
    delete pFindData;
    return bWatched;
}

BOOL TakeFolderStamp(LPCWSTR pszFolder, CFolderStamp* pStamp)
{
    return GetFolderWriteTime(pszFolder, &pStamp->ftWrite, &pStamp->bSettled, &pStamp->ftChange);
}

BOOL FolderStampMoved(const CFolderStamp& recorded, const CFolderStamp& now)
{
    const auto same = [](const FILETIME& a, const FILETIME& b) {
        return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
    };
    return !recorded.bSettled || !same(recorded.ftWrite, now.ftWrite) || !same(recorded.ftChange, now.ftChange);
}

void CheckFolders(std::vector<CFolderCheck>& checks)
{
    for (CFolderCheck& check : checks) {
        CFolderStamp now;
        check.bMoved = !TakeFolderStamp(check.strPath.c_str(), &now) || !check.bRecorded ||
                       FolderStampMoved(check.recorded, now);
    }
}

namespace {

// What a worker holds: the reads, and the shared state that outlives the tree if need be.
struct WorkerRead {
    std::shared_ptr<CFolderReads> pReads;
    std::unique_ptr<CFolderRead> pRead;
};

struct WorkerBatch {
    std::shared_ptr<CFolderReads> pReads;
    std::vector<std::unique_ptr<CFolderRead>> reads;
};

}  // namespace

CFolderReads::CFolderReads(HWND hwndTree)
    : m_hwndTree(hwndTree),
      m_hWatch(CreateFolderWatchSet(&CFolderReads::ChangesWaiting, hwndTree))
{
}

CFolderReads::~CFolderReads()
{
    // The last shared reference may be a worker's, so the set can be closed on a worker thread.
    if (m_hWatch)
        CloseFolderWatchSet(m_hWatch);
}

void CFolderReads::ChangesWaiting(void* pvTree)
{
    PostMessage(static_cast<HWND>(pvTree), WM_TREE_FOLDERSCHANGED, 0, 0);
}

BOOL CFolderReads::Queue(const std::shared_ptr<CFolderReads>& pReads, std::unique_ptr<CFolderRead>& pRead)
{
    auto* pWork = new (std::nothrow) WorkerRead;
    if (!pWork)
        return FALSE;
    pWork->pReads = pReads;
    pWork->pRead = std::move(pRead);
    const DWORD dwFlags = pWork->pRead->bLong ? WT_EXECUTELONGFUNCTION : WT_EXECUTEDEFAULT;
    if (QueueUserWorkItem(&CFolderReads::ReadOnWorker, pWork, dwFlags))
        return TRUE;
    pRead = std::move(pWork->pRead);
    delete pWork;
    return FALSE;
}

BOOL CFolderReads::QueueBatch(const std::shared_ptr<CFolderReads>& pReads,
                              std::vector<std::unique_ptr<CFolderRead>>& batch)
{
    auto* pWork = new (std::nothrow) WorkerBatch;
    if (!pWork)
        return FALSE;
    pWork->pReads = pReads;
    pWork->reads.swap(batch);
    if (QueueUserWorkItem(&CFolderReads::ReadBatchOnWorker, pWork, WT_EXECUTEDEFAULT))
        return TRUE;
    batch.swap(pWork->reads);
    delete pWork;
    return FALSE;
}

BOOL CFolderReads::IsCancelled()
{
    return m_bStop.load(std::memory_order_relaxed) ? TRUE : FALSE;
}

void CFolderReads::Read(CFolderRead& read, HANDLE hWatchBatch)
{
    if (!read.checks.empty()) {
        CheckFolders(read.checks);
    } else if (read.bStampOnly) {
        read.bStamped = TakeFolderStamp(read.strPath.c_str(), &read.stamp);
    } else {
        read.bUnwatched = !ReadFolderEntries(read.strPath.c_str(), read.strPath == u"\\", m_hWatch, read.entries,
                                             &read.stamp, &read.bStamped, !read.bLong,
                                             read.bLong ? nullptr : hWatchBatch);
    }
}

void CFolderReads::FileWatched(std::vector<std::unique_ptr<CFolderRead>>& reads, HANDLE& hWatchBatch,
                               std::vector<std::unique_ptr<CFolderRead>>* pSpare)
{
    if (hWatchBatch && !EndFolderWatchBatch(hWatchBatch)) {
        for (auto& pRead : reads)
            pRead->bUnwatched = TRUE;  // which of them has the gap is not told: a full walk finds it
    }
    hWatchBatch = nullptr;
    File(reads, pSpare);
}

DWORD CFolderReads::ReadOnWorker(LPVOID pv)
{
    std::unique_ptr<WorkerRead> pWork(static_cast<WorkerRead*>(pv));
    if (!pWork->pReads->IsCancelled())
        pWork->pReads->Read(*pWork->pRead);
    pWork->pReads->File(std::move(pWork->pRead));
    return 0;
}

namespace {

// A deep read's worker files what it has read in groups this large, so that the tree merges
// while the worker reads on; and looks this often whether idle workers could take a share
// of the folders it has yet to read.
constexpr std::size_t kFiledTogether = 32;
constexpr std::size_t kShareEvery = 16;
// How many reads handed back are kept, and how many a worker takes at a time.
constexpr std::size_t kMostSpare = 4096;
constexpr std::size_t kSpareTaken = 64;

// A read handed back, made ready to be read into again; its strings and lists keep their
// room, so that reading into it again allocates nothing in the common case.
void ReuseRead(CFolderRead& read)
{
    read.hItem = nullptr;
    read.strPath.clear();
    read.entries.clear();
    read.bUnwatched = FALSE;
    read.bStampOnly = FALSE;
    read.bLong = FALSE;
    read.bStamped = FALSE;
    read.stamp = CFolderStamp{};
    read.checks.clear();
    read.bDeep = FALSE;
    read.bNoMountsBelow = FALSE;
    read.walked.clear();
    read.pChildren.reset();
    read.pParentItems.reset();
    read.nIndex = 0;
}

}  // namespace

void CFolderReads::GoDeeper(CFolderRead& read, std::vector<std::unique_ptr<CFolderRead>>& stack,
                            std::vector<std::unique_ptr<CFolderRead>>& spare)
{
    if (!read.bDeep || read.entries.empty())
        return;
    read.pChildren = std::make_shared<CChildItems>();
    read.walked.assign(read.entries.size(), 0);
    for (std::size_t i = read.entries.size(); i-- > 0;) {
        const CFolderEntry& entry = read.entries[i];
        // A link is shown but never walked.
        if (entry.dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        std::unique_ptr<CFolderRead> pChild;
        if (!spare.empty()) {
            pChild = std::move(spare.back());
            spare.pop_back();
        } else {
            pChild.reset(new (std::nothrow) CFolderRead);
            if (!pChild)
                continue;  // left to the tree, which reads it as any folder waiting
        }
        std::u16string& strPath = pChild->strPath;
        strPath.assign(read.strPath);
        if (strPath != u"\\")
            strPath += u'\\';
        strPath += entry.strName;
        BOOL bNoMountsBelow = read.bNoMountsBelow;
        if (!bNoMountsBelow) {
            // Another file system mounted here is read as the tree reads its kind.
            DWORD dwKind = FILE_SYSTEM_LOCAL;
            ULONGLONG nMount = 0;
            if (!GetFolderFileSystem(strPath.c_str(), &dwKind, &nMount) || dwKind != FILE_SYSTEM_LOCAL)
                continue;
            bNoMountsBelow = !FolderHoldsMountPoints(strPath.c_str());
        }
        pChild->nGeneration = read.nGeneration;
        pChild->bDeep = TRUE;
        pChild->bNoMountsBelow = bNoMountsBelow;
        pChild->pParentItems = read.pChildren;
        pChild->nIndex = i;
        try {
            stack.push_back(std::move(pChild));
        } catch (const std::bad_alloc&) {
            continue;
        }
        read.walked[i] = 1;
    }
}

DWORD CFolderReads::ReadBatchOnWorker(LPVOID pv)
{
    std::unique_ptr<WorkerBatch> pWork(static_cast<WorkerBatch*>(pv));
    CFolderReads& reads = *pWork->pReads;
    // Depth first from the last: what is left to read stays as short as the tree is deep.
    std::vector<std::unique_ptr<CFolderRead>> stack;
    stack.reserve(pWork->reads.size());
    for (auto it = pWork->reads.rbegin(); it != pWork->reads.rend(); ++it)
        stack.push_back(std::move(*it));
    std::vector<std::unique_ptr<CFolderRead>> done;
    std::vector<std::unique_ptr<CFolderRead>> spare;
    std::size_t nRead = 0;
    const std::size_t nWorkers = GetWorkerThreadCount();
    // The watches of the folders read are recorded together as their reads are filed.
    HANDLE hWatchBatch = nullptr;
    while (!stack.empty() && !reads.IsCancelled()) {
        std::unique_ptr<CFolderRead> pRead = std::move(stack.back());
        stack.pop_back();
        if (!hWatchBatch && reads.m_hWatch)
            hWatchBatch = BeginFolderWatchBatch(reads.m_hWatch);
        reads.Read(*pRead, hWatchBatch);
        GoDeeper(*pRead, stack, spare);
        done.push_back(std::move(pRead));
        if (done.size() >= kFiledTogether)
            reads.FileWatched(done, hWatchBatch, &spare);
        // The folders nearest the top, which hold the most below them, go to idle workers;
        // their parents are filed first, so that the tree has their items when they come.
        if (++nRead % kShareEvery == 0 && stack.size() >= 2 && GetPendingWorkItemCount() < nWorkers) {
            reads.FileWatched(done, hWatchBatch);
            auto pShare = std::unique_ptr<WorkerBatch>(new (std::nothrow) WorkerBatch);
            if (pShare) {
                pShare->pReads = pWork->pReads;
                const std::size_t nShare = stack.size() / 2;
                for (std::size_t i = nShare; i-- > 0;)
                    pShare->reads.push_back(std::move(stack[i]));
                stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(nShare));
                if (QueueUserWorkItem(&CFolderReads::ReadBatchOnWorker, pShare.get(), WT_EXECUTEDEFAULT)) {
                    pShare.release();
                } else {
                    for (auto& pBack : pShare->reads)
                        stack.insert(stack.begin(), std::move(pBack));
                }
            }
        }
    }
    reads.FileWatched(done, hWatchBatch);
    return 0;
}

void CFolderReads::File(std::vector<std::unique_ptr<CFolderRead>>& reads,
                        std::vector<std::unique_ptr<CFolderRead>>* pSpare)
{
    if (reads.empty())
        return;
    BOOL bFirst;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bCancelled)
            return;
        bFirst = m_results.empty();
        for (auto& pRead : reads)
            m_results.push_back(std::move(pRead));
        if (pSpare) {
            while (!m_spare.empty() && pSpare->size() < kSpareTaken) {
                pSpare->push_back(std::move(m_spare.back()));
                m_spare.pop_back();
            }
        }
    }
    reads.clear();
    if (bFirst)
        PostMessage(m_hwndTree, WM_TREE_FOLDERSREAD, 0, 0);
}

void CFolderReads::File(std::unique_ptr<CFolderRead> pRead)
{
    BOOL bFirst;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bCancelled)
            return;
        // With three reads filed before the tree looks, only the first finds the list empty and
        // posts. TakeResults empties it, so the next one posts again.
        bFirst = m_results.empty();
        m_results.push_back(std::move(pRead));
    }
    // One message for a batch: the tree takes every result filed by the time it looks.
    if (bFirst)
        PostMessage(m_hwndTree, WM_TREE_FOLDERSREAD, 0, 0);
}

void CFolderReads::Recycle(std::vector<std::unique_ptr<CFolderRead>>& reads)
{
    for (auto& pRead : reads)
        ReuseRead(*pRead);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (!reads.empty() && m_spare.size() < kMostSpare && !m_bCancelled) {
            m_spare.push_back(std::move(reads.back()));
            reads.pop_back();
        }
    }
    reads.clear();  // the rest are more than the workers will want
}

std::vector<std::unique_ptr<CFolderRead>> CFolderReads::TakeResults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::unique_ptr<CFolderRead>> results;
    results.swap(m_results);
    return results;
}

void CFolderReads::Cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bCancelled = TRUE;
    m_bStop.store(true, std::memory_order_relaxed);
    m_results.clear();
    m_spare.clear();
}
