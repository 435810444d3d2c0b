// CWinApp: the one application object, its profile over QSettings, message boxes, help
// and the message loop. The object is static and built before Qt exists, so nothing here
// touches Qt until start-up.
#include "platform/afx/winapp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include "platform/afx/help_window.h"
#include "platform/afx/presenter.h"
#include "platform/afx/wnd.h"
#include "platform/win32/message_box.h"

namespace {

// The framework's own command; the system's resource ids live above the platform.
constexpr UINT kIdAppExit = 57665;

CWinApp* g_pApp = nullptr;
std::u16string g_company;

QString ToQString(LPCWSTR psz)
{
    return psz ? QString::fromUtf16(psz) : QString();
}

QString ProfileKey(LPCWSTR lpszSection, LPCWSTR lpszEntry)
{
    return ToQString(lpszSection) + QLatin1Char('/') + ToQString(lpszEntry);
}

}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(kIdAppExit, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR lpszAppName, LPCWSTR lpszHelpFileName)
    : m_pszAppName(lpszAppName), m_pszHelpFilePath(lpszHelpFileName), m_pMainWnd(nullptr)
{
    // The latest application object is the one; a test may build its own.
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

BOOL CWinApp::StartUp()
{
    return TRUE;
}

int CWinApp::Run()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !m_pMainWnd || !m_pMainWnd->GetSafeHwnd())
        return 0;
    // Destroying the main window quits the loop.
    const int nStatus = QApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return nStatus;
}

void CWinApp::SetRegistryKey(LPCWSTR lpszCompany)
{
    g_company = lpszCompany ? lpszCompany : u"";
}

namespace {

// The profile file of company and application, in Qt's default place and format.
QSettings OpenProfile(LPCWSTR lpszAppName)
{
    QString company = QString::fromStdU16String(g_company);
    if (company.isEmpty())
        company = QCoreApplication::organizationName();
    return QSettings(company, ToQString(lpszAppName));
}

}  // namespace

int CWinApp::GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault)
{
    if (!lpszSection || !lpszEntry || !m_pszAppName)
        return nDefault;
    QSettings profile = OpenProfile(m_pszAppName);
    const QVariant value = profile.value(ProfileKey(lpszSection, lpszEntry));
    // A value with a comma reads back as a list: not an integer either.
    if (!value.isValid() || value.userType() == QMetaType::QStringList)
        return nDefault;
    bool bOk = false;
    const int nValue = value.toString().trimmed().toInt(&bOk);
    return bOk ? nValue : nDefault;
}

BOOL CWinApp::WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue)
{
    if (!lpszSection || !lpszEntry || !m_pszAppName)
        return FALSE;
    QSettings profile = OpenProfile(m_pszAppName);
    profile.setValue(ProfileKey(lpszSection, lpszEntry), QString::number(nValue));
    profile.sync();
    return profile.status() == QSettings::NoError;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // The system has no options of its own, and the platform has taken its own away.
    rCmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
    rCmdInfo.m_strFileName.clear();
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    // There are no documents: a new one is nothing to do, and nothing else is asked for.
    (void)rCmdInfo;
    return TRUE;
}

void CWinApp::OnHelp()
{
    const QString name = ToQString(m_pszHelpFilePath);
    if (name.isEmpty())
        return;
    QString path;
    const QString candidates[] = {
        QDir(QCoreApplication::applicationDirPath()).filePath(name),
        QDir(QStringLiteral(FOLVANE_SOURCE_RES_DIR)).filePath(name),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty() || !AfxShowHelpFile(path)) {
        const std::u16string text = u"Cannot open the help file " + name.toStdU16String() + u".";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONHAND);
    }
}

void CWinApp::OnAppExit()
{
    // Through WM_CLOSE, so that the main window saves what it keeps.
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->SendMessage(WM_CLOSE);
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT nIDHelp)
{
    (void)nIDHelp;
    const CWinApp* pApp = AfxGetApp();
    LPCWSTR lpszCaption = pApp && pApp->m_pszAppName ? pApp->m_pszAppName : u"";
    return AfxGetPresenter().ShowMessageBox(lpszText ? lpszText : u"", lpszCaption, nType);
}

namespace {

int ForwardAppMessageBox(LPCWSTR lpszText, UINT nType)
{
    return AfxMessageBox(lpszText, nType);
}

}  // namespace

void AfxInstallAppMessageBox()
{
    SetAppMessageBoxSink(&ForwardAppMessageBox);
}
