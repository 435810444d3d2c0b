// The application's resources: the table that the application hands the framework at
// start-up (AfxSetResources), and the version record.
#pragma once

#include "platform/afx/resources.h"

// Everything in res/: menu, accelerators, strings, dialog templates, bitmaps and icon.
extern const ResourceTable g_folvaneResources;

extern const VersionResource g_folvaneVersion;
