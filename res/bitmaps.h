// Bitmaps and the icon, as XPM text so that a diff shows a pixel change. The framework
// reads each image's size and colours from its first string. The images themselves are
// file-local, so only res/resources.cpp includes this.
#pragma once

#include "platform/afx/resources.h"
#include "res/resource.h"

#include "res/folder_images.xpm"
#include "res/mainframe.xpm"
#include "res/mainframe_icon16.xpm"
#include "res/mainframe_icon32.xpm"

inline constexpr BitmapResource g_bitmaps[] = {
    // The command bar's seven buttons: up, cut, copy, paste, undo, delete, properties.
    {IDR_MAINFRAME, mainframe_xpm},
    // The tree's images: the device, a closed folder, an open folder; magenta is the mask.
    {IDB_FOLDER_IMAGES, folder_images_xpm},
};

inline constexpr IconResource g_icons[] = {
    {IDR_MAINFRAME, mainframe_icon32_xpm, mainframe_icon16_xpm},
};
