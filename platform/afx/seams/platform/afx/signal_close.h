// Ending on a signal as on a person's close. The desktop sends SIGTERM at logout, a terminal
// SIGINT for Ctrl+C and SIGHUP when it goes away; each of them closes the main window through
// WM_CLOSE, so that the panes save their settings, instead of killing the process with its
// settings unsaved.
#pragma once

#include <memory>

// How long a close that a signal asked for may take before the process ends without it.
constexpr unsigned kSignalCloseGraceSeconds = 2;

// From after the QApplication is made until before it goes: while this lives, SIGTERM, SIGINT
// and SIGHUP (those not ignored when the program started) close the main window once the UI
// thread is back in its main loop. Popup menus, message boxes and modal dialogs on the way
// are dismissed as Escape would (a progress window so asks its operation to stop), until none
// is left. A second signal ends the process at once, killed by it; a close not reached within
// kSignalCloseGraceSeconds ends it then, killed by the signal that asked. Only one may live at
// a time.
class AfxSignalClose {
public:
    AfxSignalClose();
    ~AfxSignalClose();
    AfxSignalClose(const AfxSignalClose&) = delete;
    AfxSignalClose& operator=(const AfxSignalClose&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_pState;
};
