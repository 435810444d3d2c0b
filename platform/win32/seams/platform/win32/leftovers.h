// What a copy or a move cut short leaves behind. Unfinished copies and moves are written
// under temporary names in their target folder; no search ever yields those. One whose
// process has ended is a leftover that nothing will finish: a search that comes across
// it has it removed, on a worker, so that the caller never waits for a large tree to go.
#pragma once

#include "platform/win32/types.h"

// For tests: waits until every removal of a leftover queued so far is done; FALSE when
// dwMilliseconds passed first.
BOOL WaitForLeftoverRemovals(DWORD dwMilliseconds);
