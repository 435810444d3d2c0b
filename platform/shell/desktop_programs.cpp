// Whether the desktop has a program for an address. Qt's opener only reports whether a
// launcher started (xdg-open reports its own failure to nobody), so the desktop's
// associations are asked first, as its own file managers do: the default application for
// the file's MIME type (or a type it derives from), or for a web address's scheme.
//
// GIO comes first: its headers use names that Qt's keywords would take over.
#include <gio/gio.h>

#include <QMimeDatabase>
#include <QMimeType>
#include <QUrl>

#include "platform/shell/shell_internal.h"

namespace {

bool HasDefaultFor(GAppInfo* pApp)
{
    if (pApp == nullptr)
        return false;
    g_object_unref(pApp);
    return true;
}

}  // namespace

bool shell::DesktopHasProgramFor(const QUrl& url)
{
    if (!url.isLocalFile()) {
        const QByteArray scheme = url.scheme().toLower().toUtf8();
        return !scheme.isEmpty() && HasDefaultFor(g_app_info_get_default_for_uri_scheme(scheme.constData()));
    }
    // By name and contents, as the desktop's opener types a file.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(url.toLocalFile());
    if (!type.isValid())
        return false;
    const QByteArray name = type.name().toUtf8();
    return HasDefaultFor(g_app_info_get_default_for_type(name.constData(), FALSE));
}
