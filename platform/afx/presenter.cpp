// The platform's own presenter: message boxes as QMessageBox, dialogs through
// QDialog::exec. Tests put a scripted presenter in its place.
#include "platform/afx/presenter.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include "platform/afx/dialog.h"
#include "platform/afx/frame_parts.h"
#include "platform/afx/grab_pause.h"
#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"
#include "platform/afx/window_centre.h"
#include "platform/win32/file_operation.h"

namespace {

QMessageBox::Icon IconOf(UINT nType)
{
    // The button set sits in the low four bits and the icon in the next four: MB_YESNO |
    // MB_ICONQUESTION is 0x24, so this mask leaves 0x20 and the callers' 0x0F leaves 4.
    switch (nType & 0xF0) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QWidget* OwnerWidget()
{
    // An open modal dialog comes first so that a new box stacks above it; a null result at the end
    // leaves the box without a parent.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const CWinApp* pApp = AfxGetApp();
    return pApp ? WindowBridge::Widget(pApp->m_pMainWnd) : nullptr;
}

void ExecBox(QMessageBox& box)
{
    // Lives until exec returns, so the pause covers the box's whole event loop.
    AfxMouseGrabPause pause;
    box.exec();
}

class PlatformPresenter : public CPresenter {
public:
    int ShowMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) override
    {
        const UINT nButtons = nType & 0x0F;
        // The answer when the box cannot be shown or is closed without a button.
        const int nNoAnswer = nButtons == MB_YESNO ? IDNO : nButtons == MB_OKCANCEL ? IDCANCEL : IDOK;
        // The cast fails for a missing application as well as for a plain QCoreApplication;
        // widgets need a QApplication, so the default answer is given without asking.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return nNoAnswer;

        QMessageBox box(OwnerWidget());
        box.setIcon(IconOf(nType));
        box.setWindowTitle(lpszCaption ? QString::fromUtf16(lpszCaption) : QString());
        box.setText(lpszText ? QString::fromUtf16(lpszText) : QString());
        // Keeps text such as a file name with angle brackets from being read as markup.
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        QPushButton* first = nullptr;
        switch (nButtons) {
        case MB_OKCANCEL:
            first = box.addButton(QMessageBox::Ok);
            box.setEscapeButton(box.addButton(QMessageBox::Cancel));
            break;
        case MB_YESNO:
            first = box.addButton(QMessageBox::Yes);
            // No escape button is named here: Qt takes the only button with the No role, so Escape
            // answers IDNO.
            box.addButton(QMessageBox::No);
            break;
        default:
            first = box.addButton(QMessageBox::Ok);
            box.setEscapeButton(first);
            break;
        }
        box.setDefaultButton(first);
        ExecBox(box);
        switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return nNoAnswer;
        }
    }

    int ShowOperationMessage(const OperationMessage& message, LPCWSTR lpszCaption) override
    {
        const UINT nType = message.nType;
        const int nNoAnswer = (nType & 0x0F) == MB_YESNO ? IDNO : IDOK;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return nNoAnswer;
        QMessageBox box(OwnerWidget());
        box.setIcon(IconOf(nType));
        box.setWindowTitle(lpszCaption ? QString::fromUtf16(lpszCaption) : QString());
        box.setTextFormat(Qt::PlainText);
        box.setText(message.pszText ? QString::fromUtf16(message.pszText) : QString());
        if (message.pszReason)
            box.setInformativeText(QString::fromUtf16(message.pszReason));
        if (message.pszDetails) {
            // A few lines show at once; a long list folds away behind its button.
            const QString details = QString::fromUtf16(message.pszDetails);
            constexpr int kLinesShown = 8;
            // Counts line breaks, not lines: seven breaks, which make eight lines, still show in
            // the box, while an eighth break moves the text behind the details button.
            if (details.count(QLatin1Char('\n')) < kLinesShown)
                box.setInformativeText(details);
            else
                box.setDetailedText(details);
        }
        box.setWindowModality(Qt::ApplicationModal);
        QPushButton* first = nullptr;
        QPushButton* stop = nullptr;
        QPushButton* quiet = nullptr;
        if ((nType & 0x0F) == MB_YESNO) {
            first = box.addButton(QMessageBox::Yes);
            box.addButton(QMessageBox::No);
        } else {
            first = box.addButton(QMessageBox::Ok);
            // Named explicitly because Stop, added below with the reject role, would otherwise be
            // Qt's choice for Escape; closing the box answers IDOK, not IDABORT.
            box.setEscapeButton(first);
            if (message.bOfferStop) {
                quiet = box.addButton(QStringLiteral("Go On Without Asking"), QMessageBox::AcceptRole);
                stop = box.addButton(QStringLiteral("Stop"), QMessageBox::RejectRole);
            }
        }
        box.setDefaultButton(first);
        ExecBox(box);
        QAbstractButton* clicked = box.clickedButton();
        // Both stop and quiet stay null unless the message offers them, so a null clicked button
        // has to be ruled out first: it would equal stop and come back as IDABORT.
        if (clicked != nullptr && clicked == stop)
            return IDABORT;
        if (clicked != nullptr && clicked == quiet)
            return IDIGNORE;
        switch (box.standardButton(clicked)) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Ok:
            return IDOK;
        default:
            return nNoAnswer;
        }
    }

    UINT TrackPopupMenu(CMenu& menu, UINT /*nFlags*/, POINT ptScreen) override
    {
        QMenu* pMenu = AfxPopupWidget(menu);
        if (!pMenu || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return 0;
        // The menu's own bar is never shown: for the window system the popup belongs to the
        // window it opens over.
        pMenu->winId();
        // The winId() call has forced the native window into being; without it windowHandle()
        // could be null here. A transient parent that is already set is kept.
        if (QWindow* pWindow = pMenu->windowHandle(); pWindow && !pWindow->transientParent()) {
            if (QWidget* pOwner = OwnerWidget(); pOwner && pOwner->window()->windowHandle())
                pWindow->setTransientParent(pOwner->window()->windowHandle());
        }
        // exec blocks until the menu closes and gives the chosen action, or null when it is
        // dismissed; AfxPopupCommand turns that into the result.
        return AfxPopupCommand(menu, pMenu->exec(QPoint(ptScreen.x, ptScreen.y)));
    }

    INT_PTR RunModal(CDialog& dialog) override
    {
        // A dialog whose widget is missing or is not a QDialog cannot be run and counts as
        // cancelled.
        auto* widget = qobject_cast<QDialog*>(WindowBridge::Widget(&dialog));
        if (!widget)
            return IDCANCEL;
        if (widget->isWindow())
            AfxCentreOverMainWindow(widget);
        // CDialog::EndDialog(n) ends the loop with done(n); Qt's own reject (Escape) is 0.
        const int nResult = widget->exec();
        // Zero becomes IDCANCEL whichever way it came, so EndDialog(0) reads as a cancel, while
        // EndDialog(1) returns 1 unchanged.
        return nResult == QDialog::Rejected ? IDCANCEL : nResult;
    }
};

PlatformPresenter g_platformPresenter;
// Null stands for the platform presenter. The pointer is not owned: nothing here deletes it, so
// its object must live as long as it is in place.
CPresenter* g_pPresenter = nullptr;

}  // namespace

// Serves presenters that override only ShowMessageBox: the reason, the details and the offer to
// stop are dropped.
int CPresenter::ShowOperationMessage(const OperationMessage& message, LPCWSTR lpszCaption)
{
    return ShowMessageBox(message.pszText, lpszCaption, message.nType);
}

UINT CPresenter::TrackPopupMenu(CMenu& /*menu*/, UINT /*nFlags*/, POINT /*ptScreen*/)
{
    return 0;
}

CPresenter* AfxSetPresenter(CPresenter* pPresenter)
{
    // Taken before the assignment and never null, so a caller can pass the result back later to
    // restore what was in place.
    CPresenter* pPrevious = g_pPresenter ? g_pPresenter : &g_platformPresenter;
    g_pPresenter = pPresenter;
    return pPrevious;
}

CPresenter& AfxGetPresenter()
{
    return g_pPresenter ? *g_pPresenter : g_platformPresenter;
}
