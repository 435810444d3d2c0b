// The resource table that the application hands the framework, and the version record.
#include "res/resources.h"

#include <iterator>

#include "res/accelerators.h"
#include "res/bitmaps.h"
#include "res/dialogs.h"
#include "res/menu.h"
#include "res/strings.h"

// Joins the arrays of the res headers into one table, each with its count, and links the version
// record to it. Both objects are constinit, so static constructors elsewhere find them already
// filled, and an initializer that needs run time fails to compile.
constinit const VersionResource g_folvaneVersion = {
    VS_VERSION_INFO,
    0,
    0,
    0,
    0,
    u"Tenmoor",
    u"Folvane WCE 2.0 Application",
    u"1.02.3",
    u"Folvane.EXE",
    u"Folvane.EXE",
    u"Tenmoor Folvane",
    u"1.02",
    0x0409,
    1200,
};

// Each count follows its array, here 2 menus and 3 dialogs.
constinit const ResourceTable g_folvaneResources = {
    g_menus,           static_cast<int>(std::size(g_menus)),
    g_accelerators,    static_cast<int>(std::size(g_accelerators)),
    g_strings,         static_cast<int>(std::size(g_strings)),
    g_dialogs,         static_cast<int>(std::size(g_dialogs)),
    g_bitmaps,         static_cast<int>(std::size(g_bitmaps)),
    g_icons,           static_cast<int>(std::size(g_icons)),
    &g_folvaneVersion,
};
