// The help window: a plain HTML viewer that stays open beside the main window.
#include "platform/afx/help_window.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {

QPointer<QTextBrowser> g_helpWindow;

}  // namespace

bool AfxShowHelpFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    if (!g_helpWindow) {
        g_helpWindow = new QTextBrowser;
        g_helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        g_helpWindow->setWindowTitle(QStringLiteral("Folvane Help"));
        g_helpWindow->setOpenExternalLinks(false);
        g_helpWindow->resize(520, 600);
    }
    // The help file is HTML whatever its extension says.
    g_helpWindow->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    g_helpWindow->show();
    g_helpWindow->raise();
    g_helpWindow->activateWindow();
    return true;
}

QWidget* AfxHelpWindow()
{
    return g_helpWindow;
}

void AfxCloseHelpWindow()
{
    delete g_helpWindow;
}
