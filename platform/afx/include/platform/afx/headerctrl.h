// The column header of a list control's details view, through wrappers named after the
// header's messages. It carries each column's format, and with it the sort mark that shows
// which column the rows are sorted by and which way.
#pragma once

#include "platform/win32/types.h"

class CWnd;

constexpr UINT HDI_FORMAT = 0x0004;

constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
constexpr int HDF_JUSTIFYMASK = 0x0003;
// The sort mark: at most one column has it; a second one set moves it there.
constexpr int HDF_SORTDOWN = 0x0200;
constexpr int HDF_SORTUP = 0x0400;

// Only the format is carried (HDI_FORMAT); the headings and widths go through the list.
struct HDITEMW {
    UINT mask;
    int fmt;
};

class CHeaderCtrl {
public:
    // pWnd is the list control's window, whose details view holds the header.
    explicit CHeaderCtrl(CWnd* pWnd) : m_pWnd(pWnd) {}

    int GetItemCount() const;
    BOOL GetItem(int nPos, HDITEMW* pHeaderItem) const;
    BOOL SetItem(int nPos, const HDITEMW* pHeaderItem);

private:
    CWnd* m_pWnd;
};
