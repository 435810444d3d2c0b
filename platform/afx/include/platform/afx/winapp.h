// CWinApp: the application object, its start-up hook and message loop, the profile of
// integer settings, message boxes with the application's name as caption, and help.
#pragma once

#include <memory>
#include <string>

#include "platform/afx/cmdtarget.h"

class CWnd;

// The standard command-line record. The system defines no options of its own; the
// platform's own options (--root DIR, --screenshot FILE) never reach it.
class CCommandLineInfo {
public:
    enum Shell { FileNew, FileOpen, FileNothing };
    Shell m_nShellCommand = FileNew;
    std::u16string m_strFileName;
};

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The application name is also every message box's caption and the profile's
    // application key.
    CWinApp(LPCWSTR lpszAppName, LPCWSTR lpszHelpFileName);
    ~CWinApp() override;

    // Start-up hook: TRUE enters the message loop with the main window created.
    virtual BOOL StartUp();
    // The message loop; returns when the main window has been destroyed.
    virtual int Run();

    // After this, the profile lives under company lpszCompany and application m_pszAppName.
    void SetRegistryKey(LPCWSTR lpszCompany);
    // Every value is an integer; a missing or unreadable one gives nDefault.
    int GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault);
    // The value is read back at once, and reaches the file at the next FlushProfile.
    // FALSE when the profile cannot be written (it is not a regular file).
    BOOL WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue);
    // Writes the values written since the profile was opened, in one write of the file,
    // over what the file holds at that moment, and closes it; the next read opens it again.
    // A value written as it was first read is written only where the file has none, so
    // that what another window saved meanwhile stays. The framework calls it when the main
    // window is destroyed and when the application object goes.
    BOOL FlushProfile();

    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // Shows the help file named at construction.
    void OnHelp();
    // Closes the main window, which ends the message loop.
    void OnAppExit();

    LPCWSTR m_pszAppName;
    LPCWSTR m_pszHelpFilePath;
    CWnd* m_pMainWnd;

    DECLARE_MESSAGE_MAP()

private:
    struct Profile;
    Profile* OpenProfile();
    std::unique_ptr<Profile> m_pProfile;
};

CWinApp* AfxGetApp();
// An application message box: caption the application's name. Returns IDOK, IDYES, ...
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with further lines below the sentence, one item each: a few show in the box, a
// long list folds away behind Show Details.
int AfxMessageBoxLines(LPCWSTR lpszText, LPCWSTR lpszLines, UINT nType = MB_OK);
// Once the QApplication exists: the core services' AppMessageBox shows its boxes through
// AfxMessageBox (the presenter, caption the application's name).
void AfxInstallAppMessageBox();
