// Message-map dispatch: a class's table first, then its base's, down to CCmdTarget's
// empty one, which ends every chain.
#include "platform/afx/cmdtarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{AfxEntryKind::End, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
    return &messageMap;
}

namespace {

// A notification is reflected when it reaches the control's own window (its sender); any
// other target receives it as the notification of a child.
bool IsOwnNotification(const CCmdTarget* pTarget, const AfxCall& call)
{
    if (!call.pNotify || !call.pNotify->hwndFrom)
        return true;
    // A window's handle is the address of its CCmdTarget part, which is the window itself.
    return call.pNotify->hwndFrom == reinterpret_cast<HWND>(const_cast<CCmdTarget*>(pTarget));
}

bool Matches(const AFX_MSGMAP_ENTRY& entry, const AfxCall& call, bool bOwnNotification)
{
    switch (entry.kind) {
    case AfxEntryKind::Command:
        return call.nMessage == WM_COMMAND && entry.nID == call.nID;
    case AfxEntryKind::NotifyReflect:
        return call.nMessage == WM_NOTIFY && bOwnNotification && entry.nCode == call.nCode;
    case AfxEntryKind::Notify:
        return call.nMessage == WM_NOTIFY && !bOwnNotification && entry.nCode == call.nCode && entry.nID == call.nID;
    case AfxEntryKind::Message:
        return call.nMessage != WM_COMMAND && call.nMessage != WM_NOTIFY && entry.nMessage == call.nMessage;
    case AfxEntryKind::End:
        break;
    }
    return false;
}

}  // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMapEntry(const AfxCall& call)
{
    const bool bOwnNotification = call.nMessage == WM_NOTIFY && IsOwnNotification(this, call);
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* pEntry = pMap->lpEntries; pEntry && pEntry->kind != AfxEntryKind::End; ++pEntry) {
            if (pEntry->pfn && Matches(*pEntry, call, bOwnNotification))
                return pEntry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::DispatchToMap(const AfxCall& call)
{
    const AFX_MSGMAP_ENTRY* pEntry = FindMapEntry(call);
    if (!pEntry)
        return FALSE;
    // Handlers write their result unconditionally; give them somewhere to put it.
    LRESULT scratch = 0;
    AfxCall actual = call;
    if (!actual.pResult)
        actual.pResult = &scratch;
    pEntry->pfn(this, actual);
    return TRUE;
}

BOOL CCmdTarget::RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    (void)pExtra;
    LRESULT result = 0;
    const AfxCall call = {WM_COMMAND, static_cast<UINT>(nCode), nID, 0, 0, nullptr, &result};
    if (!pHandlerInfo)
        return DispatchToMap(call);
    // A probe: say who would take it, and leave the command undone.
    const AFX_MSGMAP_ENTRY* pEntry = FindMapEntry(call);
    if (!pEntry)
        return FALSE;
    pHandlerInfo->pTarget = this;
    pHandlerInfo->pfn = pEntry->pfn;
    return TRUE;
}
