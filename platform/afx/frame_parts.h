// Inside the platform only: how a frame builds its menu and command bar on its widgets.
#pragma once

#include <QString>

#include <functional>

#include "platform/afx/framewnd.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

// Where a menu item or a command-bar button sends its command.
using AfxCommandSink = std::function<void(UINT nID)>;

// Builds menu resource nIDResource into pBar and puts the platform's menu into rMenu.
// A missing resource leaves the bar empty; the menu then knows no items.
void AfxBuildMenu(CMenu& rMenu, QMenuBar* pBar, UINT nIDResource, AfxCommandSink sink);
void AfxReleaseMenu(CMenu& rMenu);

// Makes rBar the command bar on pToolBar; buttons look their names up in menu
// nIDMenuResource when the string table has none for their command.
void AfxAttachCommandBar(CCommandBar& rBar, QToolBar* pToolBar, UINT nIDMenuResource, AfxCommandSink sink);
void AfxReleaseCommandBar(CCommandBar& rBar);
// Gives the bar the accessible interface of a command bar: every child named, nothing of
// no size among them.
void AfxMakeCommandBarAccessible(QToolBar* pToolBar);

// The text of a menu item without its mnemonic marks and key text: "Rena&me" -> "Rename".
QString AfxPlainMenuText(LPCWSTR pszText);

// The widget of a popup menu (null for a menu that is none), and the command of one of
// its actions (0 for none).
QMenu* AfxPopupWidget(const CMenu& rMenu);
UINT AfxPopupCommand(const CMenu& rMenu, const QAction* pAction);
