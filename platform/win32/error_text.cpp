// The sentences under a failure: what the device's error codes mean to a person.
#include "platform/win32/error_text.h"

#include "platform/win32/errors.h"

// Turns an error code into a fixed English sentence, handed out directly or copied into a caller's
// buffer. The lookup returns pointers to string literals, so nobody frees them and they stay valid
// for the whole run. Success alone gives null, which callers must expect; the copying function
// builds on the lookup and treats that null as a failure.
LPCWSTR ErrorReason(DWORD dwError)
{
    switch (dwError) {
    case ERROR_SUCCESS:
        return nullptr;
    case ERROR_FILE_NOT_FOUND:
        return u"The file or folder was not found.";
    case ERROR_PATH_NOT_FOUND:
        return u"The folder it lies in was not found.";
    case ERROR_TOO_MANY_OPEN_FILES:
        return u"Too many files are open.";
    case ERROR_ACCESS_DENIED:
        return u"Access is denied.";
    case ERROR_NOT_ENOUGH_MEMORY:
        return u"There is not enough memory.";
    case ERROR_WRITE_PROTECT:
        return u"The file system is read-only.";
    case ERROR_NOT_SAME_DEVICE:
        return u"It cannot be moved to another file system.";
    case ERROR_NOT_SUPPORTED:
        return u"The file system does not support it.";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return u"An entry of that name exists already.";
    case ERROR_INVALID_PARAMETER:
        return u"It cannot be done with these entries.";
    case ERROR_DISK_FULL:
        return u"No space left on the device.";
    case ERROR_INVALID_NAME:
        return u"The name is not valid.";
    case ERROR_DIR_NOT_EMPTY:
        return u"The folder is not empty.";
    case ERROR_BUSY:
        return u"It is in use.";
    case ERROR_FILENAME_EXCED_RANGE:
        return u"The name or the path is too long.";
    case ERROR_FILE_TOO_LARGE:
        return u"The file is too large for the file system.";
    case ERROR_DIRECTORY:
        return u"It is not a folder.";
    case ERROR_CANT_RESOLVE_FILENAME:
        return u"It is a link that cannot be followed.";
    case ERROR_CANCELLED:
        return u"The operation was stopped.";
    // Codes without a sentence of their own end here, such as the ERROR_GEN_FAILURE that
    // ErrorFromErrno gives for an errno it does not list.
    default:
        return u"The file system reported an error.";
    }
}

// Returns the length without the terminator, or 0 with the last error set; no sentence is empty,
// so 0 always means failure.
DWORD FormatMessageW(DWORD dwFlags, const void* /*lpSource*/, DWORD dwMessageId, DWORD /*dwLanguageId*/,
                     LPWSTR lpBuffer, DWORD nSize, void* /*Arguments*/)
{
    const LPCWSTR pszReason = (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) ? ErrorReason(dwMessageId) : nullptr;
    if (!pszReason || !lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // "It is in use." counts 13 characters: an nSize of 13 is refused, 14 is enough.
    DWORD n = 0;
    while (pszReason[n])
        ++n;
    // Refused, never cut: half a sentence reads as a different one.
    if (n >= nSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Runs to n inclusive, so that the terminator is copied too.
    for (DWORD i = 0; i <= n; ++i)
        lpBuffer[i] = pszReason[i];
    return n;
}
