// Command targets and message maps. A class's map is a static table beside it, in the
// order of its documentation: commands, reflected notifications and window messages, each
// bound to a member. The framework walks a class's map, then its base class's, until an
// entry takes the message.
#pragma once

#include "platform/afx/geometry.h"
#include "platform/afx/object.h"
#include "platform/win32/window_types.h"

class CCmdTarget;

// What one dispatch carries to a handler.
struct AfxCall {
    UINT nMessage;  // WM_COMMAND, WM_NOTIFY (reflected to the control's own view) or a WM_*
    UINT nCode;     // the notification code (WM_NOTIFY) or the command's code (CN_COMMAND)
    UINT nID;       // the command or control id
    WPARAM wParam;
    LPARAM lParam;
    NMHDR* pNotify;    // WM_NOTIFY only
    LRESULT* pResult;  // where a handler puts its result
};

using AfxHandler = void (*)(CCmdTarget* pTarget, const AfxCall& call);

// The kind of an entry, which decides how it matches a dispatch.
enum class AfxEntryKind { End, Command, NotifyReflect, Notify, Message };

struct AFX_MSGMAP_ENTRY {
    AfxEntryKind kind;
    UINT nMessage;  // Message entries: the window message
    UINT nCode;     // Notify entries: the notification code
    UINT nID;       // Command and Notify entries: the id
    AfxHandler pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

constexpr int CN_COMMAND = 0;

// Asks a route who would take a command without running it: the route fills this in and
// says TRUE where it would have run the handler.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;  // the object whose map holds the entry
    AfxHandler pfn;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Offers a command to this target: its map chain. Windows that route further (frames,
    // views) override it and pass pHandlerInfo on unchanged. TRUE when a handler took the
    // command; with pHandlerInfo, when one would, which is then named there and not run.
    virtual BOOL RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Finds the first entry of the map chain that matches the call and runs it.
    BOOL DispatchToMap(const AfxCall& call);
    // The entry that DispatchToMap would run, or null.
    const AFX_MSGMAP_ENTRY* FindMapEntry(const AfxCall& call);

    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
};

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)        \
    const AFX_MSGMAP* theClass::GetMessageMap() const \
    {                                                 \
        return GetThisMessageMap();                   \
    }                                                 \
    const AFX_MSGMAP* theClass::GetThisMessageMap()   \
    {                                                 \
        using ThisClass [[maybe_unused]] = theClass;  \
        using TheBaseClass = baseClass;               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                         \
    {                                                                                             \
        AfxEntryKind::End, 0, 0, 0, nullptr                                                       \
    }                                                                                             \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// void memberFxn()
#define ON_COMMAND(id, memberFxn)                                 \
    {AfxEntryKind::Command, WM_COMMAND, 0, static_cast<UINT>(id), \
     [](CCmdTarget* p, const AfxCall&) { static_cast<ThisClass*>(p)->memberFxn(); }},

// A button of a dialog: void memberFxn()
#define ON_BN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)

// A notification of the view's own control: void memberFxn(NMHDR*, LRESULT*)
#define ON_NOTIFY_REFLECT(code, memberFxn)                               \
    {AfxEntryKind::NotifyReflect, WM_NOTIFY, static_cast<UINT>(code), 0, \
     [](CCmdTarget* p, const AfxCall& c) { static_cast<ThisClass*>(p)->memberFxn(c.pNotify, c.pResult); }},

// A notification of a child control: void memberFxn(NMHDR*, LRESULT*)
#define ON_NOTIFY(code, id, memberFxn)                                                \
    {AfxEntryKind::Notify, WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), \
     [](CCmdTarget* p, const AfxCall& c) { static_cast<ThisClass*>(p)->memberFxn(c.pNotify, c.pResult); }},

// int OnCreate(LPCREATESTRUCT): 0 goes on, -1 refuses the window.
#define ON_WM_CREATE()                                                                                  \
    {AfxEntryKind::Message, WM_CREATE, 0, 0, [](CCmdTarget* p, const AfxCall& c) {                      \
         *c.pResult = static_cast<ThisClass*>(p)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam)); \
     }},
// void OnClose()
#define ON_WM_CLOSE()                       \
    {AfxEntryKind::Message, WM_CLOSE, 0, 0, \
     [](CCmdTarget* p, const AfxCall&) { static_cast<ThisClass*>(p)->OnClose(); }},
// void OnDestroy()
#define ON_WM_DESTROY()                       \
    {AfxEntryKind::Message, WM_DESTROY, 0, 0, \
     [](CCmdTarget* p, const AfxCall&) { static_cast<ThisClass*>(p)->OnDestroy(); }},
// void OnMouseMove(UINT nFlags, CPoint point), point in the window's client coordinates
#define ON_WM_MOUSEMOVE()                                                                                    \
    {AfxEntryKind::Message, WM_MOUSEMOVE, 0, 0, [](CCmdTarget* p, const AfxCall& c) {                        \
         static_cast<ThisClass*>(p)->OnMouseMove(static_cast<UINT>(c.wParam), AfxPointFromLParam(c.lParam)); \
     }},
// void OnLButtonUp(UINT nFlags, CPoint point)
#define ON_WM_LBUTTONUP()                                                                                    \
    {AfxEntryKind::Message, WM_LBUTTONUP, 0, 0, [](CCmdTarget* p, const AfxCall& c) {                        \
         static_cast<ThisClass*>(p)->OnLButtonUp(static_cast<UINT>(c.wParam), AfxPointFromLParam(c.lParam)); \
     }},

// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER()                       \
    {AfxEntryKind::Message, WM_TIMER, 0, 0, \
     [](CCmdTarget* p, const AfxCall& c) { static_cast<ThisClass*>(p)->OnTimer(static_cast<UINT_PTR>(c.wParam)); }},
// A window message of the program's own: LRESULT memberFxn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn)                        \
    {AfxEntryKind::Message, static_cast<UINT>(message), 0, 0, \
     [](CCmdTarget* p, const AfxCall& c) { *c.pResult = static_cast<ThisClass*>(p)->memberFxn(c.wParam, c.lParam); }},
// void OnContextMenu(CWnd* pWnd, CPoint pos): pWnd the window clicked, pos on the screen,
// (-1, -1) when the menu was asked for from the keyboard.
#define ON_WM_CONTEXTMENU()                                                                            \
    {AfxEntryKind::Message, WM_CONTEXTMENU, 0, 0, [](CCmdTarget* p, const AfxCall& c) {                \
         static_cast<ThisClass*>(p)->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), \
                                                   AfxPointFromLParam(c.lParam));                      \
     }},

// Mouse positions travel in lParam as two signed 16-bit halves, x low.
inline LPARAM AfxPointToLParam(int x, int y)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                               static_cast<std::uint16_t>(x));
}
inline CPoint AfxPointFromLParam(LPARAM l)
{
    return CPoint(static_cast<std::int16_t>(l & 0xFFFF), static_cast<std::int16_t>((l >> 16) & 0xFFFF));
}
