#include "platform/afx/thumbnail_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <string_view>

#include "platform/win32/device_host_path.h"
#include "platform/win32/device_internal.h"

namespace thumbs {

namespace {

const char* const kUriKey = "Thumb::URI";
const char* const kMTimeKey = "Thumb::MTime";
const char* const kSizeKey = "Thumb::Size";

// The fail entries of this program, apart from every other program's.
QString OwnFailFolder()
{
    return QStringLiteral("fail/" APP_ID "-" APP_VERSION);
}

// A picture's text keys against the file: the URI must be the file's, the time its own.
CacheState Judge(const QImage& image, const QString& uri, std::int64_t nMTime)
{
    if (image.isNull() || image.text(QString::fromLatin1(kUriKey)) != uri)
        return CacheState::Missing;
    bool bOk = false;
    // The keys are whole seconds; some programs write a fraction after them.
    const double mtime = image.text(QString::fromLatin1(kMTimeKey)).toDouble(&bOk);
    if (!bOk || static_cast<std::int64_t>(std::floor(mtime)) != nMTime)
        return CacheState::Stale;
    return CacheState::Fresh;
}

QImage ReadPng(const QString& path)
{
    QImageReader reader(path, "png");
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

// Makes each missing folder of base/sub, base and its parents too (no ~/.cache yet), 0700
// as the standard asks of them; those that exist stay as they are.
bool MakeFolders(const QString& base, const QString& sub)
{
    QString path;
    for (const QString& name : (base + QLatin1Char('/') + sub).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + name;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

QString CacheFolder()
{
    const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    if (!xdg.isEmpty() && xdg.startsWith('/'))
        return QFile::decodeName(xdg) + QStringLiteral("/thumbnails");
    return QDir::homePath() + QStringLiteral("/.cache/thumbnails");
}

QString FileUri(const std::string& hostPath)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + hostPath.size() * 3);
    for (const unsigned char c : hostPath) {
        const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string::npos;
        if (bPlain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return QString::fromLatin1(uri.data(), static_cast<qsizetype>(uri.size()));
}

QString CacheFileName(const QString& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

CacheLookup FindInCache(const QString& folder, const QString& uri, std::int64_t nMTime)
{
    const QString name = CacheFileName(uri);
    CacheLookup result;
    for (const char* sub : {"normal", "large"}) {
        QImage image = ReadPng(folder + QLatin1Char('/') + QLatin1String(sub) + QLatin1Char('/') + name);
        const CacheState state = Judge(image, uri, nMTime);
        if (state == CacheState::Fresh) {
            result.state = state;
            result.image = std::move(image);
            return result;
        }
        if (state == CacheState::Stale)
            result.state = CacheState::Stale;
    }
    // Any program's failure for the file as it is now: the picture would fail here too.
    const QDir fail(folder + QStringLiteral("/fail"));
    for (const QString& program : fail.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (Judge(ReadPng(fail.filePath(program + QLatin1Char('/') + name)), uri, nMTime) == CacheState::Fresh) {
            result.state = CacheState::Failed;
            break;
        }
    }
    return result;
}

bool StoreInCache(const QString& folder, const QString& uri, std::int64_t nMTime, std::int64_t nSize,
                  const QImage& image, bool bFailed)
{
    const QString sub = bFailed ? OwnFailFolder() : QStringLiteral("normal");
    if (!MakeFolders(folder, sub))
        return false;
    const QString target = folder + QLatin1Char('/') + sub + QLatin1Char('/') + CacheFileName(uri);
    static std::atomic<unsigned> s_nSerial{0};
    const QString passing = target + QStringLiteral(".%1-%2.part").arg(::getpid()).arg(++s_nSerial);
    const QByteArray hostPassing = QFile::encodeName(passing);
    const int fd = ::open(hostPassing.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool bOk = ::fchmod(fd, 0600) == 0;
    {
        QFile file;
        bOk = bOk && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        if (!file.isOpen())
            ::close(fd);
        // The keys go on the image itself: the writer's own texts take "::" for a separator. The
        // texts the picture came with (another program's keys among them) are not carried.
        QImage picture;
        if (bFailed) {
            picture = QImage(1, 1, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
        } else if (!image.isNull()) {
            picture =
                QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format()).copy();
        }
        picture.setText(QString::fromLatin1(kUriKey), uri);
        picture.setText(QString::fromLatin1(kMTimeKey), QString::number(nMTime));
        picture.setText(QString::fromLatin1(kSizeKey), QString::number(nSize));
        picture.setText(QStringLiteral("Software"), QStringLiteral(APP_ID));
        QImageWriter writer(&file, "png");
        bOk = bOk && !picture.isNull() && writer.write(picture) && file.flush();
    }
    if (bOk && ::rename(hostPassing.constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    ::unlink(hostPassing.constData());
    return false;
}

QImage MakeThumbnail(QIODevice* pDevice, int nSide)
{
    QImageReader reader(pDevice);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A palette picture is read whole and scaled in direct colour: scaled as it is read, it
    // would lose its colour table and come out black and white.
    const QImage::Format stored = reader.imageFormat();
    const bool bPalette = stored == QImage::Format_Mono || stored == QImage::Format_MonoLSB ||
                          stored == QImage::Format_Indexed8;
    if (size.isValid() && (size.width() > nSide || size.height() > nSide) && !bPalette)
        reader.setScaledSize(size.scaled(nSide, nSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return QImage();
    // Direct colour, also for the copy that leaves the picture's own texts behind, which
    // would not carry a colour table.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.width() > nSide || image.height() > nSide)
        image = image.scaled(nSide, nSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

bool IsReadableImageName(const QString& name)
{
    static const QSet<QString> s_types = [] {
        QSet<QString> types;
        for (const QByteArray& type : QImageReader::supportedMimeTypes())
            types.insert(QString::fromLatin1(type));
        return types;
    }();
    static const QMimeDatabase s_db;
    const QMimeType type = s_db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (s_types.contains(type.name()))
        return true;
    for (const QString& alias : type.aliases()) {
        if (s_types.contains(alias))
            return true;
    }
    return false;
}

QImage PictureOfDeviceFile(const char16_t* pszPath, bool bRemote, int nSide)
{
    device::HostPath path;
    std::string hostPath;
    if (!pszPath || !device::ResolvePath(pszPath, path) || path.bRoot || !device::HostPathOf(pszPath, hostPath))
        return QImage();
    // Non-blocking, so that a pipe named like a picture holds up no worker.
    device::Fd fd(device::OpenBeneath(path.parent + '/' + path.name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return QImage();
    const QString folder = CacheFolder();
    // The cache's own pictures get none of their own.
    if (hostPath.rfind(QFile::encodeName(folder + QLatin1Char('/')).toStdString(), 0) == 0)
        return QImage();

    const QString uri = FileUri(hostPath);
    CacheLookup found = FindInCache(folder, uri, st.st_mtime);
    QImage image;
    if (found.state == CacheState::Fresh) {
        image = std::move(found.image);
    } else if (found.state != CacheState::Failed &&
               IsReadableImageName(
                   QString::fromUtf16(path.deviceName.data(), static_cast<qsizetype>(path.deviceName.size()))) &&
               (!bRemote || st.st_size <= kRemoteReadCap)) {
        QFile file;
        if (file.open(fd.Get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            image = MakeThumbnail(&file);
        StoreInCache(folder, uri, st.st_mtime, st.st_size, image, image.isNull());
    }
    // In direct colour before it is scaled: scaling a palette picture loses its colours (a
    // stored entry of another program may be one).
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.width() > nSide || image.height() > nSide)
        image = image.scaled(nSide, nSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace thumbs
