// Posted messages, timers and the modal state: how work beside the UI thread, and work
// that waits, reaches a window's message map on the UI thread.
#pragma once

#include "platform/win32/window_types.h"

// Queues a message for a window; callable from any thread. The window's map gets it on
// the UI thread once the current event is done, in the order of posting; a window that is
// gone by then never sees it. FALSE only when the message could not be queued.
BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Starts, or restarts, a timer of the window that sends it WM_TIMER with nIDEvent every
// uElapse milliseconds until KillTimer or the window's end. UI thread only. Returns
// nIDEvent, or 0 for a window that does not exist.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse);
BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent);

// Whether a modal message box or dialog is open: work that would change what the person
// sees under it waits until it has closed.
BOOL AfxIsModalActive();

// Kept by the platform around every modal box and dialog.
class AfxModalScope {
public:
    AfxModalScope();
    ~AfxModalScope();
    AfxModalScope(const AfxModalScope&) = delete;
    AfxModalScope& operator=(const AfxModalScope&) = delete;
};
