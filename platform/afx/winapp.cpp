// CWinApp: the one application object, its profile over QSettings, message boxes, help
// and the message loop. The object is static and built before Qt exists, so nothing here
// touches Qt until start-up.
#include "platform/afx/winapp.h"

#include "platform/win32/file_operation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/afx/help_window.h"
#include "platform/afx/posted_message.h"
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
    : m_pszAppName(lpszAppName),
      m_pszHelpFilePath(lpszHelpFileName),
      m_pMainWnd(nullptr)
{
    // The latest application object is the one; a test may build its own.
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    FlushProfile();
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

enum class FileKind { Missing, Regular, Other };

FileKind KindOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? FileKind::Missing : FileKind::Other;
    return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Other;
}

}  // namespace

// The profile: the application's file in the user's settings folder, where Qt keeps it
// ($XDG_CONFIG_HOME/company/application.conf), in Qt's INI form, then the company's file
// and the system's files as fallbacks for reading. It is opened at the first read or
// write and kept open, and what is written waits in memory, so that a close that saves a
// dozen values rewrites the file once and not a dozen times.
//
// Several windows share the file, each its own process, and each saves every value at its
// close. So a value that a window writes back unchanged from what it read is not written
// over what another window saved meanwhile; it only fills a gap in the file.
struct CWinApp::Profile {
    QString path;
    // Null when the file is neither a regular file nor missing (a FIFO would block the
    // opening read for ever): read as missing, and never written over.
    std::unique_ptr<QSettings> settings;
    std::vector<std::unique_ptr<QSettings>> fallbacks;
    // In the order written, each key once with its latest text.
    std::vector<std::pair<QString, QString>> pending;
    // What each key read the first time, default included, before this run wrote it.
    std::map<QString, int> read;
};

namespace {

QString ProfileFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString CompanyName()
{
    QString company = QString::fromStdU16String(g_company);
    if (company.isEmpty())
        company = QCoreApplication::organizationName();
    // As Qt does for settings without an organisation.
    return company.isEmpty() ? QStringLiteral("Unknown Organization") : company;
}

std::unique_ptr<QSettings> OpenFallback(const QString& path)
{
    if (KindOf(path) != FileKind::Regular)
        return nullptr;
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// An integer as the profile holds one; a value with a comma reads back as a list, which is
// not one either.
bool ReadInteger(const QVariant& value, int& rnValue)
{
    if (!value.isValid() || value.userType() == QMetaType::QStringList)
        return false;
    bool bOk = false;
    const int nValue = value.toString().trimmed().toInt(&bOk);
    if (bOk)
        rnValue = nValue;
    return bOk;
}

// Held while a window reads the file afresh, decides and writes it, so that two windows
// closing at once each write over what the other saved. The lock is on the settings
// folder, so that no file of its own is left beside the profile. Without it (a folder
// that cannot be made or opened) the save goes on: Qt's own lock still keeps the file whole.
class ProfileLock {
public:
    explicit ProfileLock(const QString& path)
    {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            return;
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        // A window that hangs while it holds the lock does not keep this one from closing.
        const timespec step = {0, 10 * 1000 * 1000};
        for (int nTries = 0; nTries < 200; ++nTries) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            ::nanosleep(&step, nullptr);
        }
    }
    ~ProfileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace

CWinApp::Profile* CWinApp::OpenProfile()
{
    if (!m_pszAppName)
        return nullptr;
    const QString company = CompanyName();
    const QString appFile = company + QLatin1Char('/') + ToQString(m_pszAppName) + QStringLiteral(".conf");
    const QString orgFile = company + QStringLiteral(".conf");
    const QString path = ProfileFolder() + QLatin1Char('/') + appFile;
    if (m_pProfile && m_pProfile->path == path)
        return m_pProfile.get();
    // Another place (a test's own profile): what was written belongs to the old one.
    FlushProfile();

    m_pProfile = std::make_unique<Profile>();
    m_pProfile->path = path;
    if (KindOf(path) != FileKind::Other)
        m_pProfile->settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    const QString systemFolder = QLibraryInfo::path(QLibraryInfo::SettingsPath);
    for (const QString& fallback :
         {ProfileFolder() + QLatin1Char('/') + orgFile, systemFolder + QLatin1Char('/') + appFile,
          systemFolder + QLatin1Char('/') + orgFile}) {
        if (auto settings = OpenFallback(fallback))
            m_pProfile->fallbacks.push_back(std::move(settings));
    }
    return m_pProfile.get();
}

BOOL CWinApp::FlushProfile()
{
    if (!m_pProfile)
        return TRUE;
    const std::unique_ptr<Profile> pProfile = std::move(m_pProfile);
    if (pProfile->pending.empty())
        return TRUE;
    // Whatever took the file's place meanwhile is not ours to write over.
    if (!pProfile->settings || KindOf(pProfile->path) == FileKind::Other)
        return FALSE;
    const ProfileLock lock(pProfile->path);
    // With nothing of its own yet, a sync reads the file again: what it holds now.
    pProfile->settings->sync();
    bool bChanged = false;
    for (const auto& [key, text] : pProfile->pending) {
        const auto itRead = pProfile->read.find(key);
        int nHeld = 0;
        if (itRead != pProfile->read.end() && QString::number(itRead->second) == text &&
            ReadInteger(pProfile->settings->value(key), nHeld))
            continue;
        pProfile->settings->setValue(key, text);
        bChanged = true;
    }
    if (!bChanged)
        return TRUE;
    pProfile->settings->sync();
    return pProfile->settings->status() == QSettings::NoError;
}

int CWinApp::GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault)
{
    if (!lpszSection || !lpszEntry)
        return nDefault;
    Profile* pProfile = OpenProfile();
    if (!pProfile)
        return nDefault;
    const QString key = ProfileKey(lpszSection, lpszEntry);
    QVariant value;
    for (const auto& [pendingKey, text] : pProfile->pending) {
        if (pendingKey == key)
            value = text;
    }
    if (value.isValid()) {
        int nPending = nDefault;
        ReadInteger(value, nPending);
        return nPending;
    }
    if (pProfile->settings)
        value = pProfile->settings->value(key);
    for (std::size_t i = 0; !value.isValid() && i < pProfile->fallbacks.size(); ++i)
        value = pProfile->fallbacks[i]->value(key);
    int nValue = nDefault;
    ReadInteger(value, nValue);
    pProfile->read.try_emplace(key, nValue);
    return nValue;
}

BOOL CWinApp::WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue)
{
    if (!lpszSection || !lpszEntry)
        return FALSE;
    Profile* pProfile = OpenProfile();
    if (!pProfile)
        return FALSE;
    const QString key = ProfileKey(lpszSection, lpszEntry);
    const QString text = QString::number(nValue);
    bool bFound = false;
    for (auto& [pendingKey, pendingText] : pProfile->pending) {
        if (pendingKey == key) {
            pendingText = text;
            bFound = true;
        }
    }
    if (!bFound)
        pProfile->pending.emplace_back(key, text);
    return pProfile->settings ? TRUE : FALSE;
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
    // Beside the program, then where it is installed, then in the sources it was built from.
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString candidates[] = {
        programDir.filePath(name),
        QDir(programDir.filePath(QStringLiteral(APP_DATA_DIR_FROM_BIN))).filePath(name),
        QDir(QStringLiteral(APP_SOURCE_RES_DIR)).filePath(name),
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
    AfxModalScope modal;
    return AfxGetPresenter().ShowMessageBox(lpszText ? lpszText : u"", lpszCaption, nType);
}

int AfxMessageBoxLines(LPCWSTR lpszText, LPCWSTR lpszLines, UINT nType)
{
    const CWinApp* pApp = AfxGetApp();
    LPCWSTR lpszCaption = pApp && pApp->m_pszAppName ? pApp->m_pszAppName : u"";
    const OperationMessage message{lpszText ? lpszText : u"", nullptr, lpszLines, nType, FALSE};
    AfxModalScope modal;
    return AfxGetPresenter().ShowOperationMessage(message, lpszCaption);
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
