// Accelerator table IDR_MAINFRAME. The frame translates these itself (never as toolkit
// shortcuts) so that label editing can switch them all off at once.
#include "res/resource.h"
#include "res/resource_tables.h"

#include <iterator>

#include "platform/afx/view.h"

namespace {
constexpr BYTE kKey = FVIRTKEY | FNOINVERT;

constexpr ACCEL kMainAccelerators[] = {
    {kKey | FCONTROL, 'A', ID_EDIT_SELECT_ALL},
    {kKey | FCONTROL, 'C', ID_EDIT_COPY},
    {kKey | FCONTROL, 'V', ID_EDIT_PASTE},
    {kKey | FALT, VK_BACK, ID_EDIT_UNDO},
    {kKey, VK_DELETE, ID_FILE_DELETE},
    {kKey | FSHIFT, VK_DELETE, ID_EDIT_CUT},
    {kKey, VK_F1, ID_HELP},
    {kKey, VK_F2, ID_FILE_RENAME},
    {kKey, VK_F5, ID_VIEW_REFRESH},
    {kKey | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {kKey | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
    {kKey, VK_RETURN, ID_FILE_OPEN},
    {kKey, VK_TAB, ID_NEXT_PANE},
    {kKey | FCONTROL, 'X', ID_EDIT_CUT},
    {kKey | FCONTROL, 'Z', ID_EDIT_UNDO},
    // The desktop's own keys for Up and Properties, beside the device's.
    {kKey, VK_BACK, ID_GO_UP},
    {kKey | FALT, VK_UP, ID_GO_UP},
    {kKey | FALT, VK_RETURN, ID_FILE_PROPERTIES},
    // The desktop's key for hidden files.
    {kKey | FCONTROL, 'H', ID_VIEW_HIDDEN_FILES},
};

}  // namespace

const AcceleratorResource g_accelerators[1] = {
    {IDR_MAINFRAME, kMainAccelerators, static_cast<int>(std::size(kMainAccelerators))},
};
