// CWnd: a window of the framework. Every window stands on one widget of the platform's
// toolkit, which the window owns; the system sees only the window.
#pragma once

#include "platform/afx/cmdtarget.h"

class CFrameWnd;
struct CCreateContext;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hWnd);

    // Creates the window as a child of pParentWnd (or a top-level one without parent). Runs
    // AdjustStyle first and WM_CREATE through the map; FALSE when either refuses.
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    // Pre-creation: may change the creation record; FALSE stops the creation.
    virtual BOOL AdjustStyle(CREATESTRUCTW& cs);
    // Pre-translation of a queued message before it is dispatched; TRUE consumes it.
    virtual BOOL FilterMessage(MSG* pMsg);
    BOOL DestroyWindow();

    // Sends a window message through the window's map (and the platform's own handling).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Hands a notification of a child control to this window; the control's own view gets
    // it first as a reflected notification.
    LRESULT SendNotify(NMHDR* pNotify);

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Removes, then adds, style bits; the window takes the change at once.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    UINT GetDlgCtrlID() const { return m_nID; }
    CWnd* GetParent() const { return m_pParent; }
    CFrameWnd* GetParentFrame() const;
    CWnd* GetDlgItem(int nID) const;

    void SetWindowText(LPCWSTR lpszString);
    int GetWindowText(LPWSTR lpszString, int nMaxCount) const;
    BOOL ShowWindow(int nCmdShow);
    void UpdateWindow();
    void SetRedraw(BOOL bRedraw = TRUE);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL IsWindowVisible() const;
    void GetClientRect(RECT* lpRect) const;
    void GetWindowRect(RECT* lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void ClientToScreen(POINT* lpPoint) const;
    void ScreenToClient(POINT* lpPoint) const;
    CWnd* SetCapture();
    static void ReleaseCapture();
    static CWnd* GetCapture();
    // The window under a point of the screen; null over none of ours, and over a child
    // window of a control (a list's column header, a label's edit field).
    static CWnd* WindowFromPoint(POINT point);

    // A message box owned by this window (caption: the application's name when null).
    int MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // The toolkit widget; only the platform looks inside.
    void* GetWidget() const { return m_pWidget; }

    // Runs a window message through the map chain, then the default handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Default handling of a message that no map entry took.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Makes the widget of this window; the platform's window classes override it. The
    // default is a plain widget.
    virtual void* CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd);
    // The widget of this window is about to go; the platform's classes drop their references.
    virtual void OnWidgetDestroyed();
    // A style change has been made; the window's widget follows it.
    virtual void OnStyleChanged(DWORD dwOldStyle, DWORD dwNewStyle);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnDestroy();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);

    HWND m_hWnd;
    void* m_pWidget;
    CWnd* m_pParent;
    UINT m_nID;
    DWORD m_dwStyle;
    DWORD m_dwExStyle;

    friend class WindowBridge;
    DECLARE_MESSAGE_MAP()
};

// The top-level window of this program that has the desktop's focus; null while another
// program's window has it.
HWND GetActiveWindow();
