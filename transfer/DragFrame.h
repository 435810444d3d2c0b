// The main frame that holds a pane's drag: its list, image and the pane under the pointer.
#pragma once

#include "app/MainFrame.h"

inline CMainFrame* GetDragFrame(const CWnd* pPane)
{
    CFrameWnd* pFrame = pPane->GetParentFrame();
    return pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? static_cast<CMainFrame*>(pFrame) : nullptr;
}

// The end of a drag's start, the same from either pane once it has made its image and
// list: the image shown locked to the pane at pt (the pane's client coordinates) with the
// pointer 16 pixels right of and below its corner, the frame holding the drag, the pane
// under the pointer and the mouse (FrameDrag.cpp).
void StartFrameDrag(CMainFrame* pFrame, CWnd* pPane, CImageList* pDragImage, POINT pt);
