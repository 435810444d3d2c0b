// Opening an entry or the web browser. The device's browser program stands for the
// desktop's default browser and opens only web addresses; any other device path is handed
// to the desktop as a local file URL, so no shell ever parses the name.
#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <string>

#include "platform/shell/shell.h"
#include "platform/shell/shell_internal.h"
#include "platform/win32/device_host_path.h"
#include "platform/win32/errors.h"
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

bool OpenUrl(const QUrl& url)
{
    if (UrlOpener())
        return UrlOpener()(url);
    return QDesktopServices::openUrl(url);
}

QString FromWide(LPCWSTR s)
{
    return QString::fromUtf16(s);
}

BOOL Finish(SHELLEXECUTEINFOW* pExecInfo, std::uintptr_t code, DWORD error)
{
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(code);
    if (code > 32)
        return TRUE;
    SetLastError(error);
    return FALSE;
}

BOOL OpenBrowser(SHELLEXECUTEINFOW* pExecInfo)
{
    if (!pExecInfo->lpParameters)
        return Finish(pExecInfo, kExecNoAssociation, ERROR_INVALID_PARAMETER);
    const QUrl url(FromWide(pExecInfo->lpParameters).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return Finish(pExecInfo, kExecNoAssociation, ERROR_INVALID_PARAMETER);
    if (!OpenUrl(url))
        return Finish(pExecInfo, kExecNoAssociation, ERROR_GEN_FAILURE);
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
    if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!pExecInfo->lpFile || (pExecInfo->lpVerb && *pExecInfo->lpVerb && !EqualsNoCase(pExecInfo->lpVerb, u"open")))
        return Finish(pExecInfo, kExecNoAssociation, ERROR_INVALID_PARAMETER);
    // A shortcut stands for its target; one that leads to another shortcut is followed a
    // few times, never round in a circle.
    WCHAR szFile[MAX_PATH];
    if (!CopyText(szFile, pExecInfo->lpFile))
        return Finish(pExecInfo, kExecFileNotFound, ERROR_FILENAME_EXCED_RANGE);
    for (int nHops = 0; IsShortcutName(szFile); ++nHops) {
        if (nHops == 8)
            return Finish(pExecInfo, kExecFileNotFound, ERROR_CANT_RESOLVE_FILENAME);
        if (device::KindOf(szFile) != device::EntryKind::File)
            break;  // a folder named like a shortcut is a folder
        WCHAR szTarget[MAX_PATH];
        if (!ReadShortcutTarget(szFile, szTarget))
            return Finish(pExecInfo, kExecFileNotFound, GetLastError());
        CopyText(szFile, szTarget);
    }
    if (EqualsNoCase(szFile, kDeviceBrowserPath))
        return OpenBrowser(pExecInfo);

    // A device path: it must exist, and the desktop gets its host name as a file URL; a
    // folder's URL opens in the desktop's file manager.
    if (device::KindOf(szFile) == device::EntryKind::Missing)
        return Finish(pExecInfo, kExecFileNotFound, ERROR_FILE_NOT_FOUND);
    std::string hostPath;
    if (!device::HostPathOf(szFile, hostPath))
        return Finish(pExecInfo, kExecFileNotFound, GetLastError());
    // A host name that is not UTF-8 would reach the desktop as some other name: refused.
    const QString localFile = QString::fromUtf8(hostPath.data(), static_cast<qsizetype>(hostPath.size()));
    if (localFile.toUtf8() != QByteArray::fromStdString(hostPath))
        return Finish(pExecInfo, kExecNoAssociation, ERROR_INVALID_NAME);
    const QUrl url = QUrl::fromLocalFile(localFile);
    if (!OpenUrl(url))
        return Finish(pExecInfo, kExecNoAssociation, ERROR_GEN_FAILURE);
    return Finish(pExecInfo, kExecOk, ERROR_SUCCESS);
}
