// Accelerator table IDR_MAINFRAME. The frame translates these itself (never as toolkit
// shortcuts) so that label editing can switch them all off at once.
#pragma once

#include <iterator>

#include "platform/afx/resources.h"
#include "platform/afx/view.h"
#include "res/resource.h"

inline constexpr BYTE kAccelKey = FVIRTKEY | FNOINVERT;

inline constexpr ACCEL g_mainAccelerators[] = {
    {kAccelKey | FCONTROL, 'A', ID_EDIT_SELECT_ALL},
    {kAccelKey | FCONTROL, 'C', ID_EDIT_COPY},
    {kAccelKey | FCONTROL, 'V', ID_EDIT_PASTE},
    {kAccelKey | FALT, VK_BACK, ID_EDIT_UNDO},
    {kAccelKey, VK_DELETE, ID_FILE_DELETE},
    {kAccelKey | FSHIFT, VK_DELETE, ID_EDIT_CUT},
    {kAccelKey, VK_F1, ID_HELP},
    {kAccelKey, VK_F2, ID_FILE_RENAME},
    {kAccelKey, VK_F5, ID_VIEW_REFRESH},
    {kAccelKey | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {kAccelKey | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
    {kAccelKey, VK_RETURN, ID_FILE_OPEN},
    {kAccelKey, VK_TAB, ID_NEXT_PANE},
    {kAccelKey | FCONTROL, 'X', ID_EDIT_CUT},
    {kAccelKey | FCONTROL, 'Z', ID_EDIT_UNDO},
    // The desktop's own keys for Up and Properties, beside the device's.
    {kAccelKey, VK_BACK, ID_GO_UP},
    {kAccelKey | FALT, VK_UP, ID_GO_UP},
    {kAccelKey | FALT, VK_RETURN, ID_FILE_PROPERTIES},
    // The desktop's key for hidden files.
    {kAccelKey | FCONTROL, 'H', ID_VIEW_HIDDEN_FILES},
};

inline constexpr AcceleratorResource g_accelerators[] = {
    {IDR_MAINFRAME, g_mainAccelerators, static_cast<int>(std::size(g_mainAccelerators))},
};
