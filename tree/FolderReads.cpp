#include "tree/FolderReads.h"

#include <new>

#include "fileops/FileFinder.h"
#include "platform/afx/posted_message.h"
#include "platform/win32/folder_watch.h"
#include "platform/win32/mounts.h"
#include "platform/win32/work_queue.h"

BOOL WatchFolder(HANDLE hWatch, LPCWSTR pszFolder)
{
    if (AddFolderWatch(hWatch, pszFolder))
        return TRUE;
    const DWORD dwError = GetLastError();
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND || dwError == ERROR_ACCESS_DENIED;
}

BOOL ReadFolderEntries(LPCWSTR pszFolder, BOOL bRoot, HANDLE hWatch, std::vector<CFolderEntry>& entries,
                       CFolderStamp* pStamp, BOOL* pbStamped)
{
    entries.clear();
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

// What a worker holds: the read, and the shared state that outlives the tree if need be.
struct WorkerRead {
    std::shared_ptr<CFolderReads> pReads;
    std::unique_ptr<CFolderRead> pRead;
};

}  // namespace

CFolderReads::CFolderReads(HWND hwndTree)
    : m_hwndTree(hwndTree),
      m_hWatch(CreateFolderWatchSet(&CFolderReads::ChangesWaiting, hwndTree))
{
}

CFolderReads::~CFolderReads()
{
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

DWORD CFolderReads::ReadOnWorker(LPVOID pv)
{
    std::unique_ptr<WorkerRead> pWork(static_cast<WorkerRead*>(pv));
    CFolderRead& read = *pWork->pRead;
    BOOL bCancelled;
    {
        std::lock_guard<std::mutex> lock(pWork->pReads->m_mutex);
        bCancelled = pWork->pReads->m_bCancelled;
    }
    if (!bCancelled && !read.checks.empty()) {
        CheckFolders(read.checks);
    } else if (!bCancelled && read.bStampOnly) {
        read.bStamped = TakeFolderStamp(read.strPath.c_str(), &read.stamp);
    } else if (!bCancelled) {
        read.bUnwatched = !ReadFolderEntries(read.strPath.c_str(), read.strPath == u"\\", pWork->pReads->m_hWatch,
                                             read.entries, &read.stamp, &read.bStamped);
    }
    pWork->pReads->File(std::move(pWork->pRead));
    return 0;
}

void CFolderReads::File(std::unique_ptr<CFolderRead> pRead)
{
    BOOL bFirst;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bCancelled)
            return;
        bFirst = m_results.empty();
        m_results.push_back(std::move(pRead));
    }
    // One message for a batch: the tree takes every result filed by the time it looks.
    if (bFirst)
        PostMessage(m_hwndTree, WM_TREE_FOLDERSREAD, 0, 0);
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
    m_results.clear();
}
