// Inside the platform only: the progress window behind the core services' progress seam
// (platform/win32/progress.h).
#pragma once

// Once the QApplication exists: long operations show their progress in a modal window.
void AfxInstallProgressWindow();

// How the window keeps time, in milliseconds from any fixed point; tests put a clock of
// their own in its place. Null restores the monotonic clock. Returns the previous one.
using ProgressClockFn = long long (*)();
ProgressClockFn AfxSetProgressClock(ProgressClockFn pfnClock);

// An operation that is still running this long after it began shows the window; the
// window then takes its events at most this often.
constexpr long long kProgressShowAfterMs = 1000;
constexpr long long kProgressPumpEveryMs = 50;
