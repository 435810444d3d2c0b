// CDialog: a modal dialog built from a template in dialog units, with data exchange
// between the dialog's members and its controls.
#pragma once

#include <memory>

#include "platform/afx/string.h"
#include "platform/afx/wnd.h"

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;  // TRUE: controls to members
    CDialog* m_pDlgWnd;
};

// The check state of a check box (0 or 1).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The text of a static text or an edit control; a static text shows it as it stands,
// with no mnemonic processing.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// The index of the checked radio button in the group that starts at nIDC; -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Builds the dialog from its template, exchanges data towards the controls, runs it
    // through the presenter and returns how it ended (IDOK, IDCANCEL). The OK button (in
    // the caption, for WS_EX_CAPTIONOKBTN templates) exchanges data back and ends with
    // IDOK; the window's close button ends with IDCANCEL and leaves the members alone.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // The controls of the open dialog, for data exchange and for tests.
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    // Presses a button of the open dialog as the user would (a command through the map).
    void ClickDlgButton(int nIDButton);
    UINT GetTemplateID() const { return m_nIDTemplate; }
    BOOL IsOpen() const { return m_pWidget != nullptr; }
    // How the dialog was ended, as EndDialog recorded it (IDCANCEL until then); the
    // platform's presenter returns it.
    int GetModalResult() const { return m_nModalResult; }

protected:
    virtual void ExchangeData(CDataExchange* pDX);
    void* CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd) override;
    // WM_CLOSE (the window's close button) ends the dialog as Cancel does.
    void OnClose();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    int m_nModalResult;

    DECLARE_MESSAGE_MAP()

private:
    // The open dialog's template, metrics and controls.
    struct Controls;
    std::unique_ptr<Controls> m_pControls;
    friend void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
    friend void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
};
