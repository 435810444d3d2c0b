// Inside the platform only: the help window, one non-modal viewer of an HTML help file.
#pragma once

class QString;

// Shows the file in the help window (made on first use, raised afterwards); false when
// the file cannot be read.
bool AfxShowHelpFile(const QString& path);
// The help window, or null when none is open; for tests.
class QWidget* AfxHelpWindow();
// Closes the help window, if one is open.
void AfxCloseHelpWindow();
