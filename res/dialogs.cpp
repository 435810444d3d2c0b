// Dialog templates, in dialog units, font "System" 8 pt. Both carry OK in the caption
// bar and have no OK or Cancel button of their own.
#include "res/resource.h"
#include "res/resource_tables.h"

#include <iterator>

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

constexpr DialogControl kAboutControls[] = {
    {DialogControlKind::StaticNoPrefix, IDC_STATIC, u"Folvane Version 1.02 (Build 3)", 0, 0, 33, 7, 114, 8},
    {DialogControlKind::Static, IDC_STATIC, u"A two-pane file manager", 0, 0, 33, 20, 114, 10},
    {DialogControlKind::Icon, IDC_STATIC, u"", IDR_MAINFRAME, 0, 5, 7, 21, 20},
    {DialogControlKind::PushButton, IDC_HOME_PAGE, u"Home page", 0, WS_TABSTOP, 50, 36, 54, 14},
};

// In template order: the radio group starts at IDC_SHOW_ALL; the box that frames it last.
constexpr DialogControl kOptionsControls[] = {
    {DialogControlKind::AutoRadioButton, IDC_SHOW_ALL, u"&Show all files", 0, WS_GROUP | WS_TABSTOP, 10, 12, 57, 10},
    {DialogControlKind::AutoRadioButton, IDC_HIDE_HIDDEN, u"Hi&de Hidden, .DLL and .CPL files", 0, WS_TABSTOP, 10, 24,
     120, 10},
    {DialogControlKind::AutoCheckBox, IDC_HIDE_EXTENSIONS, u"Hide file &extensions", 0, WS_TABSTOP, 4, 47, 77, 10},
    {DialogControlKind::AutoCheckBox, IDC_HIDE_ROM, u"Hide ROM files", 0, WS_TABSTOP, 4, 60, 63, 10},
    {DialogControlKind::GroupBox, IDC_STATIC, u"Hidden files:", 0, 0, 4, 2, 132, 37},
};

}  // namespace

const DialogTemplate g_dialogs[2] = {
    {IDD_ABOUTBOX, u"About Folvane", kDialogStyle, WS_EX_CAPTIONOKBTN, 154, 57, u"System", 8, kAboutControls,
     static_cast<int>(std::size(kAboutControls))},
    {IDD_OPTIONS, u"Options", kDialogStyle, WS_EX_CAPTIONOKBTN, 140, 76, u"System", 8, kOptionsControls,
     static_cast<int>(std::size(kOptionsControls))},
};
