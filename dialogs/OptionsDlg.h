// COptionsDlg: the list pane's display options. The list pane embeds one for its whole
// life, and its three members are the options the listing applies.
#pragma once

#include "platform/afx/dialog.h"

class COptionsDlg : public CDialog {
public:
    COptionsDlg();
    ~COptionsDlg() override;

    int m_bHideExtensions;  // nonzero: labels lose their extension
    int m_bHideROM;         // nonzero: ROM files are not listed
    int m_nHidden;          // radio index: 0 show all files, 1 hide hidden, .dll and .cpl files

protected:
    void ExchangeData(CDataExchange* pDX) override;
};
