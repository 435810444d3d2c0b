/*
 * Settles which icon theme Qt uses. The XDG icon folders that exist are first added to Qt's search
 * paths; the current theme name, then a short list of fallbacks, is looked up in those same paths,
 * so they must be complete before a theme is judged. Without a QGuiApplication nothing changes.
 */
#include "platform/afx/icon_theme.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QStringList>

namespace {

// Complete themes, each with icons for the common types; the desktop's own first.
const char* const kKnownThemes[] = {"Adwaita", "breeze", "oxygen", "Tango"};

bool IsInstalled(const QStringList& paths, const QString& theme)
{
    // An empty name would look for an index.theme in the search folder itself.
    if (theme.isEmpty())
        return false;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
            return true;
    }
    return false;
}

QStringList XdgIconFolders()
{
    QStringList folders;
    folders.append(QDir::homePath() + QStringLiteral("/.icons"));
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    folders.append(dataHome + QStringLiteral("/icons"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.append(dir + QStringLiteral("/icons"));
    return folders;
}

}  // namespace

void AfxUseDesktopIconTheme()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : XdgIconFolders()) {
        // Qt's own paths keep their place in front, and a folder already listed is not added
        // twice.
        if (!paths.contains(folder) && QFileInfo(folder).isDir())
            paths.append(folder);
    }
    QIcon::setThemeSearchPaths(paths);
    // hicolor is every theme's last resort, with hardly a type icon of its own.
    const QString named = QIcon::themeName();
    // A theme that is named but not installed falls through to the list, as an empty name does.
    if (named != QStringLiteral("hicolor") && IsInstalled(paths, named))
        return;
    for (const char* theme : kKnownThemes) {
        if (IsInstalled(paths, QString::fromLatin1(theme))) {
            QIcon::setThemeName(QString::fromLatin1(theme));
            return;
        }
    }
}
