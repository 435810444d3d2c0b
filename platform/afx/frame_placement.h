// Inside the platform only: where a frame window opens, and remembering it. The profile
// keeps the place in section "Window": "Left" and "Top" of the window's frame, "Width" and
// "Height" of its inside, in the desktop's pixels, and "Maximized" (1 or 0).
#pragma once

class QWidget;

// The place last saved, when it is whole and still on a screen; otherwise two thirds of
// the screen's room, centred, but no smaller than the tree and the four columns need.
void AfxPlaceFrame(QWidget* pFrame);
void AfxSaveFramePlacement(const QWidget* pFrame);
