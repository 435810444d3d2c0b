// The list's fill beside the UI: the worker's enumeration, and the slices in which the view
// takes its entries into the rows.
#include "list/FolderFill.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>

#include "fileops/FileFinder.h"
#include "list/FolderView.h"
#include "platform/afx/posted_message.h"
#include "platform/win32/mounts.h"
#include "platform/win32/work_queue.h"

namespace {

// A batch is filed when it holds this many entries, or when its first entry has waited
// this long: the first rows show at once, and a slow file system still shows its rows
// as they come.
constexpr std::size_t kBatchEntries = 4096;
// The first batch is about a screenful, so that rows show while the rest is read.
constexpr std::size_t kFirstBatchEntries = 256;
constexpr DWORD kFileAfterMs = 25;
// The worker waits while this many entries wait for the view: a folder listed faster than
// the rows are made never holds all of its entries twice.
constexpr std::size_t kMostWaiting = 65536;
// How long one slice of rows, made and merged, may hold the UI thread. The view lays out
// all its rows again after it, which at a million rows takes about as long again.
constexpr double kSliceUs = 25000;
constexpr double kFirstSliceUs = 3000;
// How often the view looks whether its fill has stopped answering.
constexpr UINT kAnswerCheckMs = 500;

std::atomic<std::size_t> g_nPartForTest{0};

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

std::size_t BatchEntries(bool bFirst)
{
    const std::size_t n = g_nPartForTest.load(std::memory_order_relaxed);
    return n != 0 ? n : bFirst ? kFirstBatchEntries : kBatchEntries;
}

}  // namespace

void SetListFillPartForTest(std::size_t nEntries)
{
    g_nPartForTest.store(nEntries, std::memory_order_relaxed);
}

CListFill::CListFill(HWND hwndList, LPCWSTR pszFolder, int nHidden, BOOL bHideROM)
    : m_hwndList(hwndList),
      m_nHidden(nHidden),
      m_bHideROM(bHideROM)
{
    if (!CopyText(m_szFolder, pszFolder))
        m_szFolder[0] = 0;
}

BOOL CListFill::Start(const std::shared_ptr<CListFill>& pFill, BOOL bLong)
{
    auto* pHeld = new (std::nothrow) std::shared_ptr<CListFill>(pFill);
    if (!pHeld)
        return FALSE;
    if (QueueUserWorkItem(&CListFill::FillOnWorker, pHeld, bLong ? WT_EXECUTELONGFUNCTION : WT_EXECUTEDEFAULT))
        return TRUE;
    delete pHeld;
    return FALSE;
}

DWORD CListFill::FillOnWorker(LPVOID pv)
{
    std::unique_ptr<std::shared_ptr<CListFill>> pHeld(static_cast<std::shared_ptr<CListFill>*>(pv));
    (*pHeld)->Enumerate();
    return 0;
}

void CListFill::Enumerate(BOOL bWait)
{
    CListBatch batch;
    bool bFirstBatch = true;
    DWORD dwFirstWaiting = 0;
    CFileFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;
    BOOL bFound = FALSE;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bFound = !m_bCancelled;
    }
    for (bFound = bFound && finder.FindFirst(&pFindData, m_szFolder); bFound; bFound = finder.FindNext(&pFindData)) {
        if (CFolderView::IsFilteredOutBy(pFindData, m_nHidden, m_bHideROM))
            continue;
        const std::size_t nName = static_cast<std::size_t>(lstrlenW(pFindData->cFileName));
        if (batch.entries.empty())
            dwFirstWaiting = GetTickCount();
        batch.entries.push_back({pFindData->ftLastWriteTime, pFindData->dwFileAttributes, pFindData->nFileSizeLow,
                                 pFindData->nFileSizeHigh, static_cast<std::uint32_t>(batch.names.size()),
                                 static_cast<std::uint32_t>(nName)});
        batch.names.append(pFindData->cFileName, nName);
        if (batch.entries.size() >= BatchEntries(bFirstBatch) || GetTickCount() - dwFirstWaiting >= kFileAfterMs) {
            bFirstBatch = false;
            if (!File(batch, FALSE, bWait))
                break;
        }
    }
    // A search ends with "no more" (or, for an empty folder, "none found"); anything else
    // is a folder that could not be read, which the view says rather than look empty.
    const DWORD dwEnd = bFound ? ERROR_SUCCESS : GetLastError();
    delete pFindData;
    finder.Close();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dwReadError = dwEnd == ERROR_NO_MORE_FILES || dwEnd == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : dwEnd;
    }
    File(batch, TRUE, bWait);
}

BOOL CListFill::File(CListBatch& batch, BOOL bLast, BOOL bWait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cvDrained.wait(lock, [this, bWait] { return !bWait || m_bCancelled || m_filed.entries.size() < kMostWaiting; });
    if (m_bCancelled)
        return FALSE;
    const bool bFirst = m_filed.entries.empty() && !m_bFiledLast;
    if (m_filed.entries.empty()) {
        std::swap(m_filed, batch);
    } else {
        const auto nShift = static_cast<std::uint32_t>(m_filed.names.size());
        for (CListEntry entry : batch.entries) {
            entry.nNameAt += nShift;
            m_filed.entries.push_back(entry);
        }
        m_filed.names += batch.names;
    }
    batch.entries.clear();
    batch.names.clear();
    m_bFiledLast = bLast;
    // One message for what waits: the view takes everything filed by the time it looks.
    // Posted under the lock, so that no message follows a Cancel.
    if ((bFirst || bLast) && !m_bPosted)
        m_bPosted = PostMessage(m_hwndList, WM_LIST_ENTRIESREAD, 0, 0);
    return TRUE;
}

void CListFill::Received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPosted = FALSE;
}

void CListFill::Continue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bPosted && !m_bCancelled)
        m_bPosted = PostMessage(m_hwndList, WM_LIST_ENTRIESREAD, 0, 0);
}

CListBatch CListFill::Take(BOOL* pbDone)
{
    CListBatch taken;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(taken, m_filed);
        *pbDone = m_bFiledLast;
    }
    m_cvDrained.notify_all();
    return taken;
}

void CListFill::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bCancelled = TRUE;
        m_filed = {};
    }
    m_cvDrained.notify_all();
}

// ---- The view's side --------------------------------------------------------------------

BOOL CFolderView::IsFilling() const
{
    return m_pFill != nullptr;
}

BOOL CFolderView::IsNotResponding() const
{
    return m_pFill && m_pFill->m_bNotResponding;
}

void CFolderView::StartFill(BOOL bSameFolder, std::unique_ptr<CListKeep> pKeep)
{
    HCURSOR hOldCursor;
    BOOL bClearFirst = bSameFolder;
    if (m_pFill) {
        // Overtaken: what it has filed is dropped, and the cursor it took is put back at
        // the end of this one.
        m_pFill->Cancel();
        hOldCursor = m_pFill->m_hOldCursor;
        // One that had stopped answering had ended the wait cursor: this one shows it again.
        if (m_pFill->m_bNotResponding)
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        m_pFill.reset();
    } else {
        hOldCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }
    if (!bSameFolder) {
        // Another folder: none of the rows of before stays while it fills, nor what was
        // said of the folder before.
        SetRedraw(FALSE);
        ClearRows();
        GetListCtrl().SetEmptyText(nullptr);
        SetRedraw(TRUE);
    }
    auto pFill = std::shared_ptr<CListFill>(
        new (std::nothrow) CListFill(GetSafeHwnd(), m_szFolder, m_dlgOptions.m_nHidden, m_dlgOptions.m_bHideROM));
    if (!pFill) {
        SetCursor(hOldCursor);
        return;
    }
    pFill->m_bClearFirst = bClearFirst;
    pFill->m_hOldCursor = hOldCursor;
    pFill->m_pKeep = std::move(pKeep);
    pFill->m_dwLastCame = GetTickCount();
    m_pFill = pFill;
    DWORD dwKind = FILE_SYSTEM_LOCAL;
    ULONGLONG nMount = 0;
    GetFolderFileSystem(m_szFolder[0] ? m_szFolder : u"\\", &dwKind, &nMount);
    const BOOL bLong = dwKind != FILE_SYSTEM_LOCAL;
    SetTimer(GetSafeHwnd(), TIMER_FILL_ANSWER, kAnswerCheckMs);
    // No worker to be had: the folder is read here, and its rows come in as they would.
    if (!CListFill::Start(pFill, bLong))
        pFill->Enumerate(FALSE);
}

void CFolderView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_FREE_RECORDS) {
        FreeSomeRecords(FALSE);
        return;
    }
    if (nIDEvent != TIMER_FILL_ANSWER)
        return;
    if (!m_pFill) {
        KillTimer(GetSafeHwnd(), TIMER_FILL_ANSWER);
        return;
    }
    CListFill& fill = *m_pFill;
    if (fill.m_bNotResponding || GetTickCount() - fill.m_dwLastCame < m_dwFillAnswerMs)
        return;
    // The folder has stopped answering, as the tree dims its item after as long: the wait
    // cursor, which would hold over the whole window, ends, and rows kept from before, which
    // may no longer be there, go. The rows come in still if it answers later.
    fill.m_bNotResponding = TRUE;
    SetCursor(fill.m_hOldCursor);
    if (fill.m_bClearFirst) {
        SetRedraw(FALSE);
        ClearRows();
        SetRedraw(TRUE);
        fill.m_bClearFirst = FALSE;
    }
}

void CFolderView::StopFill()
{
    if (!m_pFill)
        return;
    m_pFill->Cancel();
    SetCursor(m_pFill->m_hOldCursor);
    m_pFill.reset();
}

LRESULT CFolderView::OnEntriesRead(WPARAM, LPARAM)
{
    if (!m_pFill)
        return 0;
    std::shared_ptr<CListFill> pFill = m_pFill;
    pFill->Received();
    const auto start = Clock::now();
    CListCtrl& list = GetListCtrl();

    SetRedraw(FALSE);
    if (pFill->m_bClearFirst) {
        // The same folder again: its rows of before stayed until now, so that a refill
        // after a command shows no empty list in between.
        ClearRows();
        pFill->m_bClearFirst = FALSE;
    }
    const int nBefore = list.GetItemCount();
    int nIndex = nBefore;
    // The first rows are painted before any more are made.
    const double dBudgetUs = nBefore == 0 ? kFirstSliceUs : kSliceUs;
    // It answers, late or not.
    pFill->m_dwLastCame = GetTickCount();
    pFill->m_bNotResponding = FALSE;
    WIN32_FIND_DATAW findData;
    std::memset(&findData, 0, sizeof findData);
    const std::size_t nMostRows = g_nPartForTest.load(std::memory_order_relaxed);
    for (unsigned n = 0;; ++n) {
        CListBatch& taken = pFill->m_taken;
        if (pFill->m_nTakenNext >= taken.entries.size()) {
            if (pFill->m_bDone)
                break;
            taken = pFill->Take(&pFill->m_bDone);
            pFill->m_nTakenNext = 0;
            if (taken.entries.empty())
                break;
        }
        // The rows made so far and their merge, as the last merge went, fill the slice.
        if ((n & 63) == 63 && MicrosecondsSince(start) + (nIndex - nBefore) * pFill->m_dMergeUsPerRow >= dBudgetUs)
            break;
        if (nMostRows != 0 && n >= nMostRows)
            break;
        const CListEntry& entry = taken.entries[pFill->m_nTakenNext++];
        findData.ftLastWriteTime = entry.ftLastWriteTime;
        findData.dwFileAttributes = entry.dwFileAttributes;
        findData.nFileSizeLow = entry.nFileSizeLow;
        findData.nFileSizeHigh = entry.nFileSizeHigh;
        std::memcpy(findData.cFileName, taken.names.data() + entry.nNameAt, entry.nNameLength * sizeof(WCHAR));
        findData.cFileName[entry.nNameLength] = 0;
        AddItem(nIndex, &findData);
        if (list.GetItemCount() <= nIndex)
            continue;
        if (const CListKeep* pKeep = pFill->m_pKeep.get()) {
            const std::u16string strName(findData.cFileName, entry.nNameLength);
            UINT nState = 0;
            if (pKeep->selected.count(strName) != 0)
                nState |= LVIS_SELECTED;
            if (!pKeep->strFocused.empty() && strName == pKeep->strFocused)
                nState |= LVIS_FOCUSED;
            if (nState)
                list.SetItemState(nIndex, nState, nState);
        }
        ++nIndex;
    }
    // The slice goes in among the rows already listed, in the sort order.
    if (nIndex > nBefore) {
        const auto merging = Clock::now();
        list.SortItems(&CFolderView::CompareFunc, reinterpret_cast<DWORD_PTR>(this), nBefore,
                       &CFolderView::SortKeyFunc);
        // A slice of a few rows says little of what a row costs.
        if (nIndex - nBefore >= 256)
            pFill->m_dMergeUsPerRow = MicrosecondsSince(merging) / (nIndex - nBefore);
    }
    SetRedraw(TRUE);

    if (pFill->m_nTakenNext < pFill->m_taken.entries.size())
        pFill->Continue();  // the rest after the input
    else if (pFill->m_bDone)
        EndFill();
    return 0;
}

void CFolderView::EndFill()
{
    std::shared_ptr<CListFill> pFill = std::move(m_pFill);
    KillTimer(GetSafeHwnd(), TIMER_FILL_ANSWER);
    CListCtrl& list = GetListCtrl();
    // The row that was at the top comes back there: from below, the view stops with it at
    // the top.
    if (pFill->m_pKeep && !pFill->m_pKeep->strTop.empty()) {
        int nTop = -1;
        for (int i = 0; i < list.GetItemCount() && nTop < 0; ++i) {
            const ListItemData* pRecord = GetItemRecord(i);
            if (pRecord && pFill->m_pKeep->strTop == pRecord->szName)
                nTop = i;
        }
        if (nTop > 0) {
            list.EnsureVisible(list.GetItemCount() - 1, FALSE);
            list.EnsureVisible(nTop, FALSE);
        }
    }
    ShowReadError(pFill->m_dwReadError);
    SetCursor(pFill->m_hOldCursor);
}

void CFolderView::ShowReadError(DWORD dwError)
{
    CListCtrl& list = GetListCtrl();
    if (dwError == ERROR_SUCCESS) {
        list.SetEmptyText(nullptr);
        return;
    }
    // The search names the folder it lies in when the folder itself is gone.
    if (dwError == ERROR_PATH_NOT_FOUND)
        dwError = ERROR_FILE_NOT_FOUND;
    WCHAR szReason[MAX_PATH];
    if (!FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError, 0, szReason,
                        MAX_PATH, nullptr))
        szReason[0] = 0;
    WCHAR szText[MAX_PATH + 64];
    if (!szReason[0] || FormatText(szText, u"This folder cannot be read: %s", szReason) < 0)
        CopyText(szText, u"This folder cannot be read.");
    list.SetEmptyText(szText);
}
