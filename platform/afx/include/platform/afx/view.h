// CView: a pane of a frame. Commands reach it through its frame's routing; the framework's
// view answers ID_NEXT_PANE by activating the other pane of its splitter.
#pragma once

#include "platform/afx/framewnd.h"

constexpr UINT ID_NEXT_PANE = 57680;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

protected:
    void OnNextPane();

    DECLARE_MESSAGE_MAP()
};
