// The framework's main routine and the platform's own command-line options, which belong
// to the platform and never reach the system.
#pragma once

#include <string>

struct PlatformOptions {
    std::string root;            // --root DIR or a folder alone; empty: the user's home folder
    std::string screenshotFile;  // --screenshot FILE; empty: run normally
    bool bHelp = false;          // --help
    bool bWideLinks = false;     // --wide-links: links out of the root are followed
};

// The usage text of the platform's options.
std::string AfxPlatformUsage(const char* pszProgram);
// Reads the platform's options and at most one folder, which stands for --root (after "--",
// whatever its name). False, with a one-line reason in `error`, for an unknown option, an
// option without its value or a second folder.
bool AfxParsePlatformOptions(int argc, char** argv, PlatformOptions& options, std::string& error);
// Opens the device root that the options name (the home folder by default). False, with
// a one-line message for standard error in `error`, when it cannot be used.
bool AfxOpenDeviceRoot(const PlatformOptions& options, std::string& error);

// Once the QApplication exists: every key press inside the main window goes to its
// FilterMessage first.
void AfxInstallKeyFilter();

// Starts the platform, runs the application object's StartUp and its message loop.
// Exit status: 0 normally (after a close that SIGTERM, SIGINT or SIGHUP asked for as well), 1
// when StartUp refuses, 2 for an unusable command line, root or display.
int AfxWinMain(int argc, char** argv);
