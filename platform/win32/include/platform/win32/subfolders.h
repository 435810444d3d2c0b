// The subfolders of one folder, as a tree of folders wants them from a local disk: the
// folder opened once, watched through that descriptor, its times taken from it and its
// listing read from it, each entry's kind taken from the listing and asked of the host
// only where the listing does not tell.
#pragma once

#include "platform/win32/types.h"

// What a listing of subfolders learnt of the folder itself.
struct SUBFOLDER_LISTING {
    // The folder's last-write and status-change times just before it was listed, and
    // whether they lie far enough behind now that a later change must move them.
    BOOL bStamped;
    FILETIME ftWrite;
    FILETIME ftChange;
    BOOL bSettled;
    // ERROR_SUCCESS when the folder is watched (or no watch was asked for), else the error
    // AddFolderWatch would have given.
    DWORD dwWatchError;
};

// Called for each subfolder in listing order: a folder, or a link that leads to one
// (FILE_ATTRIBUTE_REPARSE_POINT set). The name is NUL-terminated. Only the directory and
// reparse bits are given.
using PFN_SUBFOLDER = void (*)(LPCWSTR pszName, DWORD dwAttributes, void* pvContext);

// Watches pszFolder in hWatchSet (when given), then takes its times, then hands each
// subfolder to pfnFound; temporary entries of unfinished copies and moves never show, nor
// any entry of a folder that may not be searched (no execute permission). FALSE
// with the last error when the folder cannot be opened: a caller wanting the old way of a
// folder reached through a link (ERROR_CANT_RESOLVE_FILENAME) reads it so. Safe on any thread.
// With hWatchBatch (of BeginFolderWatchBatch), the watch joins that batch and hWatchSet is
// not used; dwWatchError then tells only what could be known before the batch ends.
BOOL ListSubfolders(LPCWSTR pszFolder, HANDLE hWatchSet, PFN_SUBFOLDER pfnFound, void* pvContext,
                    SUBFOLDER_LISTING* pListing, HANDLE hWatchBatch = nullptr);
