// CFrameWnd: a top-level frame, loaded from a resource id (menu, accelerators, icon and
// title), with the command bar that holds the menu and a row of buttons, accelerator
// translation and command routing.
#pragma once

#include <memory>

#include "platform/afx/wnd.h"

class CView;
class CFrameWnd;
class CDocument;
class CDocTemplate;

// What frame loading hands to the views it creates.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CWnd;

// A menu of a frame (or one of its popups), addressed by command; or a menu loaded from a
// resource, whose popups are shown where the pointer is.
class CMenu {
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Loads menu resource nIDResource; its popups are its submenus. FALSE when there is
    // no such resource or the menu holds one already.
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();
    // The popup at nPos of this menu, owned by this menu; null when there is none.
    CMenu* GetSubMenu(int nPos);
    // Shows this popup at (x, y) on the screen until the person chooses or dismisses it,
    // then sends the chosen command to pWnd as WM_COMMAND. With TPM_RETURNCMD the
    // command is returned instead (0 for none) and nothing is sent.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
    // Items by position: separators count, and have id 0.
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    int GetMenuStringW(UINT nIDItem, LPWSTR lpString, int nMaxCount, UINT nFlags) const;

    // Returns the previous state (MF_CHECKED or MF_UNCHECKED), or (UINT)-1 if no such item.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    // Puts the radio mark on nIDCheckItem and clears it from the others in the range.
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    // MF_CHECKED / MF_GRAYED bits of an item, or (UINT)-1.
    UINT GetMenuState(UINT nID, UINT nFlags) const;

    void* m_pImpl = nullptr;  // the platform's menu
};

constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;

struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[2];
    DWORD_PTR dwData;
    INT_PTR iString;
};

// Command-bar adornments (the flag word of AddAdornments).
constexpr DWORD CMDBAR_HELP = 0x0001;
constexpr DWORD CMDBAR_OK = 0x0002;

// The bar at the top of a frame: the frame's menu, then its buttons.
class CCommandBar {
public:
    // Appends the buttons; images come from bitmap nBitmapID, which holds nImages images
    // of 16 x 16.
    BOOL InsertButtons(int nButtons, const TBBUTTON* pButtons, UINT nBitmapID, int nImages);
    BOOL AddAdornments(DWORD dwFlags);
    // The buttons inserted so far, separators included, in bar order.
    int GetButtonCount() const;
    BOOL GetButton(int nIndex, TBBUTTON* pButton) const;

    void* m_pImpl = nullptr;  // the platform's bar
};

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame window from resource nIDResource: title from its string, menu and
    // accelerators, icon. Runs WM_CREATE, in which the base step creates the client
    // through CreatePanes. FALSE when any step refuses.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = FWS_ADDTOTITLE, CWnd* pParentWnd = nullptr,
                   CCreateContext* pContext = nullptr);

    // Client creation, from the base creation step of WM_CREATE.
    virtual BOOL CreatePanes(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    // Applies the accelerator table of the frame's resource.
    BOOL FilterMessage(MSG* pMsg) override;
    // The frame's own map, then the application's.
    BOOL RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL AdjustStyle(CREATESTRUCTW& cs) override;

    CMenu* GetMenu();
    CCommandBar* GetCommandBar();

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* pViewNew);

    // Whether menu items are enabled automatically when a menu opens. Kept as an option of
    // the base; the menus here keep the state the resource gives them.
    BOOL m_bAutoMenuEnable;

    // Help for the frame: the application's help file.
    void OnHelp();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void* CreateWidget(const CREATESTRUCTW& cs, CWnd* pParentWnd) override;
    // The menu and command bar go with the widget they were built on.
    void OnWidgetDestroyed() override;

    CView* m_pActiveView;
    UINT m_nIDResource;
    CCreateContext* m_pCreateContext;
    CMenu m_menu;
    CCommandBar m_commandBar;

    DECLARE_MESSAGE_MAP()
};
