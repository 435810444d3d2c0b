// The seam through which modal message boxes and dialogs reach the user. The platform's
// own presenter shows them; tests put a scripted one in its place, which records each box
// and answers it without a nested loop or a timer.
#pragma once

#include "platform/win32/window_types.h"

class CDialog;
struct OperationMessage;
class CMenu;

class CPresenter {
public:
    virtual ~CPresenter() = default;
    // Shows a message box and returns the button chosen (IDOK, IDYES, IDNO, ...).
    virtual int ShowMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) = 0;
    // A box of a file operation: its sentence, and where given why, further lines, and
    // the buttons that stop it (IDABORT) or go on without asking (IDIGNORE). A presenter
    // that shows no more shows the sentence as ShowMessageBox does.
    virtual int ShowOperationMessage(const OperationMessage& message, LPCWSTR lpszCaption);
    // Runs a dialog whose controls exist and hold the dialog's data; returns IDOK or
    // IDCANCEL. The dialog's OK handling (data exchange from the controls) runs when the
    // presenter ends it with IDOK through CDialog::EndDialog or OnOK.
    virtual INT_PTR RunModal(CDialog& dialog) = 0;
    // Shows a popup menu at a point of the screen until the person chooses an item or
    // dismisses it; returns the command chosen, 0 for none. The platform's presenter shows
    // it; one that does not answers none.
    virtual UINT TrackPopupMenu(CMenu& menu, UINT nFlags, POINT ptScreen);
};

// Puts a presenter in place; null restores the platform's own. Returns the previous one.
CPresenter* AfxSetPresenter(CPresenter* pPresenter);
CPresenter& AfxGetPresenter();
