// The per-thread last error.
#include "platform/win32/errors.h"

namespace {
// Each thread starts at ERROR_SUCCESS and never sees another thread's error.
thread_local DWORD t_dwLastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return t_dwLastError;
}

void SetLastError(DWORD dwErrCode)
{
    t_dwLastError = dwErrCode;
}
