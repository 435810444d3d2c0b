// What a pane takes from the main frame, handed to it when the frame creates the panes:
// the frame's drag members by address, the window that holds the mouse while a drag runs,
// the frame's m_bLabelEditing, which keeps the accelerators off during an edit, and the
// record that the panes' changes go into for Undo. The panes never look at the frame itself.
#pragma once

#include "platform/afx/imagelist.h"
#include "platform/afx/wnd.h"

class CLastChange;

struct CFrameLinks {
    CWnd* pDragFrame = nullptr;          // holds the mouse capture while a drag runs
    CWnd** ppDragView = nullptr;         // the frame's m_pDragView
    CImageList** ppDragImage = nullptr;  // the frame's m_pDragImage
    BOOL* pbLabelEditing = nullptr;      // the frame's m_bLabelEditing
    CLastChange* pLastChange = nullptr;  // the frame's record of the last change, for Undo

    BOOL IsDragging() const { return ppDragImage && *ppDragImage; }
    void SetLabelEditing(BOOL bEditing) const
    {
        if (pbLabelEditing)
            *pbLabelEditing = bEditing;
    }
};
