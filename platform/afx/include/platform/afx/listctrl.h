// The list control of a list view, through wrappers named after the control's messages.
// Its rows are plain records (text per column, image, state, item data), sorted by the
// caller's comparison, so that a folder of many entries lists and sorts quickly.
#pragma once

#include "platform/afx/geometry.h"
#include "platform/afx/headerctrl.h"

class CWnd;
class CImageList;

constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;

constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;

constexpr int LVNI_ALL = 0x0000;
constexpr int LVNI_FOCUSED = 0x0001;
constexpr int LVNI_SELECTED = 0x0002;
constexpr int LVNI_DROPHILITED = 0x0008;

constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;

constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;

constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEM = 0x000E;

// GetItemRect: the whole row, its icon, its label.
constexpr UINT LVIR_BOUNDS = 0;
constexpr UINT LVIR_ICON = 1;
constexpr UINT LVIR_LABEL = 2;

constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
constexpr UINT LVN_BEGINDRAG = static_cast<UINT>(-109);
constexpr UINT LVN_BEGINLABELEDITW = static_cast<UINT>(-175);
constexpr UINT LVN_ENDLABELEDITW = static_cast<UINT>(-176);

struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};

// LVN_COLUMNCLICK (iSubItem the column), LVN_BEGINDRAG (iItem the row), NM_DBLCLK.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};

// LVN_BEGINLABELEDITW, LVN_ENDLABELEDITW: item.pszText is null when the edit was
// cancelled. At the end, the result TRUE keeps the new text as the label.
struct NMLVDISPINFOW {
    NMHDR hdr;
    LVITEMW item;
};

using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
// A key of the item data that agrees with the comparison: where two keys differ, the
// comparison orders the items as the keys do; where they are equal, it decides alone. A
// sort calls it once per row instead of reading every row's data at each comparison.
using PFNLVSORTKEY = DWORD (*)(LPARAM lParam, LPARAM lParamSort);
// The file that the row with item data lParamItem shows: its device path and last-write
// time. FALSE for a row that shows no file's picture (a folder).
using PFNLVGETFILE = BOOL (*)(LPARAM lParamItem, LPWSTR pszPath, int cchPath, FILETIME* pftWrite, LPARAM lParamSource);

class CListCtrl {
public:
    explicit CListCtrl(CWnd* pWnd) : m_pWnd(pWnd), m_header(pWnd) {}

    int InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    // Where the large icons view finds each row's file, to show the picture of a picture,
    // or that which the desktop's thumbnailers made, in place of the icon. Null: icons only.
    BOOL SetFileSource(PFNLVGETFILE pfn, LPARAM lParamSource);
    // The text shown in the list's empty area while it has no rows (why a folder shows
    // nothing); "" or null for none.
    BOOL SetEmptyText(LPCWSTR lpszText);
    // Copies that text into lpszText and returns its length; 0 and "" when it does not fit.
    int GetEmptyText(LPWSTR lpszText, int nLen) const;
    // The details view's column header; it lives as long as the control.
    CHeaderCtrl* GetHeaderCtrl() { return &m_header; }

    int GetItemCount() const;
    // Returns the index of the new row, or -1.
    int InsertItem(const LVITEMW* pItem);
    int InsertItem(int nItem, LPCWSTR lpszItem, int nImage);
    // The row with the texts of its sub-items 1 to nSubItems (null or empty: none), in one
    // step where SetItemText for each remakes the row's texts each time.
    int InsertItem(const LVITEMW* pItem, const LPCWSTR* ppszSubItems, int nSubItems);
    BOOL SetItem(const LVITEMW* pItem);
    BOOL GetItem(LVITEMW* pItem) const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL SetItemText(int nItem, int nSubItem, LPCWSTR lpszText);
    int GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const;
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    // The next row after nItem (-1: from the start) with all the LVNI_ flags asked for.
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;

    // Sorts every row with the caller's comparison of item data.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
    // The same order for a list whose rows before nSortedItems are in it already (a listing
    // that arrives in parts): the rest are sorted and merged among them, at the cost of
    // the rows added rather than of the whole list.
    // With pfnKey, each row's key is computed once, kept, and compared first.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData, int nSortedItems, PFNLVSORTKEY pfnKey = nullptr);
    // Starts editing the row's label in place; the view gets LVN_BEGINLABELEDITW.
    BOOL EditLabel(int nItem);
    BOOL IsEditingLabel() const;
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    // The first row in view (0 for an empty list).
    int GetTopIndex() const;
    BOOL GetItemRect(int nItem, RECT* lpRect, UINT nCode) const;
    // Repaints the row.
    BOOL Update(int nItem);
    // A new image list (the caller deletes it) of one image: the row's icon and label as
    // the view shows them; *lpPoint gets the image's upper-left corner in the list's client
    // coordinates. Null for no such row.
    CImageList* CreateDragImage(int nItem, LPPOINT lpPoint);

    CWnd* GetWindow() const { return m_pWnd; }

private:
    CWnd* m_pWnd;
    CHeaderCtrl m_header;
};
