// Feedback on long work, as the core services see it: a file operation says when it
// starts, names each entry before it handles it and learns whether the user asked it to
// stop, without needing a window of its own. The window framework puts its progress window
// behind it at start-up; until then, and in tests of the operations, every call is a no-op
// and nothing is ever stopped.
//
// The calls sit on the operations' hot paths (one per entry of a 20,000-file copy): they
// allocate nothing, and without a sink they cost a test and a return.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

using ULONGLONG = std::uint64_t;

// One long operation starts. The recursive operations call this at every level: only the
// outermost begin and end count, so a copy of a tree is one operation. TRUE for the
// outermost begin, so that only it states the totals.
BOOL ProgressBegin(LPCWSTR pszTitle);
// The operation is about to handle this entry (cbEntry: the bytes it will write for it, 0
// when bytes mean nothing). FALSE when the user asked to stop: the operation then leaves
// this entry alone and ends at once, at every level, reporting nothing more. Once FALSE,
// FALSE for every later entry of the same operation.
BOOL ProgressEntry(LPCWSTR pszPath, ULONGLONG cbEntry);
// Whether the current operation was asked to stop: for a level that has more to do after
// a deeper one returned (a folder removed once its contents have gone).
BOOL ProgressStopped();
// The whole work, when the operation knows it without looking further: nEntries entries
// (every ProgressEntry of the operation) and cbTotal bytes (0: none to count). Only the
// outermost level's call counts.
void ProgressTotals(DWORD nEntries, ULONGLONG cbTotal);
void ProgressEnd();

// What shows the progress to the user. Called only for the outermost operation, and only
// between its Begin and End.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void Begin(LPCWSTR pszTitle) = 0;
    virtual void Totals(DWORD nEntries, ULONGLONG cbTotal) = 0;
    // FALSE to stop the operation before this entry.
    virtual BOOL Entry(LPCWSTR pszPath, ULONGLONG cbEntry) = 0;
    virtual void End() = 0;
};

// Returns the previous sink; null: every call is a no-op again. Not to be changed while an
// operation runs.
ProgressSink* SetProgressSink(ProgressSink* pSink);
