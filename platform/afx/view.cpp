// CView: a pane. The view that holds the keyboard focus is its frame's active view, which
// is how the frame's splitter knows the pane the user is working in.
#include "platform/afx/view.h"

#include <QApplication>
#include <QWidget>

#include "platform/afx/splitter.h"
#include "platform/afx/window_bridge.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_COMMAND(ID_NEXT_PANE, OnNextPane)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    if (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr);
}

BOOL CView::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, CCreateContext* pContext)
{
    if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    QWidget* pWidget = WindowBridge::Widget(this);
    if (pWidget != nullptr && qApp != nullptr) {
        // The connection goes with the widget.
        QObject::connect(qApp, &QApplication::focusChanged, pWidget, [this, pWidget](QWidget*, QWidget* pNow) {
            if (pNow == nullptr || (pNow != pWidget && !pWidget->isAncestorOf(pNow)))
                return;
            if (CFrameWnd* pFrame = GetParentFrame())
                pFrame->SetActiveView(this);
        });
    }
    return TRUE;
}

void CView::OnNextPane()
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr || !pParent->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
        return;
    // The command came to this view as the active pane: the next pane is the one after it.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetActiveView(this);
    static_cast<CSplitterWnd*>(pParent)->ActivateNext();
}
