// Inside the platform only: the modifier keys of the input event being delivered, which
// GetKeyState answers from while a key or mouse event runs through the framework.
#pragma once

#include <Qt>

class ScopedInputModifiers {
public:
    explicit ScopedInputModifiers(Qt::KeyboardModifiers modifiers);
    ~ScopedInputModifiers();
    ScopedInputModifiers(const ScopedInputModifiers&) = delete;
    ScopedInputModifiers& operator=(const ScopedInputModifiers&) = delete;

private:
    bool m_bHadPrevious;
    Qt::KeyboardModifiers m_previous;
};
