// Files in the desktop's own forms. Writing: the URLs of the host paths as a uri-list, the
// GNOME form with its copy or cut line, and the KDE cut mark. Reading: the same forms as
// any peer writes them, keeping only the files that lie on the device.
#include "platform/afx/clipboard_files.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/afx/clipboard_block.h"
#include "platform/win32/device_host_path.h"

namespace {

const QString kUriListMime = QStringLiteral("text/uri-list");
const QString kGnomeMime = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCutMime = QStringLiteral("application/x-kde-cutselection");

QByteArray UrlOf(const std::string& hostPath)
{
    const QByteArray bytes(hostPath.data(), static_cast<qsizetype>(hostPath.size()));
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes)
        return QUrl::fromLocalFile(text).toEncoded();
    // A name that is not UTF-8 has no QString; its bytes are encoded as they are.
    return "file://" + bytes.toPercentEncoding("/");
}

// The lines of a list, with CRLF or LF ends, trimmed, empty ones left out.
QList<QByteArray> LinesOf(const QByteArray& text)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : text.split('\n')) {
        QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.push_back(std::move(trimmed));
    }
    return lines;
}

// The host path that a URL names, as bytes. False for anything but a local file.
bool HostPathOfUrl(const QByteArray& text, std::string& hostPath)
{
    const QUrl url(QString::fromUtf8(text), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file") || url.hasQuery() || url.hasFragment() ||
        url.port() != -1 || !url.userInfo().isEmpty())
        return false;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return false;
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty() || path[0] != '/' || path.contains('\0'))
        return false;
    hostPath.assign(path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

// The device path of a host path below the root, by its names or else through the real
// folder that holds it (the root may be reached through a link). The root itself is no item.
bool DeviceItemOf(const std::string& hostPath, std::u16string& devicePath)
{
    std::u16string path;
    if (!device::DevicePathOf(hostPath, path)) {
        std::string trimmed = hostPath;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        const std::size_t slash = trimmed.rfind('/');
        const std::string name = trimmed.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            return false;
        const std::string folder = slash == 0 ? std::string("/") : trimmed.substr(0, slash);
        char* real = ::realpath(folder.c_str(), nullptr);
        if (real == nullptr)
            return false;
        std::string canonical = real;
        std::free(real);
        if (canonical.back() != '/')
            canonical += '/';
        if (!device::DevicePathOf(canonical + name, path))
            return false;
    }
    if (path == u"\\")
        return false;
    devicePath = std::move(path);
    return true;
}

// The URLs and the cut mark of the files another program offers. False when it offers none.
bool ReadDesktopFiles(const QMimeData& data, QList<QByteArray>& urls, bool& bCut)
{
    if (data.hasFormat(kGnomeMime)) {
        QList<QByteArray> lines = data.data(kGnomeMime).split('\n');
        const QByteArray mode = lines.isEmpty() ? QByteArray() : lines.front().trimmed();
        if (mode == "copy" || mode == "cut") {
            bCut = mode == "cut";
            lines.pop_front();
            for (QByteArray& line : lines) {
                line = line.trimmed();
                if (!line.isEmpty())
                    urls.push_back(std::move(line));
            }
            return true;
        }
    }
    if (data.hasFormat(kUriListMime)) {
        for (QByteArray& line : LinesOf(data.data(kUriListMime))) {
            if (!line.startsWith('#'))
                urls.push_back(std::move(line));
        }
        bCut = data.hasFormat(kKdeCutMime) && data.data(kKdeCutMime).trimmed() == "1";
        return true;
    }
    return false;
}

}  // namespace

void afx_clipboard::OfferFiles(const BYTE* pBlock, std::size_t cbBlock, QMimeData& data)
{
    FileBlockItems items;
    if (!ReadFileBlock(pBlock, cbBlock, items))
        return;
    QList<QByteArray> urls;
    for (const std::u16string& path : items.paths) {
        std::string hostPath;
        if (device::HostPathOf(path.c_str(), hostPath))
            urls.push_back(UrlOf(hostPath));
    }
    if (urls.isEmpty())
        return;

    QByteArray uriList;
    for (const QByteArray& url : urls)
        uriList += url + "\r\n";
    const QByteArray gnome = QByteArray(items.bCut ? "cut" : "copy") + '\n' + urls.join('\n');
    data.setData(kUriListMime, uriList);
    data.setData(kGnomeMime, gnome);
    data.setData(kKdeCutMime, items.bCut ? "1" : "0");
}

HLOCAL afx_clipboard::FileBlockFromDesktop(const QMimeData& data)
{
    QList<QByteArray> urls;
    bool bCut = false;
    if (!ReadDesktopFiles(data, urls, bCut))
        return nullptr;
    std::vector<std::u16string> paths;
    for (const QByteArray& url : urls) {
        std::string hostPath;
        std::u16string devicePath;
        if (HostPathOfUrl(url, hostPath) && DeviceItemOf(hostPath, devicePath))
            paths.push_back(std::move(devicePath));
    }
    if (paths.empty())
        return nullptr;
    return BuildFileBlock(paths, bCut);
}
