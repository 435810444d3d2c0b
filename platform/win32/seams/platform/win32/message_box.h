// The application's message box, as the core services see it: file operations report
// their failures through it without needing a window of their own. The window framework
// puts its presenter behind it at start-up (caption: the application's name); until then,
// and in tests of the operations, a sink of the caller's choosing answers.
#pragma once

#include "platform/win32/window_types.h"

// Shows a modal message box with the application's name as caption and returns the
// button chosen (IDOK, IDYES, IDNO, ...). Without a sink it answers IDOK or IDYES at once.
int AppMessageBox(LPCWSTR lpszText, UINT nType);

using AppMessageBoxSink = int (*)(LPCWSTR lpszText, UINT nType);
// Returns the previous sink; null restores the default answer.
AppMessageBoxSink SetAppMessageBoxSink(AppMessageBoxSink pfnSink);
