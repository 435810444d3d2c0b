// CSplitterWnd: a static splitter of panes, each a view created from its class record.
#pragma once

#include "platform/afx/framewnd.h"

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // Creates the pane at (row, col) from a view class record; its window is a child of
    // the splitter. The last column takes whatever room is left.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
    // The same for a class record as RUNTIME_CLASS gives it, which is const.
    BOOL CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
    {
        return CreateView(row, col, const_cast<CRuntimeClass*>(pViewClass), sizeInit, pContext);
    }
    CWnd* GetPane(int row, int col) const;
    // The pane the user is working in: the one holding the frame's active view or the
    // keyboard focus; null for none.
    CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    // Activates the pane after (or before) the active one.
    void ActivateNext(BOOL bPrev = FALSE);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void RecalcLayout();

protected:
    void* CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd) override;

    // Layout metrics, each horizontal then vertical.
    int m_cxSplitter, m_cySplitter;        // the splitter bar
    int m_cxBorderShare, m_cyBorderShare;  // border space shared between bar and pane
    int m_cxSplitterGap, m_cySplitterGap;  // the gap between two panes
    int m_cxBorder, m_cyBorder;            // the border around the panes

    int m_nRows;
    int m_nCols;
    CWnd* m_pPanes[2][2];
    // Column widths in the handheld's pixels; the desktop shows them scaled. m_cxShown is
    // what the last layout gave the pane, so that an unchanged width reads back as set.
    int m_cxIdeal[2];
    int m_cxMin[2];
    int m_cxShown[2];
};
