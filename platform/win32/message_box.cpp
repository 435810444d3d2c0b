// The application's message box: whatever sink the caller put in place, else the answer a
// person would most likely give, so that code without a window never blocks.
#include "platform/win32/message_box.h"

namespace {

AppMessageBoxSink g_pfnSink = nullptr;

}  // namespace

int AppMessageBox(LPCWSTR lpszText, UINT nType)
{
    if (g_pfnSink)
        return g_pfnSink(lpszText ? lpszText : u"", nType);
    return (nType & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

AppMessageBoxSink SetAppMessageBoxSink(AppMessageBoxSink pfnSink)
{
    AppMessageBoxSink pfnPrevious = g_pfnSink;
    g_pfnSink = pfnSink;
    return pfnPrevious;
}
