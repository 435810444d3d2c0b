// Dialog templates, in dialog units, font "System" 8 pt. Each carries OK in the caption
// bar and has no OK or Cancel button of its own.
#pragma once

#include <iterator>

#include "platform/afx/resources.h"
#include "res/resource.h"

inline constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

inline constexpr DialogControl g_aboutControls[] = {
    {DialogControlKind::StaticNoPrefix, IDC_STATIC, u"Folvane Version 1.02 (Build 3)", 0, 0, 33, 7, 114, 8},
    {DialogControlKind::Static, IDC_STATIC, u"A two-pane file manager", 0, 0, 33, 20, 114, 10},
    {DialogControlKind::Icon, IDC_STATIC, u"", IDR_MAINFRAME, 0, 5, 7, 21, 20},
    {DialogControlKind::PushButton, IDC_HOME_PAGE, u"Home page", 0, WS_TABSTOP, 50, 36, 54, 14},
};

// In template order: the radio group starts at IDC_SHOW_ALL; the box that frames it last.
inline constexpr DialogControl g_optionsControls[] = {
    {DialogControlKind::AutoRadioButton, IDC_SHOW_ALL, u"&Show all files", 0, WS_GROUP | WS_TABSTOP, 10, 12, 57, 10},
    {DialogControlKind::AutoRadioButton, IDC_HIDE_HIDDEN, u"Hi&de Hidden, .DLL and .CPL files", 0, WS_TABSTOP, 10, 24,
     120, 10},
    {DialogControlKind::AutoCheckBox, IDC_HIDE_EXTENSIONS, u"Hide file &extensions", 0, WS_TABSTOP, 4, 47, 77, 10},
    {DialogControlKind::AutoCheckBox, IDC_HIDE_ROM, u"Hide ROM files", 0, WS_TABSTOP, 4, 60, 63, 10},
    {DialogControlKind::GroupBox, IDC_STATIC, u"Hidden files:", 0, 0, 4, 2, 132, 37},
};

// In template order, which is the tab order: Read-only, Hidden, then Archive (System is
// shown, never changed). The value texts are placeholders that the data exchange replaces;
// they show names as they stand, so an '&' in a name stays an '&'.
inline constexpr DialogControl g_propertiesControls[] = {
    {DialogControlKind::Icon, IDC_PROP_ICON, u"", 0, 0, 7, 7, 16, 16},
    {DialogControlKind::StaticNoPrefix, IDC_PROP_NAME, u"File Name", 0, 0, 32, 13, 190, 8},
    {DialogControlKind::Static, IDC_STATIC, u"Type:", 0, 0, 7, 33, 19, 8},
    {DialogControlKind::Static, IDC_STATIC, u"Size:", 0, 0, 7, 53, 16, 8},
    {DialogControlKind::Static, IDC_STATIC, u"Modified:", 0, 0, 7, 63, 30, 8},
    {DialogControlKind::Static, IDC_STATIC, u"Location:", 0, 0, 7, 43, 30, 8},
    {DialogControlKind::AutoCheckBox, IDC_PROP_READONLY, u"&Read-only", 0, WS_TABSTOP, 168, 33, 49, 8},
    {DialogControlKind::AutoCheckBox, IDC_PROP_HIDDEN, u"Hi&dden", 0, WS_TABSTOP, 168, 53, 39, 8},
    {DialogControlKind::CheckBox, IDC_PROP_SYSTEM, u"System", 0, WS_TABSTOP | WS_DISABLED, 168, 63, 39, 8},
    {DialogControlKind::AutoCheckBox, IDC_PROP_ARCHIVE, u"Ar&chive", 0, WS_TABSTOP, 168, 43, 40, 8},
    {DialogControlKind::GroupBox, IDC_STATIC, u"Attributes:", 0, 0, 160, 21, 62, 57},
    {DialogControlKind::StaticNoPrefix, IDC_PROP_TYPE, u"Type", 0, 0, 40, 33, 107, 8},
    {DialogControlKind::StaticNoPrefix, IDC_PROP_LOCATION, u"\\Location", 0, 0, 40, 43, 107, 8},
    {DialogControlKind::StaticNoPrefix, IDC_PROP_SIZE, u"0 (0 bytes)", 0, 0, 40, 53, 107, 8},
    {DialogControlKind::StaticNoPrefix, IDC_PROP_MODIFIED, u"11/11/99 12:00:00p", 0, 0, 40, 63, 107, 8},
};

inline constexpr DialogTemplate g_dialogs[] = {
    {IDD_ABOUTBOX, u"About Folvane", kDialogStyle, WS_EX_CAPTIONOKBTN, 154, 57, u"System", 8, g_aboutControls,
     static_cast<int>(std::size(g_aboutControls))},
    {IDD_OPTIONS, u"Options", kDialogStyle, WS_EX_CAPTIONOKBTN, 140, 76, u"System", 8, g_optionsControls,
     static_cast<int>(std::size(g_optionsControls))},
    {IDD_PROPERTIES, u"Properties", kDialogStyle, WS_EX_CAPTIONOKBTN, 229, 85, u"System", 8, g_propertiesControls,
     static_cast<int>(std::size(g_propertiesControls))},
};
