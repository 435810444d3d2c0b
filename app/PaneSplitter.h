// CPaneSplitter: the static splitter of the main frame, one row of two panes, with the
// frame's own layout metrics.
#pragma once

#include "platform/afx/splitter.h"

class CPaneSplitter : public CSplitterWnd {
public:
    CPaneSplitter();
    ~CPaneSplitter() override;

    DECLARE_MESSAGE_MAP()
};
