// The main frame that holds a pane's drag: its list, image and the pane under the pointer.
#pragma once

#include "app/MainFrame.h"

inline CMainFrame* GetDragFrame(const CWnd* pPane)
{
    CFrameWnd* pFrame = pPane->GetParentFrame();
    return pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? static_cast<CMainFrame*>(pFrame) : nullptr;
}
