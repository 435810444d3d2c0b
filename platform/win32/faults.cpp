/*
 * Keeps the one process-wide set of faults, handed out by reference.
 */
#include "platform/win32/faults.h"

namespace {
DeviceFaults g_faults;
}

DeviceFaults& DeviceFaultSettings()
{
    return g_faults;
}

void ResetDeviceFaults()
{
    g_faults = DeviceFaults{};
}
