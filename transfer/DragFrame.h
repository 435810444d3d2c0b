// The start of a drag, shared by both panes.
#pragma once

#include "transfer/FrameLinks.h"

// The end of a drag's start, the same from either pane once it has made its image and
// list: the image shown locked to the pane at pt (the pane's client coordinates) with the
// pointer 16 pixels right of and below its corner, the frame holding the drag, the pane
// under the pointer and the mouse (FrameDrag.cpp).
void StartFrameDrag(const CFrameLinks& frame, CWnd* pPane, CImageList* pDragImage, POINT pt);
