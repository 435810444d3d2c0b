// CImageList: a list of equally sized images, drawn from a bitmap resource or handed out by
// the shell; icons taken out of a list; and the drag image, one image of a list that
// follows the pointer.
#pragma once

#include "platform/win32/window_types.h"

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr UINT ILD_NORMAL = 0x0000;

class CImageList {
public:
    CImageList();
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Cuts bitmap resource nBitmapID into images cx pixels wide; crMask is transparent.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    // Holds a list that someone else owns (the shell's); it is not freed here.
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    int GetImageCount() const;

private:
    // The platform makes lists of its own (drag images) and hands them to their owner.
    friend struct ImageListData;

    HIMAGELIST m_hImageList;
    bool m_bOwner;
};

// A new icon of the image at i (the caller destroys it with DestroyIcon); null for no list or no such image.
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
// Frees an icon; null does nothing. TRUE on success.
BOOL DestroyIcon(HICON hIcon);

// One drag at a time. The image is drawn inside the main window of the window it is locked
// to, above everything in it, and lets the mouse through to what lies below; locked to the
// screen (a null window), it is hidden, as the drag never leaves the main window.

// Starts a drag of image iTrack; the pointer sits at (dxHotspot, dyHotspot) inside the
// image. FALSE for no list or image, or while a drag is running.
BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot);
// Shows the image locked to hwndLock, the pointer at (x, y) in its client coordinates (a
// null window: screen coordinates).
BOOL ImageList_DragEnter(HWND hwndLock, int x, int y);
// Moves the pointer to (x, y), in the coordinates of the last DragEnter.
BOOL ImageList_DragMove(int x, int y);
// Hides the image and ends the lock.
BOOL ImageList_DragLeave(HWND hwndLock);
// Ends the drag; the image is gone.
void ImageList_EndDrag();
// Shows or hides the image without changing the lock.
BOOL ImageList_DragShowNolock(BOOL fShow);
