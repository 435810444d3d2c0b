// The help window: a plain HTML viewer that stays open beside the main window. Esc and
// Ctrl+W close it, as they do a desktop viewer, and a screen reader reads it as a document
// (Qt gives a read-only text view the role of a label).
#include "platform/afx/help_window.h"
#include "platform/afx/window_centre.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>

#include "platform/afx/winapp.h"

namespace {

class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool bEscape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
        const bool bCtrlW = event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier;
        if (bEscape || bCtrlW) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }
};

// The help text as a document, with the text interface a reader walks it by.
class HelpDocument : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit HelpDocument(HelpBrowser* pBrowser) : QAccessibleWidget(pBrowser, QAccessible::Document) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        return state;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = Browser()->textCursor();
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return Browser()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int /*selectionIndex*/) override
    {
        QTextCursor cursor = Browser()->textCursor();
        cursor.clearSelection();
        Browser()->setTextCursor(cursor);
    }
    void setSelection(int /*selectionIndex*/, int startOffset, int endOffset) override
    {
        Browser()->setTextCursor(Range(startOffset, endOffset));
    }

    int cursorPosition() const override { return Browser()->textCursor().position(); }
    void setCursorPosition(int position) override { Browser()->setTextCursor(Range(position, position)); }

    QString text(int startOffset, int endOffset) const override
    {
        QString text = Range(startOffset, endOffset).selectedText();
        text.replace(QChar::ParagraphSeparator, u'\n');
        text.replace(QChar::LineSeparator, u'\n');
        return text;
    }
    int characterCount() const override { return std::max(0, Browser()->document()->characterCount() - 1); }

    QRect characterRect(int offset) const override
    {
        const QTextCursor cursor = Range(offset, offset);
        QRect rect = Browser()->cursorRect(cursor);
        const QFontMetrics metrics(cursor.charFormat().font());
        rect.setWidth(std::max(1, metrics.horizontalAdvance(text(offset, offset + 1))));
        return QRect(Browser()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Browser()->cursorForPosition(Browser()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The end first, then the start, so that a range taller than the view shows its start.
        QScrollBar* pBar = Browser()->verticalScrollBar();
        const int nHeight = Browser()->viewport()->height();
        for (const int offset : {endIndex, startIndex}) {
            const QRect rect = Browser()->cursorRect(Range(offset, offset));
            if (rect.bottom() > nHeight)
                pBar->setValue(pBar->value() + rect.bottom() - nHeight);
            else if (rect.top() < 0)
                pBar->setValue(pBar->value() + rect.top());
        }
    }
    // Plain reading: no attributes, over the whole text.
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    HelpBrowser* Browser() const { return static_cast<HelpBrowser*>(widget()); }

    QTextCursor Range(int startOffset, int endOffset) const
    {
        const int nEnd = characterCount();
        QTextCursor cursor(Browser()->document());
        cursor.setPosition(std::clamp(startOffset, 0, nEnd));
        cursor.setPosition(std::clamp(endOffset, 0, nEnd), QTextCursor::KeepAnchor);
        return cursor;
    }
};

QAccessibleInterface* HelpFactory(const QString& key, QObject* pObject)
{
    if (key == QLatin1String("QTextBrowser")) {
        if (auto* pBrowser = dynamic_cast<HelpBrowser*>(pObject))
            return new HelpDocument(pBrowser);
    }
    return nullptr;
}

QPointer<QTextBrowser> g_helpWindow;

}  // namespace

bool AfxShowHelpFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    if (!g_helpWindow) {
        // Before the window exists: a reader that listens asks for its interface at once.
        static const bool bInstalled = (QAccessible::installFactory(&HelpFactory), true);
        (void)bInstalled;
        g_helpWindow = new HelpBrowser;
        g_helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        // Named after the application, as its other windows are.
        const CWinApp* pApp = AfxGetApp();
        const QString appName = pApp && pApp->m_pszAppName ? QString::fromUtf16(pApp->m_pszAppName) : QString();
        g_helpWindow->setWindowTitle(appName.isEmpty() ? QStringLiteral("Help") : appName + QStringLiteral(" Help"));
        g_helpWindow->setOpenExternalLinks(false);
        g_helpWindow->resize(520, 600);
        AfxCentreOverMainWindow(g_helpWindow);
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
