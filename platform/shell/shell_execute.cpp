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
    if (EqualsNoCase(pExecInfo->lpFile, kDeviceBrowserPath))
        return OpenBrowser(pExecInfo);

    // A device path: it must exist, and the desktop gets its host name as a file URL.
    if (device::KindOf(pExecInfo->lpFile) == device::EntryKind::Missing)
        return Finish(pExecInfo, kExecFileNotFound, ERROR_FILE_NOT_FOUND);
    std::string hostPath;
    if (!device::HostPathOf(pExecInfo->lpFile, hostPath))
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
