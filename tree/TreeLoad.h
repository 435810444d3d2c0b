// The state of the tree's background load, kept beside the view.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tree/FolderReads.h"

// The bits of a tree item's data: the refresh's mark, and whether the background load
// has yet to read the item's folder.
constexpr DWORD_PTR ITEM_MARKED = 0x1;
constexpr DWORD_PTR ITEM_UNREAD = 0x2;
// A folder read before that is to be read again on a worker (a poll saw it change, F5, or a
// refresh of a folder on a remote mount, which the UI thread never reads itself).
constexpr DWORD_PTR ITEM_REREAD = 0x4;

// A read handed to a worker and not yet back.
struct CReadOut {
    DWORD dwSince = 0;  // GetTickCount when it went out
    ULONGLONG nMount = 0;
    BOOL bRemote = FALSE;
    // Asked for again while out: what comes back may be older than the reason.
    BOOL bAgain = FALSE;
    BOOL bDeep = FALSE;  // read by a worker that went on to it from its parent
};

struct CTreeLoad {
    std::shared_ptr<CFolderReads> pReads;
    // Items waiting to be handed to a worker, the last one first: depth first, so that
    // the list stays as short as the tree is deep and wide.
    std::vector<HTREEITEM> waiting;
    // Results taken from the workers and not yet merged.
    std::deque<std::unique_ptr<CFolderRead>> results;
    // Raised by every refresh: a reading of an older generation may miss its changes and
    // is read again.
    unsigned nGeneration = 0;
    // Some folder the tree has read could not be watched (the watch limit, a file system
    // without change events): a refresh must read every folder again.
    BOOL bUnwatched = FALSE;
    // How long the panes wait after a change before they follow it.
    DWORD dwFollowDelay = 100;

    // Each read folder's time when it was last read, for F5 and the polls. By item: a handle
    // is never used again, and a folder renamed in place keeps its contents and its time.
    // F5 drops those of items gone.
    std::unordered_map<HTREEITEM, CFolderStamp> stamps;
    // The reads out, one per item at most, and how many go to each remote mount.
    std::unordered_map<HTREEITEM, CReadOut> out;
    std::map<ULONGLONG, int> outPerMount;
    // Of the reads out, those the workers went on to by themselves: not counted against the
    // reads the tree hands out.
    std::size_t nDeepOut = 0;
    // Items whose read has not come back within dwAnswerMs, shown dimmed until it does.
    std::unordered_set<HTREEITEM> notResponding;
    // A share is never flooded: so many requests to one remote mount at a time.
    int nPerMount = 4;
    DWORD dwAnswerMs = 3000;
    // The polls of the folders shown from remote mounts: every dwPollMs at first, twice as
    // long after each poll that found nothing, up to dwLongestPollMs, and eight times as long
    // while none of the program's windows is active. A change on the server shows within a
    // few seconds in a window in use.
    DWORD dwPollMs = 1000;
    DWORD dwLongestPollMs = 4000;
    DWORD dwPollNowMs = 1000;
    BOOL bPollFoundChange = FALSE;
    // Batches of an F5's checks out on the workers.
    int nChecksOut = 0;
    BOOL bPolling = FALSE;      // the poll timer runs
    BOOL bAnswerTimer = FALSE;  // the timer that looks for late reads runs
};
