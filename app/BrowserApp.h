// CBrowserApp: the application object. Start-up creates the main frame with both panes
// and shows it; About is the one command that belongs to the application itself.
#pragma once

#include "platform/afx/winapp.h"

class CBrowserApp : public CWinApp {
public:
    CBrowserApp();
    ~CBrowserApp() override;

    BOOL StartUp() override;

protected:
    void OnAbout();

    DECLARE_MESSAGE_MAP()
};

// The one application object, a static.
extern CBrowserApp theApp;
