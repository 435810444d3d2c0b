#include "tree/BrowserView.h"

#include <new>

#include "platform/win32/text.h"
#include "res/resource.h"
#include "tree/TreeLoad.h"

IMPLEMENT_DYNCREATE(CBrowserView, CTreeView)

namespace {

// The tree images: the device, a closed folder, an open folder. Made once and kept until
// the program ends, like the resource they come from.
CImageList* GetFolderImages()
{
    static CImageList* s_pImageList = nullptr;
    if (!s_pImageList) {
        CImageList* pImageList = new (std::nothrow) CImageList;
        if (pImageList && pImageList->Create(IDB_FOLDER_IMAGES, 16, 1, 0xFF00FF))
            s_pImageList = pImageList;
        else
            delete pImageList;
    }
    return s_pImageList;
}

}  // namespace

CBrowserView::CBrowserView()
    : m_pFolderView(nullptr),
      m_szPath{},
      m_ppDragList(nullptr),
      m_ptMouse(),
      m_hDropItem(nullptr),
      m_hDragItem(nullptr),
      m_pLoad(nullptr)
{
}

CBrowserView::~CBrowserView()
{
    // Workers still reading for this tree file nothing more and post nothing.
    if (m_pLoad)
        m_pLoad->pReads->Cancel();
    delete m_pLoad;
}

BOOL CBrowserView::RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CTreeView::RouteCommand(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CBrowserView::AdjustStyle(CREATESTRUCTW& cs)
{
    cs.style = static_cast<LONG>(static_cast<DWORD>(cs.style) | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS);
    return CTreeView::AdjustStyle(cs);
}

BOOL CBrowserView::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    if (!CTreeView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;

    // The frame takes the pane's address from here.
    if (pContext && pContext->m_pCurrentFrame)
        pContext->m_pLastView = this;

    CTreeCtrl& tree = GetTreeCtrl();
    tree.SetIndent(0);

    WCHAR szRootLabel[] = u"My Handheld PC";
    TVINSERTSTRUCTW tvis{};
    tvis.hParent = nullptr;
    tvis.hInsertAfter = TVI_SORT;
    tvis.item.mask = TVIF_TEXT;
    tvis.item.pszText = szRootLabel;
    HTREEITEM hRoot = tree.InsertItem(&tvis);
    if (!hRoot)
        return FALSE;

    tree.SetImageList(GetFolderImages(), TVSIL_NORMAL);
    // Nothing is read before the window shows, not even the root's own level: a root of a
    // million entries would hold the window for the whole listing. A worker reads it, as it
    // reads everything below, and the root shows an expand button until it comes back.
    if (StartLoad()) {
        TVITEMW item{};
        item.mask = TVIF_CHILDREN;
        item.hItem = hRoot;
        item.cChildren = 1;
        tree.SetItem(&item);
        RequestRead(hRoot, FALSE);
    } else {
        ReadItemNow(hRoot, READ_DEEP);
    }
    tree.Expand(hRoot, TVE_EXPAND);
    CopyText(m_szPath, u"\\");
    IssueReads();
    return TRUE;
}
