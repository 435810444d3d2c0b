// CFolderView's life and message map. The listing, the sort order, the settings and the
// Options command live in their own sources beside this one.
#include "list/FolderView.h"

#include "res/resource.h"

IMPLEMENT_DYNCREATE(CFolderView, CListView)

BEGIN_MESSAGE_MAP(CFolderView, CListView)
    ON_COMMAND(ID_VIEW_SMALL_ICONS, OnViewSmallIcons)
    ON_COMMAND(ID_VIEW_LARGE_ICONS, OnViewLargeIcons)
    ON_COMMAND(ID_VIEW_LIST, OnViewList)
    ON_COMMAND(ID_VIEW_DETAILS, OnViewDetails)
    // Double-click, drag start, Delete, Copy, Paste, Select All, Invert Selection and Cut
    // come here with the list commands, the clipboard and drag and drop.
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_COMMAND(ID_VIEW_AUTO_ARRANGE, OnViewAutoArrange)
    ON_COMMAND(ID_VIEW_SORT_DATE, OnViewSortDate)
    ON_COMMAND(ID_VIEW_SORT_NAME, OnViewSortName)
    ON_COMMAND(ID_VIEW_SORT_SIZE, OnViewSortSize)
    ON_COMMAND(ID_VIEW_SORT_TYPE, OnViewSortType)
    ON_COMMAND(ID_VIEW_OPTIONS, OnViewOptions)
    // The label edits, Rename, New Folder, Properties, Paste Shortcut and Open follow
    // here, in that order, with the list commands.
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
    FreeItemRecords();
}

BOOL CFolderView::RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CListView::RouteCommand(nID, nCode, pExtra, pHandlerInfo);
}

void CFolderView::OnWidgetDestroyed()
{
    FreeItemRecords();
    CListView::OnWidgetDestroyed();
}
