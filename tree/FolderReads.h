// The reading of folders for the tree: which subfolders a folder holds, read on the UI
// thread for a refresh, or on the platform's worker threads while the tree loads in the
// background. A worker touches no window: it reads, files its result, and posts one
// message to the tree when the first result of a batch is waiting.
#pragma once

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
};

// Watches a folder in hWatch; FALSE when it could not be, for a reason other than the
// folder being gone or unreadable (whose going its parent's watch sees): a gap in the
// watches, after which only a full walk can tell what changed.
BOOL WatchFolder(HANDLE hWatch, LPCWSTR pszFolder);

// Reads pszFolder's subfolders into entries (empty for a folder that cannot be searched),
// after putting a watch on it in hWatch (none: no watch), so that no change made after the
// reading goes unseen, and taking its time into *pStamp when given (*pbStamped FALSE where
// it could not be had). FALSE when a watch was wanted and could not be set, for a reason
// other than the folder being gone. Safe on any thread.
BOOL ReadFolderEntries(LPCWSTR pszFolder, BOOL bRoot, HANDLE hWatch, std::vector<CFolderEntry>& entries,
                       CFolderStamp* pStamp = nullptr, BOOL* pbStamped = nullptr);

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
    // The results filed since the last call, oldest first.
    std::vector<std::unique_ptr<CFolderRead>> TakeResults();
    // No result is filed, and no message posted, from now on.
    void Cancel();

private:
    static DWORD ReadOnWorker(LPVOID pv);
    static void ChangesWaiting(void* pvTree);
    void File(std::unique_ptr<CFolderRead> pRead);

    std::mutex m_mutex;
    std::vector<std::unique_ptr<CFolderRead>> m_results;
    HWND m_hwndTree;
    HANDLE m_hWatch;
    BOOL m_bCancelled = FALSE;
};
