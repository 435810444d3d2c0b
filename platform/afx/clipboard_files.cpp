// Files in the desktop's own forms. Writing: the URLs of the host paths as a uri-list, the
// GNOME form with its copy or cut line, and the KDE cut mark. Reading: the same forms as
// any peer writes them, keeping only the files that lie on the device.
#include "platform/afx/clipboard_files.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/afx/clipboard_block.h"
#include "platform/win32/device.h"
#include "platform/win32/device_host_path.h"
#include "platform/win32/errors.h"
#include "platform/win32/local_heap.h"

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
// folder that holds it (the root may be reached through a link). The root itself is no
// item. 0 on success, else the FOREIGN_ reason.
UINT DeviceItemOf(const std::string& hostPath, std::u16string& devicePath)
{
    std::u16string path;
    if (!device::DevicePathOf(hostPath, path)) {
        if (GetLastError() == ERROR_FILENAME_EXCED_RANGE)
            return FOREIGN_TOO_LONG;
        std::string trimmed = hostPath;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        const std::size_t slash = trimmed.rfind('/');
        const std::string name = trimmed.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            return FOREIGN_OUTSIDE_ROOT;
        const std::string folder = slash == 0 ? std::string("/") : trimmed.substr(0, slash);
        char* real = ::realpath(folder.c_str(), nullptr);
        if (real == nullptr)
            return FOREIGN_OUTSIDE_ROOT;
        std::string canonical = real;
        std::free(real);
        if (canonical.back() != '/')
            canonical += '/';
        if (!device::DevicePathOf(canonical + name, path))
            return GetLastError() == ERROR_FILENAME_EXCED_RANGE ? FOREIGN_TOO_LONG : FOREIGN_OUTSIDE_ROOT;
    }
    if (path == u"\\")
        return FOREIGN_IS_ROOT;
    devicePath = std::move(path);
    return 0;
}

std::u16string TextOf(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toStdU16String();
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

HLOCAL afx_clipboard::FileBlockFromDesktop(const QMimeData& data, std::vector<ForeignItem>* pLeftOut)
{
    QList<QByteArray> urls;
    bool bCut = false;
    if (!ReadDesktopFiles(data, urls, bCut))
        return nullptr;
    std::vector<std::u16string> paths;
    std::map<std::u16string, std::u16string> hostTexts;
    auto leaveOut = [pLeftOut](std::u16string text, UINT nReason) {
        if (pLeftOut)
            pLeftOut->push_back(ForeignItem{std::move(text), nReason});
    };
    for (const QByteArray& url : urls) {
        std::string hostPath;
        if (!HostPathOfUrl(url, hostPath)) {
            leaveOut(TextOf(QByteArray::fromPercentEncoding(url)), FOREIGN_NOT_LOCAL);
            continue;
        }
        const QByteArray hostBytes(hostPath.data(), static_cast<qsizetype>(hostPath.size()));
        std::u16string devicePath;
        if (const UINT nReason = DeviceItemOf(hostPath, devicePath); nReason != 0) {
            leaveOut(TextOf(hostBytes), nReason);
            continue;
        }
        hostTexts.emplace(devicePath, TextOf(hostBytes));
        paths.push_back(std::move(devicePath));
    }
    std::vector<std::u16string> missing;
    HLOCAL hBlock = paths.empty() ? nullptr : BuildFileBlock(paths, bCut, &missing);
    for (const std::u16string& path : missing)
        leaveOut(hostTexts[path], FOREIGN_NOT_FOUND);
    return hBlock;
}

HLOCAL afx_clipboard::ReadFormat(const QMimeData& data, const std::u16string& name, std::vector<ForeignItem>* pLeftOut)
{
    // Another program's file list names device paths of its own root, which may not be
    // ours (two windows on two roots): where it also offers the files as the desktop's
    // URLs, as ours always does, those are read against our root instead, and only them.
    const bool bFileList = name == kFileListFormatName;
    if (bFileList && (data.hasFormat(kUriListMime) || data.hasFormat(kGnomeMime)))
        return FileBlockFromDesktop(data, pLeftOut);
    const QString mime = FormatMime(name);
    if (data.hasFormat(mime)) {
        const QByteArray bytes = data.data(mime);
        if (static_cast<unsigned long long>(bytes.size()) > UINT_MAX)
            return nullptr;
        HLOCAL hMem = LocalAlloc(LMEM_FIXED, static_cast<UINT>(bytes.size()));
        if (hMem != nullptr && !bytes.isEmpty())
            std::memcpy(hMem, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return hMem;
    }
    if (bFileList)
        return FileBlockFromDesktop(data, pLeftOut);
    return nullptr;
}

void afx_clipboard::OfferBlock(const std::u16string& name, const BYTE* pBlock, std::size_t cbBlock, QMimeData& data)
{
    data.setData(FormatMime(name), QByteArray(reinterpret_cast<const char*>(pBlock), static_cast<qsizetype>(cbBlock)));
    if (name == kFileListFormatName)
        OfferFiles(pBlock, cbBlock, data);
}

bool afx_clipboard::OffersFiles(const QMimeData& data)
{
    return data.hasFormat(kUriListMime) || data.hasFormat(kGnomeMime) ||
           data.hasFormat(FormatMime(kFileListFormatName));
}

QString afx_clipboard::FormatMime(const std::u16string& name)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"") + QString::fromStdU16String(name) +
           QLatin1Char('"');
}

std::u16string AfxGetDeviceRootName()
{
    const std::string& root = DeviceRootHostPath();
    return TextOf(QByteArray(root.data(), static_cast<qsizetype>(root.size())));
}
