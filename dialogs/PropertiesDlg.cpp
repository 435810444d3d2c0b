/*
 * Carries an entry's details between the dialog's members and its controls, and translates between
 * an attribute word and the check-box members. A caller fills the boxes with
 * SetPropertiesAttributes before the dialog runs, then merges the answer into the old attributes
 * with PropertiesAttributes.
 */
#include "dialogs/PropertiesDlg.h"

#include "res/resource.h"

namespace {

// System is left out, so PropertiesAttributes passes that bit through from dwOld whatever its
// check box holds.
constexpr DWORD kEditable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;

}  // namespace

CPropertiesDlg::CPropertiesDlg()
    : CDialog(IDD_PROPERTIES, nullptr),
      m_hIcon(nullptr),
      m_bArchive(0),
      m_bHidden(0),
      m_bReadOnly(0),
      m_bSystem(0)
{
}

CPropertiesDlg::~CPropertiesDlg() = default;

void CPropertiesDlg::ExchangeData(CDataExchange* pDX)
{
    CDialog::ExchangeData(pDX);
    DDX_Text(pDX, IDC_PROP_LOCATION, m_strLocation);
    DDX_Text(pDX, IDC_PROP_MODIFIED, m_strModified);
    DDX_Text(pDX, IDC_PROP_NAME, m_strFileName);
    DDX_Text(pDX, IDC_PROP_SIZE, m_strSize);
    DDX_Text(pDX, IDC_PROP_TYPE, m_strType);
    DDX_Check(pDX, IDC_PROP_ARCHIVE, m_bArchive);
    DDX_Check(pDX, IDC_PROP_HIDDEN, m_bHidden);
    DDX_Check(pDX, IDC_PROP_READONLY, m_bReadOnly);
    DDX_Check(pDX, IDC_PROP_SYSTEM, m_bSystem);
    // Sent on every exchange, loading and saving alike; a dialog without the control is tolerated.
    if (CWnd* pIcon = GetDlgItem(IDC_PROP_ICON))
        pIcon->SendMessage(STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_hIcon));
}

DWORD PropertiesAttributes(const CPropertiesDlg& dlg, DWORD dwOld)
{
    // With dwOld 0x31 and only Hidden checked, clearing leaves 0x10 and the result is 0x12.
    DWORD dwNew = dwOld & ~kEditable;
    if (dlg.m_bArchive)
        dwNew |= FILE_ATTRIBUTE_ARCHIVE;
    if (dlg.m_bHidden)
        dwNew |= FILE_ATTRIBUTE_HIDDEN;
    if (dlg.m_bReadOnly)
        dwNew |= FILE_ATTRIBUTE_READONLY;
    return dwNew;
}

void SetPropertiesAttributes(CPropertiesDlg& dlg, DWORD dwAttributes)
{
    dlg.m_bArchive = (dwAttributes & FILE_ATTRIBUTE_ARCHIVE) ? 1 : 0;
    dlg.m_bHidden = (dwAttributes & FILE_ATTRIBUTE_HIDDEN) ? 1 : 0;
    dlg.m_bReadOnly = (dwAttributes & FILE_ATTRIBUTE_READONLY) ? 1 : 0;
    dlg.m_bSystem = (dwAttributes & FILE_ATTRIBUTE_SYSTEM) ? 1 : 0;
}
