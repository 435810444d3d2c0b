// The Options dialog: three display options of the list pane, exchanged with two check
// boxes and a radio group. OK and the close button are the base dialog's.
#include "dialogs/OptionsDlg.h"

#include "res/resource.h"

COptionsDlg::COptionsDlg() : CDialog(IDD_OPTIONS, nullptr), m_bHideExtensions(0), m_bHideROM(0), m_nHidden(-1) {}

COptionsDlg::~COptionsDlg() = default;

void COptionsDlg::ExchangeData(CDataExchange* pDX)
{
    CDialog::ExchangeData(pDX);
    DDX_Check(pDX, IDC_HIDE_EXTENSIONS, m_bHideExtensions);
    DDX_Check(pDX, IDC_HIDE_ROM, m_bHideROM);
    DDX_Radio(pDX, IDC_SHOW_ALL, m_nHidden);
}
