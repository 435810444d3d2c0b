/*
 * Routes the five reflected list notifications to the probe view's handlers and leaves the rest to
 * CListView's map.
 */
#include "tests/platform/afx/listctrl_fixture.h"

namespace list_test {

BEGIN_MESSAGE_MAP(CProbeList, CListView)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITW, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(LVN_ENDLABELEDITW, OnEndLabelEdit)
END_MESSAGE_MAP()

}  // namespace list_test
