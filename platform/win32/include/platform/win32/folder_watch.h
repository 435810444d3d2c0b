// Change watches on device folders. A set of watches learns, on a thread of its own, which
// watched folders had entries made, removed or renamed, or entries whose contents or
// attributes changed, and tells its owner that changes are waiting.
#pragma once

#include "platform/win32/types.h"

// Flags of one changed folder.
constexpr DWORD FOLDER_CHANGE_NAMES = 0x1;    // an entry was made, removed, or renamed in or out
constexpr DWORD FOLDER_CHANGE_DETAILS = 0x2;  // an entry's contents, size, times or attributes changed

using PFN_FOLDER_CHANGES_WAITING = void (*)(void* pvContext);
using PFN_FOLDER_CHANGED = void (*)(LPCWSTR pszFolder, DWORD dwFlags, void* pvContext);

// pfnWaiting (may be null, for an owner that polls) is called on the set's own thread when
// changes are waiting: once, and not again until ReadFolderChanges has taken them. It may
// call into the set, but not close it. Null, with the last error set, on failure.
HANDLE CreateFolderWatchSet(PFN_FOLDER_CHANGES_WAITING pfnWaiting, void* pvContext);
// Watches one folder's own entries (not its subfolders'). Safe from any thread. Changes are
// told from the time it returns: read the folder after watching it, not before. Watching a
// folder again is harmless; it is still one watch. A link inside the root is watched as its
// target, and the same folder may be watched under several paths. FALSE with
// ERROR_NO_SYSTEM_RESOURCES when the watch limit is reached, ERROR_NOT_SUPPORTED where the
// host file system gives no change events, ERROR_DIRECTORY for an entry that is no folder,
// ERROR_ACCESS_DENIED for a link that leads out of the root, or the path's error.
BOOL AddFolderWatch(HANDLE hSet, LPCWSTR pszFolder);
// A batch of watches that one thread adds folder by folder (ListSubfolders) and that are
// recorded together when it ends, so that threads adding many watches at once do not queue
// for the set's lock once per folder. A change made to a folder after its watch was added
// and before the batch ends is not lost: it is told when the batch ends (pfnWaiting is then
// called on the thread that ends it). Null, with the last error, on failure.
HANDLE BeginFolderWatchBatch(HANDLE hSet);
// Records the batch's watches and frees it. FALSE when some folder could not be watched for
// a reason other than its being gone (the limit of watches): a gap, as AddFolderWatch's.
BOOL EndFolderWatchBatch(HANDLE hBatch);
// FALSE, ERROR_FILE_NOT_FOUND when the path is not watched.
BOOL RemoveFolderWatch(HANDLE hSet, LPCWSTR pszFolder);
// Hands each folder changed since the last call to pfnChanged once, as a path from "\",
// with its flags OR-ed, and forgets them; pfnChanged may call into the set but not close it. FALSE with
// ERROR_NOTIFY_ENUM_DIR when changes were lost (the kernel's queue overflowed): every
// watched folder must then be taken as changed. The set goes on working. A watched folder
// that is renamed is no longer watched, nor is any watched folder below it: watch it again
// under its new path.
BOOL ReadFolderChanges(HANDLE hSet, PFN_FOLDER_CHANGED pfnChanged, void* pvContext);
// Stops the thread (joins it) and frees the set; after it returns pfnWaiting is never
// called again. FALSE with ERROR_BUSY when called from pfnWaiting itself.
BOOL CloseFolderWatchSet(HANDLE hSet);
