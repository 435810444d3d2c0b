// The list's fill beside the UI: a worker enumerates the folder and leaves out what the
// display filter hides; the view takes the entries in slices short enough that the
// person's input never waits, and merges each slice into the rows in the sort order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/types.h"
#include "platform/win32/window_types.h"

// For tests: batches of at most nEntries entries, and slices of at most that many rows, so
// that a small folder comes in many parts; 0 for the usual sizes.
void SetListFillPartForTest(std::size_t nEntries);

// Entries of the listing in flight are waiting.
constexpr UINT WM_LIST_ENTRIESREAD = WM_APP + 16;
// The list's timer that looks for a fill whose folder has stopped answering.
constexpr UINT_PTR TIMER_FILL_ANSWER = 16;
// The list's timer that frees the records of rows deleted, a part at a time.
constexpr UINT_PTR TIMER_FREE_RECORDS = 17;

// One entry as the list needs it: what the find record holds but its name, which waits in
// the batch's one buffer of names, far smaller than a find record each.
struct CListEntry {
    FILETIME ftLastWriteTime;
    DWORD dwFileAttributes;
    DWORD nFileSizeLow;
    DWORD nFileSizeHigh;
    std::uint32_t nNameAt;
    std::uint32_t nNameLength;
};

struct CListBatch {
    std::vector<CListEntry> entries;
    std::u16string names;
};

// What a refill keeps of the rows before it: the selected rows, the focused one and the
// one in view at the top, by name.
struct CListKeep {
    std::unordered_set<std::u16string> selected;
    std::u16string strFocused;
    std::u16string strTop;
};

// One fill, shared between the view and the worker that reads for it, so that a fill the
// view has given up (another folder, the pane gone) leaves the worker nothing to touch
// but this.
class CListFill {
public:
    CListFill(HWND hwndList, LPCWSTR pszFolder, int nHidden, BOOL bHideROM);
    CListFill(const CListFill&) = delete;
    CListFill& operator=(const CListFill&) = delete;

    // Hands the enumeration to a worker; FALSE when none takes it. A folder of a mount that
    // may answer slowly or never (bLong) gets a thread that holds up no other work.
    static BOOL Start(const std::shared_ptr<CListFill>& pFill, BOOL bLong);
    // The entries filed since the last call, oldest first, and whether the enumeration is
    // over with them.
    CListBatch Take(BOOL* pbDone);
    // No entry is filed, and no message posted, from now on; the worker stops soon.
    void Cancel();
    // The view's message has come (UI thread): the next filing, or Continue, posts again.
    void Received();
    // Asks for another slice, unless a message is on its way already.
    void Continue();

    // Where the view stands in this fill (UI thread only).
    BOOL m_bClearFirst = FALSE;  // the rows of before are still shown, until the first slice
    HCURSOR m_hOldCursor = nullptr;
    std::unique_ptr<CListKeep> m_pKeep;
    CListBatch m_taken;  // taken from the worker, not yet in the list
    std::size_t m_nTakenNext = 0;
    BOOL m_bDone = FALSE;         // the worker has filed its last entry
    double m_dMergeUsPerRow = 0;  // what the last slice's merge took for each of its rows
    DWORD m_dwLastCame = 0;       // GetTickCount at the start, then when entries last came in
    // Nothing came for a few seconds: the wait cursor has ended, the list shows nothing.
    BOOL m_bNotResponding = FALSE;
    // Why the folder could not be read (ERROR_SUCCESS: it was, to its end): set by the
    // worker before it files its last entry, read by the view once it has taken it.
    DWORD m_dwReadError = ERROR_SUCCESS;

    // The enumeration itself, on the worker, or on the caller's thread where no worker is
    // to be had (bWait FALSE: it then never waits for the view to take what it filed).
    void Enumerate(BOOL bWait = TRUE);

private:
    static DWORD FillOnWorker(LPVOID pv);
    // Files the batch being built; FALSE once cancelled.
    BOOL File(CListBatch& batch, BOOL bLast, BOOL bWait);

    const HWND m_hwndList;
    WCHAR m_szFolder[MAX_PATH];
    const int m_nHidden;
    const BOOL m_bHideROM;

    std::mutex m_mutex;
    std::condition_variable m_cvDrained;
    CListBatch m_filed;
    BOOL m_bFiledLast = FALSE;
    BOOL m_bCancelled = FALSE;
    // One message at a time: slices asked for by both sides would pile up, and a turn of
    // the loop would run them all one after the other.
    BOOL m_bPosted = FALSE;
};
