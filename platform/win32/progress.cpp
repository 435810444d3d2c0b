// The seam between the operations and whatever shows their progress: it folds the
// recursive levels into one operation and remembers a stop until the operation ends.
#include "platform/win32/progress.h"

namespace {

ProgressSink* g_pSink = nullptr;
int g_nDepth = 0;
BOOL g_bStopped = FALSE;

}  // namespace

BOOL ProgressBegin(LPCWSTR pszTitle)
{
    if (g_nDepth++ != 0)
        return FALSE;
    g_bStopped = FALSE;
    if (g_pSink != nullptr)
        g_pSink->Begin(pszTitle != nullptr ? pszTitle : u"");
    return TRUE;
}

BOOL ProgressEntry(LPCWSTR pszPath, ULONGLONG cbEntry)
{
    if (g_pSink == nullptr || g_nDepth == 0)
        return TRUE;
    if (g_bStopped)
        return FALSE;
    if (!g_pSink->Entry(pszPath != nullptr ? pszPath : u"", cbEntry))
        g_bStopped = TRUE;
    return !g_bStopped;
}

BOOL ProgressStopped()
{
    return g_bStopped;
}

void ProgressTotals(DWORD nEntries, ULONGLONG cbTotal)
{
    if (g_pSink != nullptr && g_nDepth == 1)
        g_pSink->Totals(nEntries, cbTotal);
}

void ProgressEnd()
{
    if (g_nDepth == 0 || --g_nDepth != 0)
        return;
    g_bStopped = FALSE;
    if (g_pSink != nullptr)
        g_pSink->End();
}

ProgressSink* SetProgressSink(ProgressSink* pSink)
{
    ProgressSink* pPrevious = g_pSink;
    g_pSink = pSink;
    return pPrevious;
}
