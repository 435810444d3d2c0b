// CPropertiesDlg: one entry's name, location, type, size, time, icon and attributes. It only
// moves its members to its controls and back; the panes' Properties commands fill it, run
// it and carry out a change. The caller owns the icon.
#pragma once

#include "platform/afx/dialog.h"
#include "platform/afx/string.h"

class CPropertiesDlg : public CDialog {
public:
    CPropertiesDlg();
    ~CPropertiesDlg() override;

    HICON m_hIcon;
    CString m_strLocation;
    CString m_strModified;
    CString m_strFileName;
    CString m_strSize;
    CString m_strType;
    int m_bArchive;
    int m_bHidden;
    int m_bReadOnly;
    int m_bSystem;  // shown, never written back

protected:
    void ExchangeData(CDataExchange* pDX) override;
};

// The attributes that the dialog's answer gives an entry that had dwOld: archive, hidden and
// read-only as the dialog says, every other bit as it was.
DWORD PropertiesAttributes(const CPropertiesDlg& dlg, DWORD dwOld);
// The dialog's check boxes from an entry's attributes.
void SetPropertiesAttributes(CPropertiesDlg& dlg, DWORD dwAttributes);
