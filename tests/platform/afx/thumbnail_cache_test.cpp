// The desktop's thumbnail cache: names, the validity of what other programs stored, and the
// pictures this program makes and stores for them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImageWriter>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/afx/thumbnail_cache.h"
#include "tests/platform/afx/ctrl_test_support.h"
#include "tests/support/temp_device.h"

namespace {

using thumbs::CacheState;

// A picture stored as a program would: with the keys given (an empty one left out).
void StoreAs(const QString& file, const QString& uri, const QString& mtime, QColor color = Qt::red)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(color);
    if (!uri.isEmpty())
        image.setText(QStringLiteral("Thumb::URI"), uri);
    if (!mtime.isEmpty())
        image.setText(QStringLiteral("Thumb::MTime"), mtime);
    ASSERT_TRUE(image.save(file, "png")) << file.toStdString();
}

unsigned ModeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

class ThumbnailCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        m_cacheHome.Folder("cache");
        const char* pOld = std::getenv("XDG_CACHE_HOME");
        m_bHadOld = pOld != nullptr;
        m_old = pOld ? pOld : "";
        ::setenv("XDG_CACHE_HOME", m_cacheHome.Host("cache").c_str(), 1);
        m_folder = thumbs::CacheFolder();
    }
    void TearDown() override
    {
        if (m_bHadOld)
            ::setenv("XDG_CACHE_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    QString Entry(const QString& sub, const QString& uri) const
    {
        return m_folder + QLatin1Char('/') + sub + QLatin1Char('/') + thumbs::CacheFileName(uri);
    }
    // A picture file in the device, as the host writes it.
    std::string Picture(const std::string& rel, QSize size, QColor color, QImage::Format format = QImage::Format_RGB32)
    {
        QImage image(size, format);
        if (format == QImage::Format_Mono)
            image.setColorTable({QColor(color).rgb(), QColor(color).rgb()});
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_dev.File(rel, bytes.toStdString());
        return m_dev.Host(rel);
    }

    TempDevice m_cacheHome;  // apart from the device: nothing of it is under the root
    TempDevice m_dev{m_cacheHome.Host()};
    QString m_folder;
    bool m_bHadOld = false;
    std::string m_old;
};

TEST(ThumbnailNames, UrisAreEscapedByteByByteAndNamedByTheirMd5)
{
    const struct {
        std::string path;
        const char* uri;
    } cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/tmp/red circle.png", "file:///tmp/red%20circle.png"},
        {"/tmp/\xC3\xBC.jpg", "file:///tmp/%C3%BC.jpg"},
        {"/tmp/#?%[].png", "file:///tmp/%23%3F%25%5B%5D.png"},
        {"/tmp/\xFF.png", "file:///tmp/%FF.png"},  // not UTF-8: its byte as it is
        {"/tmp/a-b_c.d~!$&'()*+,;=:@", "file:///tmp/a-b_c.d~!$&'()*+,;=:@"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thumbs::FileUri(c.path).toStdString(), c.uri) << c.path;
    // The standard's own example.
    EXPECT_EQ(thumbs::CacheFileName(QStringLiteral("file:///home/jens/photos/me.png")),
              QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
}

TEST_F(ThumbnailCacheTest, EntriesCountOnlyForTheirUriAndTime)
{
    const QString uri = QStringLiteral("file:///pics/a.png");
    const QString other = QStringLiteral("file:///pics/b.png");
    const struct {
        const char* what;
        QString sub;  // where the entry lies, empty for none
        QString storedUri;
        QString storedTime;
        CacheState expected;
    } cases[] = {
        {"fresh", "normal", uri, "1000", CacheState::Fresh},
        {"fresh, large only", "large", uri, "1000", CacheState::Fresh},
        {"a fraction after the seconds", "normal", uri, "1000.25", CacheState::Fresh},
        {"stale time", "normal", uri, "999", CacheState::Stale},
        {"no time", "normal", uri, "", CacheState::Stale},
        {"another file's URI under this name", "normal", other, "1000", CacheState::Missing},
        {"no URI", "normal", "", "1000", CacheState::Missing},
        {"another program's failure", "fail/someviewer-3.1", uri, "1000", CacheState::Failed},
        {"a failure of the file before it changed", "fail/someviewer-3.1", uri, "999", CacheState::Missing},
        {"nothing", "", "", "", CacheState::Missing},
    };
    for (const auto& c : cases) {
        QDir(m_folder).removeRecursively();
        if (!c.sub.isEmpty())
            StoreAs(Entry(c.sub, uri), c.storedUri, c.storedTime);
        const thumbs::CacheLookup found = thumbs::FindInCache(m_folder, uri, 1000);
        EXPECT_EQ(found.state, c.expected) << c.what;
        EXPECT_EQ(found.image.isNull(), c.expected != CacheState::Fresh) << c.what;
    }
    // A stale normal picture with a fresh large one: the large one.
    QDir(m_folder).removeRecursively();
    StoreAs(Entry("normal", uri), uri, "5");
    StoreAs(Entry("large", uri), uri, "1000", Qt::blue);
    const thumbs::CacheLookup found = thumbs::FindInCache(m_folder, uri, 1000);
    ASSERT_EQ(found.state, CacheState::Fresh);
    EXPECT_EQ(found.image.pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(ThumbnailCacheTest, AMissingPictureIsMadeSmallAndStoredByTheStandard)
{
    const std::string host = Picture("big.png", QSize(1000, 500), Qt::green);
    const std::time_t when = 1600000000;
    m_dev.ModifiedAt("big.png", when);

    const QImage shown = thumbs::PictureOfDeviceFile(u"\\big.png", false, 64);
    EXPECT_EQ(shown.size(), QSize(64, 32));

    const QString uri = thumbs::FileUri(host);
    const QString file = Entry("normal", uri);
    QImage stored;
    ASSERT_TRUE(stored.load(file, "png")) << file.toStdString();
    EXPECT_EQ(stored.size(), QSize(128, 64));
    EXPECT_EQ(stored.pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::URI")), uri);
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::MTime")), QString::number(when));
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::Size")), QString::number(m_dev.Read("big.png").size()));
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(m_folder + QStringLiteral("/normal")), 0700u);
    EXPECT_EQ(ModeOf(m_folder), 0700u);
    // Nothing but the picture: the passing name went with the rename.
    EXPECT_EQ(QDir(m_folder + QStringLiteral("/normal")).entryList(QDir::Files).size(), 1);
}

TEST_F(ThumbnailCacheTest, APalettePictureKeepsItsColours)
{
    // One bit a pixel, its one colour in the table: a copy without the table shows black and white.
    const std::string host = Picture("flat.png", QSize(300, 200), Qt::red, QImage::Format_Mono);
    const QImage shown = thumbs::PictureOfDeviceFile(u"\\flat.png", false, 64);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
    QImage stored;
    ASSERT_TRUE(stored.load(Entry("normal", thumbs::FileUri(host)), "png"));
    EXPECT_EQ(stored.pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(ThumbnailCacheTest, AFreshEntryIsUsedAndAStaleOneIsMadeAgain)
{
    const std::string host = Picture("p.png", QSize(300, 300), Qt::green);
    m_dev.ModifiedAt("p.png", 2000);
    const QString uri = thumbs::FileUri(host);
    // Another program's picture, which differs from the file: it is shown as it is.
    StoreAs(Entry("normal", uri), uri, "2000", Qt::magenta);
    EXPECT_EQ(thumbs::PictureOfDeviceFile(u"\\p.png", false, 64).pixelColor(0, 0), QColor(Qt::magenta));

    // The file changed since: its own picture replaces the old one.
    m_dev.ModifiedAt("p.png", 3000);
    EXPECT_EQ(thumbs::PictureOfDeviceFile(u"\\p.png", false, 64).pixelColor(0, 0), QColor(Qt::green));
    QImage stored(Entry("normal", uri), "png");
    EXPECT_EQ(stored.text(QStringLiteral("Thumb::MTime")), QStringLiteral("3000"));
}

TEST_F(ThumbnailCacheTest, WhatGivesNoPictureFallsBackToTheIcon)
{
    m_dev.File("broken.png", "not a picture at all");
    m_dev.File("notes.txt", "text");
    m_dev.Folder("folder.png");
    Picture("../outside.png", QSize(20, 20), Qt::green);
    m_dev.Link("inside.png", m_cacheHome.Host("outside.png"));

    EXPECT_TRUE(thumbs::PictureOfDeviceFile(u"\\broken.png", false, 64).isNull());
    // Its failure is stored in this program's own fail folder, for the file as it is now.
    const QString uri = thumbs::FileUri(m_dev.Host("broken.png"));
    const QStringList programs = QDir(m_folder + QStringLiteral("/fail")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(programs.size(), 1);
    EXPECT_EQ(thumbs::FindInCache(m_folder, uri, m_dev.ModifiedTime("broken.png")).state, CacheState::Failed);

    // Not pictures, and a link that leads out of the device: nothing read, nothing stored.
    for (const char16_t* path : {u"\\notes.txt", u"\\folder.png", u"\\inside.png", u"\\missing.png", u"\\"})
        EXPECT_TRUE(thumbs::PictureOfDeviceFile(path, false, 64).isNull());
    EXPECT_FALSE(QDir(m_folder + QStringLiteral("/normal")).exists());

    // On a remote mount, a picture beyond the cap is not read.
    m_dev.SizedFile("huge.png", thumbs::kRemoteReadCap + 1);
    EXPECT_TRUE(thumbs::PictureOfDeviceFile(u"\\huge.png", true, 64).isNull());
    EXPECT_EQ(
        thumbs::FindInCache(m_folder, thumbs::FileUri(m_dev.Host("huge.png")), m_dev.ModifiedTime("huge.png")).state,
        CacheState::Missing);
}

}  // namespace
