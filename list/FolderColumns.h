// The list's columns as one table. A column stands at its index here, and everything the
// pane does with a column (the heading, the stored width, the row texts, the sort) goes
// through its row. What the profile keeps of a column (its width entry, and its number as
// a sort key and direction bit) belongs to the column itself, so a profile written before
// a column was added still means the same columns.
#pragma once

#include "platform/win32/types.h"

struct ListItemData;

// The columns in the order they stand. The name is the row's label, sub-item 0.
enum FolderColumnIndex : int { kColumnName, kColumnSize, kColumnType, kColumnModified, kColumnCount };

// The texts of one row.
struct RowText {
    int nIcon;
    WCHAR szName[MAX_PATH];  // the label
    WCHAR szSize[20];        // empty for a folder
    WCHAR szType[MAX_PATH];
    WCHAR szDate[32];
};

struct FolderColumn {
    LPCWSTR pszHeading;
    int nFormat;  // LVCFMT_LEFT or LVCFMT_RIGHT
    LPCWSTR pszWidthEntry;
    int nDefaultWidth;
    int nSortKey;            // its number in "SortColumn", and its bit in "SortState"
    BOOL bFallingByDefault;  // a clear direction bit sorts the largest value first
    // The field of the row's texts that the column shows.
    LPCWSTR (*pfnText)(const RowText& row);
    // Sets that field from the entry alone. Null for the name and the type, which come
    // from the display options and the row's one shell lookup.
    void (*pfnFormat)(const WIN32_FIND_DATAW& data, RowText& row);
    // The column's key of two records, rising: negative when the first has the lesser.
    int (*pfnCompare)(const ListItemData& first, const ListItemData& second);
};

extern const FolderColumn kFolderColumns[kColumnCount];

// The index of the column whose sort key is nKey; -1 for a number that is no column's key.
int FolderColumnOfKey(int nKey);
