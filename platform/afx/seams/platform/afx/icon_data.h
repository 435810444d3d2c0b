// Inside the platform only: what an icon handle (HICON) points at. The image is shared
// with the list it came from, never tied to that list's life.
#pragma once

#include <QPixmap>

struct HICON__ {
    QPixmap image;
};
