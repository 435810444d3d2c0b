// The views whose window is a control: the widget is the control, and its style word is
// the control's style.
#include "platform/afx/ctrlview.h"

#include <new>

#include "platform/afx/list_widget.h"
#include "platform/afx/tree_widget.h"
#include "platform/afx/window_bridge.h"

// Each view builds its widget under the parent window's widget and applies the creation style at
// once. Later style changes go through CView first, then to the same ApplyStyle. The list view
// also follows WM_SETREDRAW.
IMPLEMENT_DYNAMIC(CTreeView, CView)
IMPLEMENT_DYNAMIC(CListView, CView)

CTreeView::CTreeView() : m_treeCtrl(this) {}
CTreeView::~CTreeView() = default;

void* CTreeView::CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd)
{
    QWidget* parent = WindowBridge::Widget(pParentWnd);
    // A parent window without a widget fails the creation; otherwise the tree would come up
    // parentless, as a top-level window.
    if (pParentWnd && !parent)
        return nullptr;
    auto* pTree = new (std::nothrow) TreeWidget(this, parent);
    if (pTree)
        pTree->ApplyStyle(static_cast<DWORD>(cs.style));
    return pTree;
}

void CTreeView::OnStyleChanged(DWORD dwOldStyle, DWORD dwNewStyle)
{
    CView::OnStyleChanged(dwOldStyle, dwNewStyle);
    // Of is tested for null, so a style change that finds no tree widget ends with CView's
    // handling.
    if (TreeWidget* pTree = TreeWidget::Of(this))
        pTree->ApplyStyle(dwNewStyle);
}

CListView::CListView() : m_listCtrl(this) {}
CListView::~CListView() = default;

void* CListView::CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd)
{
    QWidget* parent = WindowBridge::Widget(pParentWnd);
    if (pParentWnd && !parent)
        return nullptr;
    auto* pList = new (std::nothrow) ListWidget(this, parent);
    // When allocation fails, the nothrow new yields null, which skips the styling and is returned
    // to the caller.
    if (pList)
        pList->ApplyStyle(static_cast<DWORD>(cs.style));
    return pList;
}

void CListView::OnStyleChanged(DWORD dwOldStyle, DWORD dwNewStyle)
{
    CView::OnStyleChanged(dwOldStyle, dwNewStyle);
    if (ListWidget* pList = ListWidget::Of(this))
        pList->ApplyStyle(dwNewStyle);
}

LRESULT CListView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // CView handles the message first, and its result is returned whether or not rows are redrawn
    // afterwards.
    const LRESULT result = CView::DefWindowProc(message, wParam, lParam);
    // Redraw back on shows a batch of row changes in one go.
    if (message == WM_SETREDRAW && wParam != 0) {
        if (ListWidget* pList = ListWidget::Of(this))
            pList->RedrawChanged(true);
    }
    return result;
}
