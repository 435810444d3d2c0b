// Bitmaps and the icon, as XPM text so that a diff shows a pixel change. The framework
// reads each image's size and colours from its first string.
#include "res/resource.h"
#include "res/resource_tables.h"

#include "res/folder_images.xpm"
#include "res/mainframe.xpm"
#include "res/mainframe_icon16.xpm"
#include "res/mainframe_icon32.xpm"

const BitmapResource g_bitmaps[2] = {
    // The command bar's seven buttons: up, cut, copy, paste, undo, delete, properties.
    {IDR_MAINFRAME, mainframe_xpm},
    // The tree's images: the device, a closed folder, an open folder; magenta is the mask.
    {IDB_FOLDER_IMAGES, folder_images_xpm},
};

const IconResource g_icons[1] = {
    {IDR_MAINFRAME, mainframe_icon32_xpm, mainframe_icon16_xpm},
};
