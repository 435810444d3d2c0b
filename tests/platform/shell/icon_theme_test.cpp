// Type icons from the icon theme: a theme of the test's own (a search path and a name set
// by the test) against no theme at all, where the shell's own art stays; and the images
// made for a screen of twice the pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <string>
#include <utility>

#include "platform/afx/icon_theme.h"
#include "platform/afx/imagelist_data.h"
#include "platform/shell/shell.h"
#include "platform/shell/shell_internal.h"
#include "platform/win32/device.h"
#include "tests/support/temp_device.h"

namespace {

// Makes the one QApplication the process may have and leaves it alive to the end. The arguments
// are static because Qt goes on referring to them after the constructor returns.
void EnsureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Each icon of the test's theme is one colour, another at each size, so that an image
// tells which icon and which size it was made from.
struct ThemeIcon {
    // The folder below each size in which the icon's file lies; the name, with .png added, is the
    // file.
    const char* context;
    const char* name;
    QRgb at16, at32, at64;
};
// No two colours in the table are alike. A middle pixel of qRgb(200, 0, 0), for example, can only
// be text-plain made from its 32-pixel file.
const ThemeIcon kIcons[] = {
    {"mimetypes", "text-plain", qRgb(255, 0, 0), qRgb(200, 0, 0), qRgb(150, 0, 0)},
    {"mimetypes", "x-office-document", qRgb(0, 0, 255), qRgb(0, 0, 200), qRgb(0, 0, 150)},
    {"places", "folder", qRgb(0, 255, 0), qRgb(0, 200, 0), qRgb(0, 150, 0)},
};

// Gives each test a small device of files to ask about and a temporary folder to write themes
// into. Theme name, search paths and image lists are shared by the whole process, so the first two
// are saved and put back and the lists are reset.
class IconThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        m_device.Folder("Docs")
            .File("a.txt")
            .File("b.TXT")
            .File("report.pdf")
            .File("main.cpp")
            .File("song.mp3")
            .File("unknown.xyzq9");
        // The files become the root of the device, so a path such as \\a.txt in the tests names
        // the file made here.
        ASSERT_TRUE(DeviceSetRoot(m_device.Host()));
        m_paths = QIcon::themeSearchPaths();
        m_name = QIcon::themeName();
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
        // Drops the lists made under this test's theme; a later test would otherwise be given its
        // images.
        shell::ResetImageListsForTest();
    }

    // Writes the theme as folder/name and, unless told not to, makes it the one in force.
    void WriteTheme(const QString& folder, const QString& name, bool bUse = true)
    {
        ASSERT_TRUE(m_themes.isValid());
        const QString root = folder + QLatin1Char('/') + name;
        QString directories;
        QString sections;
        // Each size and context becomes one entry of the list and one section, such as
        // 16x16/mimetypes with Size=16. The folder is created in the same step, so the index names
        // no folder that is not there.
        for (const int size : {16, 32, 64}) {
            for (const char* context : {"mimetypes", "places"}) {
                const QString dir = QStringLiteral("%1x%1/%2").arg(size).arg(QString::fromLatin1(context));
                directories += (directories.isEmpty() ? QString() : QStringLiteral(",")) + dir;
                sections += QStringLiteral("[%1]\nSize=%2\nType=Fixed\n\n").arg(dir).arg(size);
                ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + dir));
            }
        }
        for (const ThemeIcon& icon : kIcons) {
            // Draws each icon three times as a plain square, for instance
            // 16x16/mimetypes/text-plain.png in full red and the 32x32 file in a darker one.
            for (const auto& [size, rgb] :
                 {std::pair{16, icon.at16}, std::pair{32, icon.at32}, std::pair{64, icon.at64}}) {
                QImage image(size, size, QImage::Format_ARGB32);
                image.fill(rgb);
                ASSERT_TRUE(image.save(QStringLiteral("%1/%2x%2/%3/%4.png")
                                           .arg(root)
                                           .arg(size)
                                           .arg(QString::fromLatin1(icon.context), QString::fromLatin1(icon.name))));
            }
        }
        // The index is what makes the folder a theme: the icon loader reads from it which folders
        // there are and which size each holds. It is closed before the theme is chosen, so that
        // the whole text is on the disk by then.
        QFile index(root + QStringLiteral("/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(
            QStringLiteral("[Icon Theme]\nName=%1\nDirectories=%2\n\n%3").arg(name, directories, sections).toUtf8());
        index.close();
        // Without this step the files are merely there, for a test in which the theme has to be
        // found in another way.
        if (bUse) {
            QIcon::setThemeSearchPaths({folder});
            QIcon::setThemeName(name);
        }
    }
    void UseTestTheme() { WriteTheme(m_themes.path(), QStringLiteral("folvane-test")); }

    // Asks the shell as a program would and returns the index of the file's image. The same index
    // serves the small and the large list. Should the call fail, the expectation reports it and
    // the zeroed structure yields 0.
    int IconOf(LPCWSTR path)
    {
        SHFILEINFOW sfi{};
        EXPECT_NE(SHGetFileInfo(path, 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON), 0u);
        return sfi.iIcon;
    }
    // The colour in the middle of an image of a list.
    static QRgb Middle(const ImageListData* pList, int index)
    {
        // A missing image gives 0, which cannot pass for a colour of the theme: those are opaque,
        // so their alpha is never 0.
        const QPixmap* pImage = pList->Image(index);
        if (!pImage)
            return 0;
        const QImage image = pImage->toImage();
        // The alpha is set to full so that the value compares directly with one made by qRgb.
        return image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000u;
    }

    TempDevice m_device;
    QTemporaryDir m_themes;
    QStringList m_paths;
    QString m_name;
};

TEST_F(IconThemeTest, EveryTypeTheThemeKnowsHasTheThemesIcon)
{
    UseTestTheme();
    // Must come after the theme is chosen, since it is from then on that the lists are built anew.
    // The argument is the number of pixels to a unit, 1 for an ordinary screen.
    shell::ResetImageListsForTest(1);
    const ImageListData* small = shell::SystemImageList(true);
    const ImageListData* large = shell::SystemImageList(false);
    const struct {
        const char16_t* path;
        QRgb expected16;  // kIcons' colour, or 0 for the shell's own art
        const char* how;
    } cases[] = {
        {u"\\a.txt", qRgb(255, 0, 0), "by the type's own icon"},
        {u"\\b.TXT", qRgb(255, 0, 0), "whatever the case of the extension"},
        {u"\\main.cpp", qRgb(255, 0, 0), "by a parent type's icon (C++ source is plain text)"},
        {u"\\report.pdf", qRgb(0, 0, 255), "by the generic icon of its kind"},
        {u"\\Docs", qRgb(0, 255, 0), "the theme's folder"},
        {u"\\song.mp3", 0, "a type the theme has no icon for"},
        {u"\\unknown.xyzq9", 0, "a type nobody knows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const int index = IconOf(c.path);
        // With no icon from the theme the entry shares the shell's own file image, so comparing
        // the index is enough and no colour is looked at.
        if (c.expected16 == 0) {
            EXPECT_EQ(index, shell::kFileIcon);
            continue;
        }
        EXPECT_EQ(Middle(small, index), c.expected16);
        EXPECT_EQ(small->Image(index)->size(), QSize(16, 16));
        EXPECT_EQ(large->Image(index)->size(), QSize(32, 32));
    }
    EXPECT_EQ(IconOf(u"\\Docs"), shell::kFolderIcon) << "the folder keeps its index";
    // One image per icon, however many types and entries share it.
    EXPECT_EQ(IconOf(u"\\a.txt"), IconOf(u"\\main.cpp"));
    // The shell's file and folder images, the text icon shared by a.txt, b.TXT and main.cpp, and
    // the document icon of report.pdf make four. The two files without a theme icon add nothing.
    EXPECT_EQ(small->Count(), 4);
    EXPECT_EQ(small->Count(), large->Count());
}

TEST_F(IconThemeTest, WithoutAThemeTheShellsOwnArtStays)
{
    // A name that no theme on the search paths answers to, so that every lookup comes back without
    // an icon.
    QIcon::setThemeName(QStringLiteral("folvane-no-such-theme"));
    shell::ResetImageListsForTest(1);
    const ImageListData* small = shell::SystemImageList(true);
    for (const LPCWSTR path : {u"\\a.txt", u"\\report.pdf", u"\\main.cpp", u"\\unknown.xyzq9"})
        EXPECT_EQ(IconOf(path), shell::kFileIcon);
    EXPECT_EQ(IconOf(u"\\Docs"), shell::kFolderIcon);
    // Only the file and the folder image: asking about four files must not add copies of the
    // shell's own art.
    ASSERT_EQ(small->Count(), 2);
    // The drawn sheet and folder: opaque in the middle, and not the same picture.
    EXPECT_EQ(qAlpha(small->Image(shell::kFileIcon)->toImage().pixel(8, 8)), 255);
    EXPECT_EQ(qAlpha(small->Image(shell::kFolderIcon)->toImage().pixel(8, 10)), 255);
    EXPECT_NE(small->Image(shell::kFileIcon)->toImage(), small->Image(shell::kFolderIcon)->toImage());
}

TEST_F(IconThemeTest, ATwiceAsFineScreenGetsImagesOfTwiceThePixels)
{
    // The second round changes only the theme's name. The search paths still lead to the test's
    // theme, but the new name does not find it, and the reset makes the lists forget the first
    // round.
    for (const bool bTheme : {true, false}) {
        SCOPED_TRACE(bTheme ? "the theme's icons" : "the shell's own art");
        if (bTheme)
            UseTestTheme();
        else
            QIcon::setThemeName(QStringLiteral("folvane-no-such-theme"));
        shell::ResetImageListsForTest(2);
        const ImageListData* small = shell::SystemImageList(true);
        const ImageListData* large = shell::SystemImageList(false);
        const int index = IconOf(u"\\a.txt");
        for (const ImageListData* pList : {small, large}) {
            const QPixmap* pImage = pList->Image(index);
            ASSERT_NE(pImage, nullptr);
            EXPECT_EQ(pImage->devicePixelRatio(), 2.0);
            // The size in units stays that of the list while the pixels double: the small image is
            // 16 units and 32 pixels wide, the large one 32 units and 64 pixels.
            EXPECT_EQ(pImage->deviceIndependentSize().toSize(), QSize(pList->cx, pList->cy));
            EXPECT_EQ(pImage->size(), QSize(2 * pList->cx, 2 * pList->cy));
        }
        if (bTheme) {
            // Taken from the theme's larger images, not the smaller ones blown up.
            EXPECT_EQ(Middle(small, index), qRgb(200, 0, 0));
            // The small image comes from the 32-pixel file (200) and the large from the 64-pixel
            // one (150). Enlarged files would show 255 and 200 instead.
            EXPECT_EQ(Middle(large, index), qRgb(150, 0, 0));
        }
    }
}

TEST_F(IconThemeTest, ASessionThatNamesNoThemeGetsAnInstalledOne)
{
    // The only theme installed where the XDG data folders say.
    const QString data = m_themes.path() + QStringLiteral("/data");
    // Written but not chosen: the theme can be found only through the data folder set in the
    // environment below, where it lies under icons.
    WriteTheme(data + QStringLiteral("/icons"), QStringLiteral("breeze"), false);
    // Kept so that the process gets its environment back at the end.
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data));

    for (const char* named : {"", "hicolor", "folvane-missing"}) {
        SCOPED_TRACE(std::string("the session names \"") + named + "\"");
        // Undoes what the previous round set, so that each name starts from the same state and has
        // to lead to the installed theme by itself.
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QString::fromLatin1(named));
        AfxUseDesktopIconTheme();
        EXPECT_EQ(QIcon::themeName().toStdString(), "breeze");
        // The right name alone is not enough: an icon of the theme must really be found under it.
        EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("text-plain")));
    }
    // A theme that the session names and that is there stays.
    WriteTheme(m_themes.path(), QStringLiteral("folvane-test"));
    // The installed theme is still on offer through the environment, so this shows that the
    // session's choice goes before it when that choice can be found.
    AfxUseDesktopIconTheme();
    EXPECT_EQ(QIcon::themeName().toStdString(), "folvane-test");

    // A null value means that the variable was not set at all, which is different from set but
    // empty, so it is removed again and not written back.
    if (dataDirs.isNull())
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", dataDirs);
}

}  // namespace
