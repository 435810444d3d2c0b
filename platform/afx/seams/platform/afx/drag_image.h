// What the drag image of ImageList_BeginDrag shows now, for tests that follow a drag.
#pragma once

#include "platform/win32/window_types.h"

struct DragImageInfo {
    BOOL bRunning;   // between ImageList_BeginDrag and ImageList_EndDrag
    BOOL bShown;     // drawn in a window now
    POINT ptCorner;  // the image's upper-left corner, in screen coordinates
};

DragImageInfo AfxGetDragImageInfo();
