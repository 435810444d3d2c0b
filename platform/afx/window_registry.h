// Inside the platform only: the live windows and their widgets, in creation order.
#pragma once

#include <vector>

class CWnd;
class QObject;
class QWidget;

namespace afx_registry {

void Add(QWidget* widget, CWnd* pWnd);
void Remove(const QWidget* widget);
// The window whose widget is exactly `object`; null for none.
CWnd* WindowOf(const QObject* object);
bool IsLive(const CWnd* pWnd);
// Every live window, oldest first.
std::vector<CWnd*> Windows();

}  // namespace afx_registry
