// The Options command: the dialog edits the pane's live display options in place. Ctrl+H
// switches the dialog's hidden files setting without it.
#include "list/FolderView.h"

void CFolderView::OnViewOptions()
{
    // However the dialog ended, the list shows what the options now say.
    m_dlgOptions.DoModal();
    FillList();
}

void CFolderView::OnViewHiddenFiles()
{
    // Between the dialog's two buttons: any value that hides counts as the second one.
    m_dlgOptions.m_nHidden = m_dlgOptions.m_nHidden == 0 ? 1 : 0;
    // The person is looking at these rows: the selection and the view stay.
    RefillList();
}
