#include "app/BrowserApp.h"

#include "app/MainFrame.h"
#include "dialogs/AboutDlg.h"
#include "platform/afx/resources.h"
#include "res/resource.h"
#include "res/resources.h"

CBrowserApp theApp;

BEGIN_MESSAGE_MAP(CBrowserApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAbout)
END_MESSAGE_MAP()

CBrowserApp::CBrowserApp() : CWinApp(u"Folvane", u"Folvane.htc")
{
    // The framework builds every window from these tables, so they are in place before
    // anything can ask for a window.
    AfxSetResources(&g_folvaneResources);
}

CBrowserApp::~CBrowserApp() = default;

BOOL CBrowserApp::StartUp()
{
    SetRegistryKey(u"Tenmoor");

    // Constructing the frame loads its window with both panes.
    CObject* pObject = RUNTIME_CLASS(CMainFrame)->CreateObject();
    CMainFrame* pFrame = static_cast<CMainFrame*>(pObject);
    m_pMainWnd = pFrame;

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    // A frame whose window could not be created (its creation or a pane refused) is never
    // shown or used: start-up gives up instead.
    if (!pFrame || !pFrame->GetSafeHwnd()) {
        delete pFrame;
        m_pMainWnd = nullptr;
        return FALSE;
    }

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

void CBrowserApp::OnAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
