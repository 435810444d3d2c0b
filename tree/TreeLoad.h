// The state of the tree's background load, kept beside the view.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "tree/FolderReads.h"

// The bits of a tree item's data: the refresh's mark, and whether the background load
// has yet to read the item's folder.
constexpr DWORD_PTR ITEM_MARKED = 0x1;
constexpr DWORD_PTR ITEM_UNREAD = 0x2;

struct CTreeLoad {
    std::shared_ptr<CFolderReads> pReads;
    // Items waiting to be handed to a worker, the last one first: depth first, so that
    // the list stays as short as the tree is deep and wide.
    std::vector<HTREEITEM> waiting;
    // Results taken from the workers and not yet merged.
    std::deque<std::unique_ptr<CFolderRead>> results;
    int nReadsOut = 0;
    // Raised by every refresh: a reading of an older generation may miss its changes and
    // is read again.
    unsigned nGeneration = 0;
    // Some folder the tree has read could not be watched (the watch limit, a file system
    // without change events): a refresh must read every folder again.
    BOOL bUnwatched = FALSE;
    // How long the panes wait after a change before they follow it.
    DWORD dwFollowDelay = 100;
};
