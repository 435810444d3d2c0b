// Inside the platform and for tests: the desktop's drag on a platform that has none (the
// offscreen one answers every drag with "ignored" at once). A hook in place runs instead of
// the desktop's drag loop and returns the drop's action.
#pragma once

#include <QDrag>

#include <functional>

// The hook is given the drag and the actions it allows.
using DesktopDragHook = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions)>;

// Puts a hook in place; an empty one restores the desktop's drag. Returns the previous one.
DesktopDragHook AfxSetDesktopDragHook(DesktopDragHook hook);
