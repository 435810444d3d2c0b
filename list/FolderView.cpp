// CFolderView's life and message map. The listing, the sort order, the settings and the
// Options command live in their own sources beside this one.
#include "list/FolderView.h"

#include "list/FolderFill.h"

#include "res/resource.h"

IMPLEMENT_DYNCREATE(CFolderView, CListView)

BEGIN_MESSAGE_MAP(CFolderView, CListView)
    ON_COMMAND(ID_VIEW_SMALL_ICONS, OnViewSmallIcons)
    ON_COMMAND(ID_VIEW_LARGE_ICONS, OnViewLargeIcons)
    ON_COMMAND(ID_VIEW_LIST, OnViewList)
    ON_COMMAND(ID_VIEW_DETAILS, OnViewDetails)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
    ON_COMMAND(ID_FILE_DELETE, OnFileDelete)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
    ON_COMMAND(ID_EDIT_INVERT_SELECTION, OnEditInvertSelection)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_COMMAND(ID_VIEW_AUTO_ARRANGE, OnViewAutoArrange)
    ON_COMMAND(ID_VIEW_SORT_DATE, OnViewSortDate)
    ON_COMMAND(ID_VIEW_SORT_NAME, OnViewSortName)
    ON_COMMAND(ID_VIEW_SORT_SIZE, OnViewSortSize)
    ON_COMMAND(ID_VIEW_SORT_TYPE, OnViewSortType)
    ON_COMMAND(ID_VIEW_OPTIONS, OnViewOptions)
    ON_COMMAND(ID_VIEW_HIDDEN_FILES, OnViewHiddenFiles)
    ON_NOTIFY_REFLECT(LVN_ENDLABELEDITW, OnEndLabelEdit)
    ON_COMMAND(ID_FILE_RENAME, OnFileRename)
    ON_COMMAND(ID_FILE_NEW, OnFileNewFolder)
    ON_COMMAND(ID_FILE_PROPERTIES, OnFileProperties)
    ON_COMMAND(ID_EDIT_PASTE_SHORTCUT, OnEditPasteShortcut)
    ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITW, OnBeginLabelEdit)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_LIST_ENTRIESREAD, OnEntriesRead)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CFolderView::CFolderView()
    : m_pBrowserView(nullptr),
      m_nSortState(0),
      m_nSortColumn(0),
      m_ppDragList(nullptr),
      m_nDragItem(-1),
      m_nDropItem(-1)
{
    m_szFolder[0] = 0;
}

CFolderView::~CFolderView()
{
    // Normally the widget has gone first and taken the records with it; a view destroyed
    // with its window still up frees them here.
    StopFill();
    FreeItemRecords();
    FreeSomeRecords(TRUE);
}

BOOL CFolderView::RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CListView::RouteCommand(nID, nCode, pExtra, pHandlerInfo);
}

void CFolderView::OnWidgetDestroyed()
{
    StopFill();
    FreeItemRecords();
    FreeSomeRecords(TRUE);
    CListView::OnWidgetDestroyed();
}
