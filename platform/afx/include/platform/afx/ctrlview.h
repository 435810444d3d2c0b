// The views whose window is a control: CTreeView (the tree control) and CListView (the
// list control). The control's notifications reach the view's own map as reflected ones.
#pragma once

#include "platform/afx/listctrl.h"
#include "platform/afx/treectrl.h"
#include "platform/afx/view.h"

class CTreeView : public CView {
    DECLARE_DYNAMIC(CTreeView)
public:
    CTreeView();
    ~CTreeView() override;
    CTreeCtrl& GetTreeCtrl() { return m_treeCtrl; }
    const CTreeCtrl& GetTreeCtrl() const { return m_treeCtrl; }

protected:
    void* CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd) override;
    void OnStyleChanged(DWORD dwOldStyle, DWORD dwNewStyle) override;

private:
    CTreeCtrl m_treeCtrl;
};

class CListView : public CView {
    DECLARE_DYNAMIC(CListView)
public:
    CListView();
    ~CListView() override;
    CListCtrl& GetListCtrl() { return m_listCtrl; }
    const CListCtrl& GetListCtrl() const { return m_listCtrl; }

protected:
    void* CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd) override;
    // Follows LVS_TYPEMASK (the four view styles), LVS_AUTOARRANGE and LVS_EDITLABELS.
    void OnStyleChanged(DWORD dwOldStyle, DWORD dwNewStyle) override;
    // WM_SETREDRAW back on shows the rows changed while it was off in one go.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CListCtrl m_listCtrl;
};
