// The desktop's icon theme, for the type icons of the shell's image lists.
#pragma once

// The theme the desktop names (GNOME's, KDE's, through Qt's platform theme) stays. A
// session that names none (a bare X server, the offscreen platform) gets the first of the
// complete themes that is installed, looked for where the XDG base directories say icon
// themes live. Without any, the shell keeps its own art. Once, after the application.
void AfxUseDesktopIconTheme();
