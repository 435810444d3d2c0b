// The control tests' helpers: real key and mouse events on a widget, and a wait that lets
// Qt's timers run.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>

#include "tests/platform/afx/afx_test_app.h"

// sendEvent delivers on the spot, so the target has handled both press and release when this
// returns and the events can live on the stack.
inline void SendKey(QWidget* target, Qt::Key key, const QString& text = QString(),
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

// Each character is a press and release of its own; with Qt::Key_unknown the widget has just the
// event's text to go by.
inline void TypeText(QWidget* target, const QString& text)
{
    for (QChar c : text)
        SendKey(target, Qt::Key_unknown, QString(c));
}

inline void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

inline void Click(QWidget* target, QPoint pos)
{
    SendMouse(target, QEvent::MouseButtonPress, pos);
    // On a release, buttons() holds what is still down, so it is empty while button() names the
    // left one.
    SendMouse(target, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

inline void WaitMs(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // A pass returns once nothing is pending, so the loop polls until the time is up; 0 or less
    // runs no pass.
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline std::u16string Wide(const QString& s)
{
    return s.toStdU16String();
}
