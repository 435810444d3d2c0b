// Inside the platform only: the desktop's shared cache of thumbnails, as every desktop
// program keeps it. A picture is a PNG named by the MD5 of its file's URI, in "normal"
// (up to 128 pixels) or "large" (up to 256), carrying the URI and the file's modification
// time as text keys: one whose time differs belongs to an older version of the file.
// A program that could not make one leaves an entry of its own under "fail", which the
// others leave alone too. Everything here may run on any thread.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <string>

class QIODevice;

namespace thumbs {

constexpr int kNormalSide = 128;

// $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when that is unset or not absolute.
QString CacheFolder();

// The file URI of an absolute host path, escaped as the desktop escapes it, byte by byte,
// so that a name which is not UTF-8 gets the same URI in every program.
QString FileUri(const std::string& hostPath);

// The cache's file name for a URI: the MD5 of the URI in lower-case hex, then ".png".
QString CacheFileName(const QString& uri);

enum class CacheState {
    Fresh,    // a picture of the file as it is now
    Stale,    // a picture of the file, made before it last changed
    Failed,   // a program already failed to make one for the file as it is now
    Missing,  // nothing for this file (none, unreadable, or made for another URI)
};

struct CacheLookup {
    CacheState state = CacheState::Missing;
    QImage image;  // for Fresh only
};

// Looks the file up in the folder's "normal", then "large" pictures, then its fail entries.
// nMTime is the file's modification time in whole seconds.
CacheLookup FindInCache(const QString& folder, const QString& uri, std::int64_t nMTime);

// Stores a picture as "normal" (bFailed false) or as this program's fail entry: written
// under a passing name in the same folder and renamed into place, so that no reader ever
// sees half of one; files 0600, folders 0700 as they are made.
bool StoreInCache(const QString& folder, const QString& uri, std::int64_t nMTime, std::int64_t nSize,
                  const QImage& image, bool bFailed = false);

// Reads a picture from the device at most nSide pixels on its longer side. The reader is
// asked for the smaller size, so that a format that can (JPEG) never decodes a large picture
// whole. A null image for anything that does not read as a picture.
QImage MakeThumbnail(QIODevice* pDevice, int nSide = kNormalSide);

// Whether files of this name are pictures that MakeThumbnail reads, by the name's type.
bool IsReadableImageName(const QString& name);

// Files on remote mounts are read for a picture only up to this size.
constexpr std::int64_t kRemoteReadCap = 4 << 20;

// The picture of a device file at most nSide pixels on its longer side: the cache's, else
// one made from the file when it is a picture (and then stored in the cache, or its fail
// entry). The file is opened beneath the device root, so nothing outside it is read. Null
// for a file with no picture. Runs on a worker: it reads the disk.
QImage PictureOfDeviceFile(const char16_t* pszPath, bool bRemote, int nSide);

}  // namespace thumbs
