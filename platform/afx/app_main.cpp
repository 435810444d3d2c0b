// The framework's main routine: the platform's own options, the device root, the display,
// then the application object's StartUp and message loop.
#include "platform/afx/app_main.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

#include "platform/afx/help_window.h"
#include "platform/afx/icon_theme.h"
#include "platform/afx/progress_window.h"
#include "platform/afx/resources.h"
#include "platform/afx/signal_close.h"
#include "platform/afx/start_failure.h"
#include "platform/afx/winapp.h"
#include "platform/afx/window_bridge.h"
#include "platform/afx/wnd.h"
#include "platform/win32/device.h"

namespace {

// The name the program was run by, for one without a version record.
std::string g_runName;

QString FromWide(LPCWSTR psz)
{
    return psz ? QString::fromUtf16(psz) : QString();
}

// The program's name as a command spells it: its executable's name from the version record
// ("Name.EXE") without the extension, in lower case.
std::string ProgramName()
{
    const VersionResource* pVersion = AfxFindVersion();
    QString name = pVersion ? FromWide(pVersion->pszInternalName) : QString();
    if (const qsizetype nDot = name.lastIndexOf(u'.'); nDot > 0)
        name.truncate(nDot);
    if (name.isEmpty())
        return g_runName;
    return name.toLower().toStdString();
}

bool HasEnv(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue && *pszValue;
}

bool HasDisplay()
{
    return HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY") || HasEnv("QT_QPA_PLATFORM");
}

bool TerminalAttached()
{
    return ::isatty(STDIN_FILENO) == 1 || ::isatty(STDERR_FILENO) == 1;
}

AfxTerminalCheck g_pfnTerminalCheck = &TerminalAttached;

void ShowStartFailureBox(const std::string& text)
{
    std::string sentence = text;
    while (!sentence.empty() && sentence.back() == '\n')
        sentence.pop_back();
    const std::u16string wide = QString::fromStdString(sentence).toStdU16String();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        AfxMessageBox(wide.c_str(), MB_OK | MB_ICONHAND);
        return;
    }
    // The failure came before Qt started: Qt for the box alone.
    static std::string s_program = ProgramName();
    static char* qtArgv[] = {s_program.data(), nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    if (const CWinApp* pNamed = AfxGetApp())
        QApplication::setApplicationName(FromWide(pNamed->m_pszAppName));
    QApplication::setDesktopFileName(QStringLiteral(APP_ID));
    AfxMessageBox(wide.c_str(), MB_OK | MB_ICONHAND);
}

std::string HomeFolder()
{
    if (const char* pszHome = std::getenv("HOME"); pszHome && *pszHome)
        return pszHome;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return std::string();
}

// Lets the window settle, saves it as a PNG, then closes it as a person would, so that it
// saves its settings. *pStatus becomes 0 once the picture has been written.
void ScheduleScreenshot(const std::string& file, int* pStatus)
{
    QTimer::singleShot(300, [file, pStatus]() {
        CWinApp* pApp = AfxGetApp();
        CWnd* pMainWnd = pApp ? pApp->m_pMainWnd : nullptr;
        QWidget* widget = WindowBridge::Widget(pMainWnd);
        if (!widget) {
            QCoreApplication::quit();
            return;
        }
        QCoreApplication::processEvents();
        if (widget->grab().save(QString::fromStdString(file), "PNG"))
            *pStatus = 0;
        else
            std::cerr << ProgramName() << ": cannot write the screenshot " << file << "\n";
        pMainWnd->SendMessage(WM_CLOSE);
        // A window that refused to close still ends here: the picture was the point.
        if (pMainWnd->GetSafeHwnd())
            pMainWnd->DestroyWindow();
    });
}

int RunApplication(const PlatformOptions& options)
{
    // Qt sees none of the platform's options: they have been taken already.
    static std::string s_program = ProgramName();
    static char* qtArgv[] = {s_program.data(), nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    // The names the program gives itself: its application name, and the company of its
    // version record.
    const CWinApp* pNamed = AfxGetApp();
    const VersionResource* pVersion = AfxFindVersion();
    QApplication::setApplicationName(pNamed ? FromWide(pNamed->m_pszAppName) : QString());
    QApplication::setOrganizationName(pVersion ? FromWide(pVersion->pszCompanyName) : QString());
    // Ties the windows to the installed desktop entry, and so to its icon and name.
    QApplication::setDesktopFileName(QStringLiteral(APP_ID));
    // The loop ends when the main window is destroyed, never because a window hid.
    QApplication::setQuitOnLastWindowClosed(false);
    AfxInstallKeyFilter();
    AfxInstallAppMessageBox();
    AfxInstallProgressWindow();
    AfxUseDesktopIconTheme();
    // A logout, Ctrl+C or a closed terminal closes the window as a person would, until Qt
    // goes: the settings are saved and the exit status is 0.
    AfxSignalClose signalClose;

    CWinApp* pApp = AfxGetApp();
    if (!pApp) {
        AfxReportStartFailure(ProgramName() + ": there is no application object\n");
        return 1;
    }
    int nStatus = 0;
    if (!pApp->StartUp()) {
        nStatus = 1;
    } else {
        int nScreenshotStatus = 0;
        if (!options.screenshotFile.empty()) {
            nScreenshotStatus = 1;  // until the picture is written
            ScheduleScreenshot(options.screenshotFile, &nScreenshotStatus);
        }
        nStatus = pApp->Run();
        if (nStatus == 0)
            nStatus = nScreenshotStatus;
    }
    // The main window was made from its class record on the heap; it goes with the
    // framework, before Qt does.
    AfxCloseHelpWindow();
    delete pApp->m_pMainWnd;
    pApp->m_pMainWnd = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Still with Qt: the profile goes before the application does.
    pApp->FlushProfile();
    return nStatus;
}

}  // namespace

AfxTerminalCheck AfxSetTerminalCheck(AfxTerminalCheck pfnCheck)
{
    const AfxTerminalCheck pfnPrevious = g_pfnTerminalCheck;
    g_pfnTerminalCheck = pfnCheck ? pfnCheck : &TerminalAttached;
    return pfnPrevious;
}

void AfxReportStartFailure(const std::string& text, const std::string& usage)
{
    std::cerr << text << usage << std::flush;
    // Without a display there is no box to show, and Qt would end the process trying.
    if (g_pfnTerminalCheck() || !HasDisplay())
        return;
    ShowStartFailureBox(text);
}

std::string AfxPlatformUsage(const char* pszProgram)
{
    const std::string program = pszProgram && *pszProgram ? pszProgram : ProgramName();
    return "Usage: " + program +
           " [--root DIR] [--wide-links] [--screenshot FILE] [DIR]\n"
           "  --root DIR, DIR    use DIR as the device root (default: your home folder)\n"
           "  --wide-links       follow links that lead out of the root (off: such a link\n"
           "                     is an entry of its own that cannot be opened or entered)\n"
           "  --screenshot FILE  start, save a PNG of the window to FILE, close and exit;\n"
           "                     works without a display\n"
           "  --help             show this help\n";
}

bool AfxParsePlatformOptions(int argc, char** argv, PlatformOptions& options, std::string& error)
{
    options = PlatformOptions();
    error.clear();
    bool bOptionsEnded = false;
    bool bFolderGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (arg == "--" && !bOptionsEnded) {
            bOptionsEnded = true;
            continue;
        }
        // A folder alone is the root: desktop launchers hand a file manager its folder so.
        if (bOptionsEnded || arg.empty() || arg[0] != '-') {
            if (bFolderGiven) {
                error = "unexpected argument " + arg;
                return false;
            }
            if (arg.empty()) {
                error = "the folder to use as the root is empty";
                return false;
            }
            options.root = arg;
            bFolderGiven = true;
            continue;
        }
        std::string* pValue = nullptr;
        std::string name = arg;
        std::string inlineValue;
        bool bInline = false;
        if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
            bInline = true;
        }
        if (name == "--help" && !bInline) {
            options.bHelp = true;
            continue;
        }
        if (name == "--wide-links" && !bInline) {
            options.bWideLinks = true;
            continue;
        }
        if (name == "--root")
            pValue = &options.root;
        else if (name == "--screenshot")
            pValue = &options.screenshotFile;
        if (!pValue) {
            error = "unknown option " + arg;
            return false;
        }
        if (bInline) {
            *pValue = inlineValue;
        } else if (i + 1 < argc && argv[i + 1]) {
            *pValue = argv[++i];
        } else {
            error = "option " + name + " needs a value";
            return false;
        }
        if (pValue->empty()) {
            error = "option " + name + " needs a value";
            return false;
        }
    }
    return true;
}

bool AfxOpenDeviceRoot(const PlatformOptions& options, std::string& error)
{
    const std::string folder = options.root.empty() ? HomeFolder() : options.root;
    auto fail = [&](const std::string& reason) {
        error = ProgramName() + ": cannot use " + folder + " as the root: " + reason;
        return false;
    };
    if (folder.empty())
        return fail("there is no home folder");
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return fail(std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return fail(std::strerror(ENOTDIR));
    // Opening alone would take a folder that can be read but not entered.
    if (::access(folder.c_str(), R_OK | X_OK) != 0)
        return fail(std::strerror(errno));
    std::string why;
    DeviceSetWideLinks(options.bWideLinks);
    if (!DeviceSetRoot(folder, &why)) {
        const std::string prefix = folder + ": ";
        return fail(why.rfind(prefix, 0) == 0 ? why.substr(prefix.size()) : why);
    }
    return true;
}

int AfxWinMain(int argc, char** argv)
{
    const char* pszProgram = argc > 0 && argv && argv[0] ? argv[0] : nullptr;
    if (pszProgram) {
        const char* pszSlash = std::strrchr(pszProgram, '/');
        g_runName = pszSlash ? pszSlash + 1 : pszProgram;
    }
    const std::string program = ProgramName();
    PlatformOptions options;
    std::string error;
    if (!AfxParsePlatformOptions(argc, argv, options, error)) {
        AfxReportStartFailure(program + ": " + error + "\n", AfxPlatformUsage(pszProgram));
        return 2;
    }
    if (options.bHelp) {
        std::cout << AfxPlatformUsage(pszProgram);
        return 0;
    }
    if (!AfxOpenDeviceRoot(options, error)) {
        AfxReportStartFailure(error + "\n");
        return 2;
    }
    if (!HasDisplay()) {
        if (options.screenshotFile.empty()) {
            const CWinApp* pNamed = AfxGetApp();
            const std::string name = pNamed ? FromWide(pNamed->m_pszAppName).toStdString() : program;
            std::cerr << program << ": there is no display to show the window on. Start " << name
                      << " from a desktop session, or run it with --screenshot FILE to render the window to a PNG "
                         "without one.\n";
            return 2;
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    try {
        return RunApplication(options);
    } catch (const std::exception& e) {
        AfxReportStartFailure(program + ": " + e.what() + "\n");
        return 1;
    } catch (...) {
        AfxReportStartFailure(program + ": unexpected failure\n");
        return 1;
    }
}
