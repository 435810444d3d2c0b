// The application framework in one include, for the system's own code.
#pragma once

#include "platform/afx/cmdtarget.h"
#include "platform/afx/ctrlview.h"
#include "platform/afx/dialog.h"
#include "platform/afx/framewnd.h"
#include "platform/afx/geometry.h"
#include "platform/afx/imagelist.h"
#include "platform/afx/listctrl.h"
#include "platform/afx/object.h"
#include "platform/afx/resources.h"
#include "platform/afx/splitter.h"
#include "platform/afx/treectrl.h"
#include "platform/afx/view.h"
#include "platform/afx/winapp.h"
#include "platform/afx/wnd.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_types.h"
