// Opening an entry or the web browser. The device's browser program stands for the
// desktop's default browser and opens only web addresses; any other device path is handed
// to the desktop as a local file URL, so no shell ever parses the name. A failure is told
// to the user, as the device's shell does, unless the caller asks for silence.
#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <string>

#include "platform/shell/shell.h"
#include "platform/shell/shell_internal.h"
#include "platform/win32/device_host_path.h"
#include "platform/win32/errors.h"
#include "platform/win32/guarded.h"
#include "platform/win32/message_box.h"
#include "platform/win32/text.h"

namespace {

// The device's own answer codes in hInstApp: above 32 is success.
constexpr std::uintptr_t kExecOk = 42;
constexpr std::uintptr_t kExecNoAssociation = 31;
constexpr std::uintptr_t kExecFileNotFound = 2;

bool EqualsNoCase(LPCWSTR a, LPCWSTR b)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    for (; *a && *b; ++a, ++b) {
        if (lower(*a) != lower(*b))
            return false;
    }
    return *a == *b;
}

std::function<bool(const QUrl&)>& UrlOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

// Qt's answer alone says only whether a launcher started, not whether any program took
// the address: the desktop's associations are asked first.
bool OpenUrl(const QUrl& url)
{
    if (UrlOpener())
        return UrlOpener()(url);
    return shell::DesktopHasProgramFor(url) && QDesktopServices::openUrl(url);
}

QString FromWide(LPCWSTR s)
{
    return QString::fromUtf16(s);
}

// The shell's own message for a failure about the named entry or address: what it could
// not find, what has no program, or what it could not open for another reason.
void TellFailure(DWORD error, const std::u16string& name)
{
    std::u16string text;
    switch (error) {
    case ERROR_NO_ASSOCIATION:
        text = u"There is no program to open " + name + u".";
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_FORMAT:
    case ERROR_CANT_RESOLVE_FILENAME:
        text = u"Cannot find " + name + u".";
        break;
    default:
        text = u"Cannot open " + name + u".";
        break;
    }
    AppMessageBox(text.c_str(), MB_OK | MB_ICONHAND);
}

// A failure that names no entry (a record or verb the shell does not take) is the caller's
// mistake and is never shown.
BOOL Finish(SHELLEXECUTEINFOW* pExecInfo, std::uintptr_t code, DWORD error, LPCWSTR pszName = nullptr)
{
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(code);
    if (code > 32)
        return TRUE;
    if (pszName && (pExecInfo->fMask & SEE_MASK_FLAG_NO_UI) == 0)
        TellFailure(error, pszName);
    // After the box, whose loop may have set another.
    SetLastError(error);
    return FALSE;
}

BOOL OpenBrowser(SHELLEXECUTEINFOW* pExecInfo)
{
    if (!pExecInfo->lpParameters)
        return Finish(pExecInfo, kExecNoAssociation, ERROR_INVALID_PARAMETER);
    const QUrl url(FromWide(pExecInfo->lpParameters).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return Finish(pExecInfo, kExecNoAssociation, ERROR_INVALID_PARAMETER);
    if (!OpenUrl(url)) {
        const std::u16string address = url.toString().toStdU16String();
        return Finish(pExecInfo, kExecNoAssociation, ERROR_NO_ASSOCIATION, address.c_str());
    }
    return Finish(pExecInfo, kExecOk, ERROR_SUCCESS);
}

bool IsShortcutName(LPCWSTR path)
{
    const int n = lstrlenW(path);
    return n >= 4 && EqualsNoCase(path + n - 4, u".lnk");
}

// The device path a shortcut leads to: its target text without the quotes around it (and
// without anything after them). False when the shortcut holds no usable target.
bool ReadShortcutTarget(LPCWSTR shortcut, WCHAR (&target)[MAX_PATH])
{
    WCHAR text[MAX_PATH + 2];
    if (!SHGetShortcutTarget(shortcut, text, MAX_PATH + 2))
        return false;
    LPCWSTR begin = text;
    LPCWSTR end = text + lstrlenW(text);
    if (*begin == u'"') {
        ++begin;
        LPCWSTR close = begin;
        while (close < end && *close != u'"')
            ++close;
        end = close;
    }
    const std::u16string path(begin, end);
    if (path.empty() || path[0] != u'\\') {
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    return CopyText(target, path.c_str()) != FALSE;
}

}  // namespace

void shell::SetUrlOpenerForTest(std::function<bool(const QUrl&)> opener)
{
    UrlOpener() = std::move(opener);
}

BOOL ShellExecuteEx(SHELLEXECUTEINFOW* pExecInfo)
{
    return Guarded(FALSE, [&] {
        if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (!pExecInfo->lpFile ||
            (pExecInfo->lpVerb && *pExecInfo->lpVerb && !EqualsNoCase(pExecInfo->lpVerb, u"open")))
            return Finish(pExecInfo, kExecNoAssociation, ERROR_INVALID_PARAMETER);
        // A shortcut stands for its target; one that leads to another shortcut is followed a
        // few times, never round in a circle.
        WCHAR szFile[MAX_PATH];
        if (!CopyText(szFile, pExecInfo->lpFile))
            return Finish(pExecInfo, kExecFileNotFound, ERROR_FILENAME_EXCED_RANGE);
        for (int nHops = 0; IsShortcutName(szFile); ++nHops) {
            if (nHops == 8)
                return Finish(pExecInfo, kExecFileNotFound, ERROR_CANT_RESOLVE_FILENAME, szFile);
            if (device::KindOf(szFile) != device::EntryKind::File)
                break;  // a folder named like a shortcut is a folder
            WCHAR szTarget[MAX_PATH];
            if (!ReadShortcutTarget(szFile, szTarget))
                return Finish(pExecInfo, kExecFileNotFound, GetLastError(), szFile);
            CopyText(szFile, szTarget);
        }
        if (EqualsNoCase(szFile, kDeviceBrowserPath))
            return OpenBrowser(pExecInfo);

        // A device path: it must exist, and the desktop gets its host name as a file URL; a
        // folder's URL opens in the desktop's file manager. A link out of the root is there but
        // cannot be passed: it fails with its own error, not as missing.
        if (device::KindOf(szFile) == device::EntryKind::Missing) {
            const DWORD error = GetLastError();
            return Finish(pExecInfo, kExecFileNotFound, error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND, szFile);
        }
        std::string hostPath;
        if (!device::HostPathOf(szFile, hostPath))
            return Finish(pExecInfo, kExecFileNotFound, GetLastError(), szFile);
        // A host name that is not UTF-8 would reach the desktop as some other name: refused.
        const QString localFile = QString::fromUtf8(hostPath.data(), static_cast<qsizetype>(hostPath.size()));
        if (localFile.toUtf8() != QByteArray::fromStdString(hostPath))
            return Finish(pExecInfo, kExecNoAssociation, ERROR_INVALID_NAME, szFile);
        const QUrl url = QUrl::fromLocalFile(localFile);
        if (!OpenUrl(url))
            return Finish(pExecInfo, kExecNoAssociation, ERROR_NO_ASSOCIATION, szFile);
        return Finish(pExecInfo, kExecOk, ERROR_SUCCESS);
    });
}
