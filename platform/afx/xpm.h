// Inside the platform only: the resources' XPM images as pixmaps.
#pragma once

#include <QList>
#include <QPixmap>

// The image of an XPM resource. "None" is transparent, as XPM has it, and so is magenta
// (0xFF00FF), the mask colour of the device's bitmaps. Null for missing or broken data.
QPixmap AfxPixmapFromXpm(const char* const* ppXpm);

// A strip cut left to right into nImages images cx pixels wide; empty when the strip is
// narrower than that.
QList<QPixmap> AfxCutStrip(const QPixmap& strip, int cx, int nImages);
