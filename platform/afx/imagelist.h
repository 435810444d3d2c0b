// CImageList: a list of equally sized images, drawn from a bitmap resource or handed out by
// the shell.
#pragma once

#include "platform/win32/window_types.h"

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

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
    HIMAGELIST m_hImageList;
    bool m_bOwner;
};
