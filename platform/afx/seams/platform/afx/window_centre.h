// Inside the platform only: where a dialog, a message box or the help window opens: centred
// over the main window, and whole on the main window's screen.
#pragma once

class QWidget;

// Moves the top-level window (and, where it is larger than the screen's room, sizes it
// down) before it is shown.
void AfxCentreOverMainWindow(QWidget* pWindow);
