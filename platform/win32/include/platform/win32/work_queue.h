// Work beside the UI thread: a small pool of worker threads, one per core up to a few,
// that runs queued routines in the order queued. Routines must not touch windows; they
// report back with PostMessage.
#pragma once

#include "platform/win32/types.h"

using LPVOID = void*;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID lpParameter);

constexpr DWORD WT_EXECUTEDEFAULT = 0x00000000;
// The routine may wait long (on a mount that answers slowly or not at all): when no worker
// is idle, a thread beyond the pool's own is started for it, so that it holds up no other.
constexpr DWORD WT_EXECUTELONGFUNCTION = 0x00000010;

// Queues pfn(pvContext) for a worker thread. FALSE (ERROR_NOT_ENOUGH_MEMORY) when it could
// not be queued; the routine then never runs and the caller still owns the context.
BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE pfn, LPVOID pvContext, DWORD dwFlags);

// How many queued routines have not returned yet, running or waiting.
DWORD GetPendingWorkItemCount();

// At the program's end the pool takes no more work, ends its idle threads, and leaves
// those still inside a routine to the end of the process: a routine blocked in the kernel
// (a mount that stopped answering) never holds the exit up.

// The number of worker threads of the pool.
DWORD GetWorkerThreadCount();

// For tests: while held, queued routines wait and none starts; letting go starts them in
// order. A hold does not stop a routine that runs already.
void HoldWorkItems(BOOL bHold);
// For tests: while held, the next nRoutines queued routines start all the same, in order.
void LetWorkItemsThrough(DWORD nRoutines);
// Whether the routines are held (for test fixtures that wait on work).
BOOL AreWorkItemsHeld();
