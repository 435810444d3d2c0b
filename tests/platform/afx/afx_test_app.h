// The framework tests' QApplication, made on first use (gtest_main owns main) and kept
// for the whole program, with the key filter installed as the program's start-up does.
#pragma once

#include <QApplication>

#include "platform/afx/app_main.h"

inline QApplication* EnsureAfxTestApp()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char name[] = "test_afx";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    AfxInstallKeyFilter();
    return app;
}

inline void PumpAfxEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
