// The reading of folders for the tree: which subfolders a folder holds, read on the UI
// thread for a refresh, or on the platform's worker threads while the tree loads in the
// background. A worker touches no window: it reads, files its result, and posts one
// message to the tree when the first result of a batch is waiting.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/afx/treectrl.h"
#include "platform/win32/types.h"
#include "platform/win32/window_types.h"

// The tree's own window messages.
constexpr UINT WM_TREE_FOLDERSREAD = WM_APP + 1;     // background reads are waiting
constexpr UINT WM_TREE_FOLDERSCHANGED = WM_APP + 2;  // watched folders changed
constexpr UINT WM_TREE_REWATCH = WM_APP + 3;         // lParam: a renamed item to watch anew
// The tree's timer that brings the panes in line a moment after changes came in.
constexpr UINT_PTR TIMER_FOLLOW = 1;
// The tree's timer that polls the folders shown from mounts whose changes raise no watch.
constexpr UINT_PTR TIMER_POLL = 2;
// The tree's timer that looks for reads that have not come back in time.
constexpr UINT_PTR TIMER_ANSWER = 3;

struct CFolderEntry {
    std::u16string strName;
    DWORD dwAttributes;
};

// A folder's last-write and status-change times as they were just before it was read.
struct CFolderStamp {
    FILETIME ftWrite{};
    FILETIME ftChange{};
    BOOL bSettled = FALSE;  // far enough behind now that a later change must move them
};

// Takes the folder's times now; FALSE when they could not be had. Safe on any thread.
BOOL TakeFolderStamp(LPCWSTR pszFolder, CFolderStamp* pStamp);
// Whether a folder whose times were `recorded` when it was read may have changed since,
// by its times `now`.
BOOL FolderStampMoved(const CFolderStamp& recorded, const CFolderStamp& now);

// One folder of an F5's check: its time when it was last read, and whether it moved since.
struct CFolderCheck {
    HTREEITEM hItem = nullptr;
    std::u16string strPath;
    BOOL bRecorded = FALSE;  // recorded holds
    CFolderStamp recorded;
    BOOL bMoved = FALSE;
};

// The items a deep read's merge made or found for its subfolders, by entry (null where
// none), for the reads of those subfolders that its worker went on to.
struct CChildItems {
    std::vector<HTREEITEM> items;
};

// One folder's reading: its subfolders as the tree shows them (no "Recycled" in the root,
// nothing whose path would not fit). Or a batch of an F5's checks, with no item of its own.
struct CFolderRead {
    HTREEITEM hItem = nullptr;
    std::u16string strPath;
    unsigned nGeneration = 0;
    std::vector<CFolderEntry> entries;
    BOOL bUnwatched = FALSE;  // the folder could not be watched
    BOOL bStampOnly = FALSE;  // a poll: the folder's time alone, no listing
    BOOL bLong = FALSE;       // on a mount that may answer slowly or never
    BOOL bStamped = FALSE;    // stamp holds
    CFolderStamp stamp;
    std::vector<CFolderCheck> checks;

    // A deep read (a local folder of the load): its worker goes on into the subfolders it
    // found, without waiting for the tree, and files their reads after this one.
    BOOL bDeep = FALSE;
    BOOL bNoMountsBelow = FALSE;             // no other file system is mounted below it
    std::vector<unsigned char> walked;       // by entry: read on by the worker
    std::shared_ptr<CChildItems> pChildren;  // filled when this read is merged
    // Of a subfolder's deep read: where its item is found once its parent's read is merged.
    std::shared_ptr<CChildItems> pParentItems;
    std::size_t nIndex = 0;
};

// Watches a folder in hWatch; FALSE when it could not be, for a reason other than the
// folder being gone or unreadable (whose going its parent's watch sees): a gap in the
// watches, after which only a full walk can tell what changed.
BOOL WatchFolder(HANDLE hWatch, LPCWSTR pszFolder);

// Reads pszFolder's subfolders into entries (empty for a folder that cannot be searched),
// after putting a watch on it in hWatch (none: no watch), so that no change made after the
// reading goes unseen, and taking its time into *pStamp when given (*pbStamped FALSE where
// it could not be had). FALSE when a watch was wanted and could not be set, for a reason
// other than the folder being gone. bLocal: the folder is on a local disk, whose listing
// tells each entry's kind, so it is opened once for all of it. Safe on any thread.
// hWatchBatch (local folders only): the watch joins that batch of the watches' instead, and
// what the batch's end says of it is the caller's to take.
BOOL ReadFolderEntries(LPCWSTR pszFolder, BOOL bRoot, HANDLE hWatch, std::vector<CFolderEntry>& entries,
                       CFolderStamp* pStamp = nullptr, BOOL* pbStamped = nullptr, BOOL bLocal = FALSE,
                       HANDLE hWatchBatch = nullptr);

// Sets each check's bMoved by the folder's time now. Safe on any thread.
void CheckFolders(std::vector<CFolderCheck>& checks);

// The reads handed to the workers and their results, shared between the tree and the
// workers still reading for it, so that a tree that goes first leaves them nothing to
// touch but this.
class CFolderReads {
public:
    // Puts a set of change watches in place, whose news reach the tree as
    // WM_TREE_FOLDERSCHANGED; it lasts as long as the last worker that reads with it.
    explicit CFolderReads(HWND hwndTree);
    ~CFolderReads();
    CFolderReads(const CFolderReads&) = delete;
    CFolderReads& operator=(const CFolderReads&) = delete;

    // The watches; none where the platform could not set up any.
    HANDLE Watches() const { return m_hWatch; }

    // Hands a read to a worker; FALSE (and the read back to the caller) when none takes it.
    static BOOL Queue(const std::shared_ptr<CFolderReads>& pReads, std::unique_ptr<CFolderRead>& pRead);
    // Hands several reads to one worker, which reads them in turn and files them together;
    // FALSE (and the reads back to the caller) when none takes them.
    static BOOL QueueBatch(const std::shared_ptr<CFolderReads>& pReads,
                           std::vector<std::unique_ptr<CFolderRead>>& batch);
    // The results filed since the last call, oldest first.
    std::vector<std::unique_ptr<CFolderRead>> TakeResults();
    // Reads the tree has merged, handed back so that the workers read into them again: a
    // read freed on the UI thread waited for the lock of the heap its worker allocates from.
    void Recycle(std::vector<std::unique_ptr<CFolderRead>>& reads);
    // No result is filed, and no message posted, from now on.
    void Cancel();

private:
    static DWORD ReadOnWorker(LPVOID pv);
    static DWORD ReadBatchOnWorker(LPVOID pv);
    static void GoDeeper(CFolderRead& read, std::vector<std::unique_ptr<CFolderRead>>& stack,
                         std::vector<std::unique_ptr<CFolderRead>>& spare);
    BOOL IsCancelled();
    void Read(CFolderRead& read, HANDLE hWatchBatch = nullptr);
    // Ends the batch of watches (when there is one) and files the reads.
    void FileWatched(std::vector<std::unique_ptr<CFolderRead>>& reads, HANDLE& hWatchBatch,
                     std::vector<std::unique_ptr<CFolderRead>>* pSpare = nullptr);
    static void ChangesWaiting(void* pvTree);
    void File(std::unique_ptr<CFolderRead> pRead);
    // Files the reads, in order, and empties the list.
    // With pSpare, takes some of the reads handed back into it under the same hold of the lock.
    void File(std::vector<std::unique_ptr<CFolderRead>>& reads,
              std::vector<std::unique_ptr<CFolderRead>>* pSpare = nullptr);

    std::mutex m_mutex;
    std::vector<std::unique_ptr<CFolderRead>> m_results;
    std::vector<std::unique_ptr<CFolderRead>> m_spare;  // handed back, to be read into again
    HWND m_hwndTree;
    HANDLE m_hWatch;
    BOOL m_bCancelled = FALSE;
    // The same, read by the workers between folders without the lock.
    std::atomic<bool> m_bStop{false};
};
