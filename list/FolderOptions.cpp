// The Options command: the dialog edits the pane's live display options in place.
#include "list/FolderView.h"

void CFolderView::OnViewOptions()
{
    // However the dialog ended, the list shows what the options now say.
    m_dlgOptions.DoModal();
    FillList();
}
