// The tables behind g_folvaneResources, one file of res/ each. Each file sizes its own
// entries; the bounds here only count resources of a kind, so that the table is built at
// compile time and is whole before any static constructor could look at it.
#pragma once

#include "platform/afx/resources.h"

extern const MenuResource g_menus[2];
extern const AcceleratorResource g_accelerators[1];
extern const StringEntry g_strings[20];
extern const DialogTemplate g_dialogs[3];
extern const BitmapResource g_bitmaps[2];
extern const IconResource g_icons[1];
