// String table: the frame's title string and the command prompts. Before the line break
// is a command's prompt, after it its short name.
#pragma once

#include "platform/afx/resources.h"
#include "res/resource.h"

inline constexpr StringEntry g_strings[] = {
    {IDR_MAINFRAME, u"Folvane\n\nFolvane\n\n\nFolvane.Document\nFolvane Document"},
    {AFX_IDS_IDLEMESSAGE, u"For Help, press F1"},
    {AFX_IDS_HELPMODEMESSAGE, u"Select an object on which to get Help"},
    {ID_FILE_NEW, u"Create a new folder\nNew"},
    {ID_FILE_OPEN, u"Open an existing file or folder\nOpen"},
    {ID_EDIT_COPY, u"Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_CUT, u"Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_FIND, u"Find the specified text\nFind"},
    {ID_EDIT_PASTE, u"Insert Clipboard contents\nPaste"},
    {ID_EDIT_SELECT_ALL, u"Select the entire document\nSelect All"},
    {ID_EDIT_UNDO, u"Undo the last action\nUndo"},
    {ID_EDIT_REDO, u"Redo the previously undone action\nRedo"},
    {ID_APP_ABOUT, u"Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, u"Quit the application\nExit"},
    {ID_HELP, u"Display help for current task or command\nHelp"},
    {AFX_IDS_SCCLOSE, u"Close the active window\nClose"},
    {AFX_IDS_SCTASKLIST, u"Switch to the list of running tasks\nTask List"},
    // Three buttons of the command bar have no prompt of their own in the frame's table;
    // these give them a tool tip and a name that a screen reader can say.
    {ID_GO_UP, u"Go to the folder that holds this one\nUp"},
    {ID_FILE_DELETE, u"Delete the selection for good\nDelete"},
    {ID_FILE_PROPERTIES, u"Show the properties of the selection\nProperties"},
};
