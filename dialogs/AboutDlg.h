// CAboutDlg: the About box, with the program's version and a button to its home page.
#pragma once

#include "platform/afx/dialog.h"

// Where "Home page" sends the browser: the one place the address is kept.
extern const WCHAR g_szHomePageAddress[];

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

    BOOL OnInitDialog() override;

protected:
    void OnHomePage();

    DECLARE_MESSAGE_MAP()
};
