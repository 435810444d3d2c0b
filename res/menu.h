// Menu IDR_MAINFRAME, the command bar's menu. Undo is greyed here although the frame
// handles it: the command only says that there is no undo. Menu IDR_CONTEXT_MENUS holds
// the panes' context menus, one popup each: a folder of the tree, a row of the list, and
// the list's folder itself (beside the rows); they raise the menu's own commands.
#pragma once

#include <iterator>

#include "platform/afx/resources.h"
#include "res/resource.h"

// Spells out the menus as flat rows in the order they appear, with no pointers between them: the
// first number of a row is its depth, and a popup owns the deeper rows that follow it until the
// depth falls back. "Arrange Icons" is an MF_POPUP at depth 1, so the six rows at depth 2 are its
// own, and the separator at depth 1 after them belongs to View again. Moving a row therefore can
// change its parent. Popups and separators raise no command and carry id 0. Text after a tab only
// shows a key; the binding itself is in res/accelerators.h, so change both together.
inline constexpr MenuEntry g_mainMenu[] = {
    {0, MF_POPUP, 0, u"&File"},
    {1, 0, ID_FILE_OPEN, u"&Open"},
    {1, 0, ID_FILE_NEW, u"&New Folder"},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_FILE_DELETE, u"&Delete"},
    {1, 0, ID_FILE_RENAME, u"Rena&me"},
    {1, 0, ID_FILE_PROPERTIES, u"P&roperties"},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_APP_ABOUT, u"&About..."},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_APP_EXIT, u"&Close"},

    {0, MF_POPUP, 0, u"&Edit"},
    {1, MF_GRAYED, ID_EDIT_UNDO, u"&Undo\tCtrl+Z"},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_EDIT_CUT, u"Cu&t\tCtrl+X"},
    {1, 0, ID_EDIT_COPY, u"&Copy\tCtrl+C"},
    {1, 0, ID_EDIT_PASTE, u"&Paste\tCtrl+V"},
    {1, 0, ID_EDIT_PASTE_SHORTCUT, u"Paste &Shortcut"},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_EDIT_SELECT_ALL, u"Select &All\tCtrl+A"},
    {1, 0, ID_EDIT_INVERT_SELECTION, u"&Invert Selection"},

    {0, MF_POPUP, 0, u"&View"},
    {1, 0, ID_VIEW_LARGE_ICONS, u"Lar&ge Icons"},
    {1, 0, ID_VIEW_SMALL_ICONS, u"S&mall Icons"},
    {1, 0, ID_VIEW_LIST, u"&List"},
    {1, 0, ID_VIEW_DETAILS, u"&Details"},
    {1, MF_SEPARATOR, 0, u""},
    {1, MF_POPUP, 0, u"Arrange &Icons"},
    {2, 0, ID_VIEW_SORT_NAME, u"by &Name"},
    {2, 0, ID_VIEW_SORT_TYPE, u"by &Type"},
    {2, 0, ID_VIEW_SORT_SIZE, u"by Si&ze"},
    {2, 0, ID_VIEW_SORT_DATE, u"by &Date"},
    {2, MF_SEPARATOR, 0, u""},
    {2, 0, ID_VIEW_AUTO_ARRANGE, u"&Auto"},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_VIEW_REFRESH, u"&Refresh"},
    {1, 0, ID_VIEW_OPTIONS, u"&Options..."},
};

// The key texts name more keys than the main menu does, such as F2, F5 and Alt+Enter, and each
// must match the accelerator for the same id. Entry offers neither Paste nor New Folder, and
// Contents, which is raised beside the rows, leaves out the commands that need a selected one.
inline constexpr MenuEntry g_contextMenus[] = {
    {0, MF_POPUP, 0, u"Folder"},
    {1, 0, ID_EDIT_CUT, u"Cu&t\tCtrl+X"},
    {1, 0, ID_EDIT_COPY, u"&Copy\tCtrl+C"},
    {1, 0, ID_EDIT_PASTE, u"&Paste\tCtrl+V"},
    {1, 0, ID_EDIT_PASTE_SHORTCUT, u"Paste &Shortcut"},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_FILE_DELETE, u"&Delete\tDelete"},
    {1, 0, ID_FILE_RENAME, u"Rena&me\tF2"},
    {1, 0, ID_FILE_PROPERTIES, u"P&roperties\tAlt+Enter"},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_FILE_NEW, u"&New Folder"},
    {1, 0, ID_VIEW_REFRESH, u"&Refresh\tF5"},

    {0, MF_POPUP, 0, u"Entry"},
    {1, 0, ID_FILE_OPEN, u"&Open\tEnter"},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_EDIT_CUT, u"Cu&t\tCtrl+X"},
    {1, 0, ID_EDIT_COPY, u"&Copy\tCtrl+C"},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_FILE_DELETE, u"&Delete\tDelete"},
    {1, 0, ID_FILE_RENAME, u"Rena&me\tF2"},
    {1, 0, ID_FILE_PROPERTIES, u"P&roperties\tAlt+Enter"},

    {0, MF_POPUP, 0, u"Contents"},
    {1, 0, ID_EDIT_PASTE, u"&Paste\tCtrl+V"},
    {1, 0, ID_EDIT_PASTE_SHORTCUT, u"Paste &Shortcut"},
    {1, MF_SEPARATOR, 0, u""},
    {1, 0, ID_FILE_NEW, u"&New Folder"},
    {1, 0, ID_VIEW_REFRESH, u"&Refresh\tF5"},
};

// Counts take in popup and separator rows, so g_mainMenu counts 37 and a new row needs no edit
// here. IDR_MAINFRAME also names an accelerator table, a bitmap, an icon and a string: ids are
// unique only within a kind.
inline constexpr MenuResource g_menus[] = {
    {IDR_MAINFRAME, g_mainMenu, static_cast<int>(std::size(g_mainMenu))},
    {IDR_CONTEXT_MENUS, g_contextMenus, static_cast<int>(std::size(g_contextMenus))},
};
