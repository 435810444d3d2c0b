/*
 * Routes five reflected tree notifications and mouse moves to CProbeTree's handlers; without an
 * entry here a handler is never called.
 */
#include "tests/platform/afx/tree_ctrl_fixture.h"

namespace treectrl_test {

BEGIN_MESSAGE_MAP(CProbeTree, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
    ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndLabelEdit)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

}  // namespace treectrl_test
