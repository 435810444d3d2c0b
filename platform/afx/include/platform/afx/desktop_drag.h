// Drags between this program and the rest of the desktop: a drop target that hears of every
// drag over a window, this program's own included, and a drag that carries a file list out
// to any other program.
#pragma once

#include <vector>

#include "platform/afx/foreign_files.h"
#include "platform/afx/geometry.h"
#include "platform/win32/types.h"

class CImageList;
class CWnd;

typedef DWORD DROPEFFECT;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;

// What a drag carries, while a drop target hears of it.
class COleDataObject {
public:
    // TRUE for the drag of AfxDoDragDrop in this program.
    BOOL IsFromThisProgram() const { return m_bFromThisProgram; }
    // What the program that drags allows.
    DROPEFFECT GetSourceEffects() const { return m_dwSourceEffects; }
    // Whether the drag offers files in any form.
    BOOL HasFiles() const;
    // The files as a block of the clipboard's "Shell IDList Array" format (LocalAlloc; the
    // caller frees it), as far as they lie on the device; null when none does. The files
    // offered but not taken go to *pLeftOut where given, each with its reason.
    HLOCAL GetFileBlock(std::vector<ForeignItem>* pLeftOut) const;

    const void* m_pData = nullptr;  // the platform's record of the drag
    BOOL m_bFromThisProgram = FALSE;
    DROPEFFECT m_dwSourceEffects = DROPEFFECT_NONE;
};

// Registered for a window, it hears of the drags over that window and every window in it.
// Points are in the registered window's client coordinates; the key state holds
// MK_CONTROL, MK_SHIFT and MK_LBUTTON as they are now.
class COleDropTarget {
public:
    COleDropTarget();
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    BOOL Register(CWnd* pWnd);
    void Revoke();

    // The effect that a drop here would have now; DROPEFFECT_NONE refuses it.
    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    // The drag left the window, or ended elsewhere.
    virtual void OnDragLeave(CWnd* pWnd);
    // The drop: returns the effect carried out (or to be carried out), DROPEFFECT_NONE for
    // a drop refused. The program that drags learns it at once, so a drop that takes long
    // does its work after this returns.
    virtual DROPEFFECT OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);

private:
    CWnd* m_pWnd = nullptr;
    void* m_pFilter = nullptr;
};

// A drag of a file-list block (the clipboard's "Shell IDList Array" block) that has left the
// program's windows: from now until the button is released it is the desktop's, and any
// program, this one included, may take it. The image, with the pointer at ptHotspot in it,
// follows the pointer. Returns the effect of the drop, DROPEFFECT_NONE when it was refused
// or cancelled. The block stays the caller's.
DROPEFFECT AfxDoDragDrop(CWnd* pSource, HLOCAL hFileBlock, CImageList* pImage, POINT ptHotspot, DROPEFFECT dwEffects);
