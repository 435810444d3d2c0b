// Widths that the system keeps in the handheld's pixels (the tree pane's, the list's
// columns) and the desktop's pixels that show them. The desktop's font is wider than the
// handheld's, so a width in handheld pixels is scaled by the ratio of the desktop font's
// average character width to the handheld system font's (5 pixels at 8 points): what fit
// on the handheld fits here.
#pragma once

// A handheld width in the desktop's pixels, and back; each rounds to the nearest pixel.
// A width shown unchanged is kept as it was read, so that nothing drifts by rounding:
// callers compare the pixels they set with what the widget has before converting back.
int AfxDeviceToPixels(int cxDevice);
int AfxPixelsToDevice(int cxPixels);
// The ratio in force (1 without a desktop font).
double AfxDeviceScale();
