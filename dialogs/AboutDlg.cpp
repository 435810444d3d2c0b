#include "dialogs/AboutDlg.h"

#include "platform/shell/shell.h"
#include "res/resource.h"

const WCHAR g_szHomePageAddress[] = u"https://folvane.example.org/";

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_BN_CLICKED(IDC_HOME_PAGE, OnHomePage)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX, nullptr) {}

CAboutDlg::~CAboutDlg() = default;

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}

void CAboutDlg::OnHomePage()
{
    SHELLEXECUTEINFOW sei{};
    // The record's own size, as the shell checks it (60 bytes on the handheld).
    sei.cbSize = sizeof(sei);
    sei.fMask = 0;
    sei.hwnd = nullptr;
    sei.lpVerb = u"open";
    sei.lpFile = u"\\Windows\\iexplore.exe";
    sei.lpParameters = g_szHomePageAddress;
    sei.lpDirectory = nullptr;
    sei.nShow = 0;
    // Whether the browser starts or not, the box stays open; a failure is the shell's to tell.
    ShellExecuteEx(&sei);
}
