// Inside the platform only: the host of the application's file operations
// (platform/win32/file_operation.h), with its progress window.
#pragma once

// Once the QApplication exists: operations run beside the UI thread, their boxes are the
// application's message boxes, and long ones show their progress in a modal window.
void AfxInstallProgressWindow();

// How the window keeps time, in milliseconds from any fixed point; tests put a clock of
// their own in its place. Null restores the monotonic clock. Returns the previous one.
using ProgressClockFn = long long (*)();
ProgressClockFn AfxSetProgressClock(ProgressClockFn pfnClock);
// How long an operation runs before its window shows; negative restores the default.
// Returns the previous setting.
long long AfxSetProgressShowAfter(long long msShowAfter);

// An operation that is still running this long after it began shows the window, which
// then reads the operation this often.
constexpr long long kProgressShowAfterMs = 500;
constexpr int kProgressPaintEveryMs = 100;
