// CMenu over a QMenuBar. The items keep the resource's texts: '&' marks the mnemonic, as
// Qt has it, and the key text after a tab is shown in the shortcut column only; the keys
// themselves are the frame's accelerators, never Qt shortcuts. Check marks and greying
// are the program's alone: Qt's own toggling of a checkable item is undone at once.
// The items of a CheckMenuRadioItem range form an exclusive action group, which is how Qt
// draws a round mark instead of a check; the group never decides a mark itself.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/afx/frame_parts.h"
#include "platform/afx/presenter.h"
#include "platform/afx/resources.h"
#include "platform/afx/wnd.h"

namespace {

struct MenuItem {
    UINT nID;
    QPointer<QAction> action;
    bool bChecked;
};

struct MenuImpl {
    std::unique_ptr<QMenuBar> owned;  // a loaded menu's own bar, never shown
    QPointer<QMenuBar> bar;
    QPointer<QMenu> popup;                         // a submenu: the popup it stands for
    bool bShared = false;                          // a submenu: its actions are its root's
    std::vector<MenuItem> items;                   // in menu order
    std::vector<std::unique_ptr<CMenu>> subMenus;  // handed out by GetSubMenu; go first

    QList<QAction*> Actions() const
    {
        if (popup)
            return popup->actions();
        return bar ? bar->actions() : QList<QAction*>();
    }

    MenuItem* Find(UINT nID)
    {
        for (MenuItem& item : items) {
            if (item.nID == nID && item.action)
                return &item;
        }
        return nullptr;
    }
};

MenuImpl* Impl(const CMenu* pMenu)
{
    return static_cast<MenuImpl*>(pMenu->m_pImpl);
}

// Shows the item's own mark. Its group, if any, looks away meanwhile: an exclusive group
// would clear the other marks by itself.
void ShowMark(const MenuItem& item)
{
    if (!item.action || !item.action->isCheckable())
        return;
    QActionGroup* pGroup = item.action->actionGroup();
    if (pGroup == nullptr) {
        item.action->setChecked(item.bChecked);
        return;
    }
    const QActionGroup::ExclusionPolicy policy = pGroup->exclusionPolicy();
    pGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    item.action->setChecked(item.bChecked);
    pGroup->setExclusionPolicy(policy);
}

void SetChecked(MenuItem& item, bool bChecked)
{
    item.bChecked = bChecked;
    if (bChecked)
        item.action->setCheckable(true);
    ShowMark(item);
}

QString Text(LPCWSTR psz)
{
    return psz != nullptr ? QString::fromUtf16(psz) : QString();
}

}  // namespace

QString AfxPlainMenuText(LPCWSTR pszText)
{
    QString text = Text(pszText);
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0)
        text.truncate(tab);
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                plain += u'&';
            ++i;
            if (i < text.size() && text[i] != u'&')
                plain += text[i];
            continue;
        }
        plain += text[i];
    }
    return plain;
}

void AfxBuildMenu(CMenu& rMenu, QMenuBar* pBar, UINT nIDResource, AfxCommandSink sink)
{
    AfxReleaseMenu(rMenu);
    auto* impl = new MenuImpl;
    impl->bar = pBar;
    rMenu.m_pImpl = impl;

    const MenuResource* pResource = AfxFindMenu(nIDResource);
    if (pResource == nullptr || pBar == nullptr)
        return;
    pBar->setAccessibleName(QStringLiteral("Menu bar"));

    // levels[d] is the popup that entries of depth d + 1 go into.
    std::vector<QMenu*> levels;
    for (int i = 0; i < pResource->nEntries; ++i) {
        const MenuEntry& entry = pResource->pEntries[i];
        if (entry.nDepth < 0 || static_cast<std::size_t>(entry.nDepth) > levels.size())
            continue;  // an entry without its popup: nowhere to put it
        levels.resize(static_cast<std::size_t>(entry.nDepth));
        QMenu* pParent = entry.nDepth == 0 ? nullptr : levels.back();
        const QString text = Text(entry.pszText);

        if ((entry.nFlags & MF_POPUP) != 0) {
            QMenu* pPopup = pParent != nullptr ? pParent->addMenu(text) : pBar->addMenu(text);
            pPopup->setEnabled((entry.nFlags & MF_GRAYED) == 0);
            // A popup is read out by the name of the item that opens it.
            pPopup->setAccessibleName(AfxPlainMenuText(entry.pszText));
            levels.push_back(pPopup);
            continue;
        }
        if ((entry.nFlags & MF_SEPARATOR) != 0) {
            if (pParent != nullptr)
                pParent->addSeparator();
            else
                pBar->addSeparator();
            continue;
        }
        QAction* pAction = pParent != nullptr ? pParent->addAction(text) : pBar->addAction(text);
        pAction->setEnabled((entry.nFlags & MF_GRAYED) == 0);
        const UINT nID = entry.nID;
        const std::size_t index = impl->items.size();
        impl->items.push_back({nID, pAction, false});
        if ((entry.nFlags & MF_CHECKED) != 0)
            SetChecked(impl->items.back(), true);
        QObject::connect(pAction, &QAction::triggered, pAction, [impl, index, sink]() {
            // Qt may have moved a mark within a radio group too: every mark goes back.
            for (const MenuItem& item : impl->items)
                ShowMark(item);
            if (sink)
                sink(impl->items[index].nID);
        });
    }
}

void AfxReleaseMenu(CMenu& rMenu)
{
    MenuImpl* impl = Impl(&rMenu);
    if (impl == nullptr)
        return;
    // The actions' connections hold the impl; cut them before it goes. A submenu's are its
    // root's, which cuts them itself.
    if (!impl->bShared) {
        for (MenuItem& item : impl->items) {
            if (item.action)
                QObject::disconnect(item.action, &QAction::triggered, nullptr, nullptr);
        }
    }
    delete impl;
    rMenu.m_pImpl = nullptr;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    MenuImpl* impl = Impl(this);
    if (impl == nullptr || (nCheck & MF_BYPOSITION) != 0)
        return static_cast<UINT>(-1);
    MenuItem* pItem = impl->Find(nIDCheckItem);
    if (pItem == nullptr)
        return static_cast<UINT>(-1);
    const UINT nPrevious = pItem->bChecked ? MF_CHECKED : MF_UNCHECKED;
    SetChecked(*pItem, (nCheck & MF_CHECKED) != 0);
    return nPrevious;
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    MenuImpl* impl = Impl(this);
    if (impl == nullptr || (nFlags & MF_BYPOSITION) != 0)
        return FALSE;
    MenuItem* pFirst = impl->Find(nIDFirst);
    MenuItem* pLast = impl->Find(nIDLast);
    if (pFirst == nullptr || pLast == nullptr)
        return FALSE;
    // The range is the run of items from first to last within the one popup that holds
    // both, as the device's menus number them.
    QObject* pOwner = pFirst->action->parent();
    if (pOwner == nullptr || pOwner != pLast->action->parent())
        return FALSE;
    QList<QAction*> actions;
    if (auto* pMenu = qobject_cast<QMenu*>(pOwner))
        actions = pMenu->actions();
    else if (auto* pBar = qobject_cast<QMenuBar*>(pOwner))
        actions = pBar->actions();
    qsizetype from = actions.indexOf(pFirst->action.data());
    qsizetype to = actions.indexOf(pLast->action.data());
    if (from < 0 || to < 0)
        return FALSE;
    if (from > to)
        std::swap(from, to);

    std::vector<MenuItem*> range;
    bool bFound = false;
    for (qsizetype i = from; i <= to; ++i) {
        for (MenuItem& item : impl->items) {
            if (item.action.data() == actions[i]) {
                range.push_back(&item);
                bFound = bFound || item.nID == nIDItem;
            }
        }
    }
    if (!bFound)
        return FALSE;
    // The range is one radio group from now on, drawn with round marks.
    QActionGroup* pGroup = range.front()->action->actionGroup();
    for (MenuItem* pItem : range) {
        if (pItem->action->actionGroup() != pGroup)
            pGroup = nullptr;
    }
    if (pGroup == nullptr || pGroup->actions().size() != static_cast<qsizetype>(range.size())) {
        pGroup = new QActionGroup(pOwner);
        pGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (MenuItem* pItem : range)
            pGroup->addAction(pItem->action);
    }
    for (MenuItem* pItem : range) {
        pItem->action->setCheckable(true);
        SetChecked(*pItem, pItem->nID == nIDItem);
    }
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    MenuImpl* impl = Impl(this);
    if (impl == nullptr || (nEnable & MF_BYPOSITION) != 0)
        return static_cast<UINT>(-1);
    MenuItem* pItem = impl->Find(nIDEnableItem);
    if (pItem == nullptr)
        return static_cast<UINT>(-1);
    const UINT nPrevious = pItem->action->isEnabled() ? MF_ENABLED : MF_GRAYED;
    // MF_GRAYED (1) and the device's MF_DISABLED (2) both leave the item unusable.
    pItem->action->setEnabled((nEnable & 0x3) == 0);
    return nPrevious;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    MenuImpl* impl = Impl(this);
    if (impl == nullptr || (nFlags & MF_BYPOSITION) != 0)
        return static_cast<UINT>(-1);
    const MenuItem* pItem = impl->Find(nID);
    if (pItem == nullptr)
        return static_cast<UINT>(-1);
    UINT nState = 0;
    if (pItem->bChecked)
        nState |= MF_CHECKED;
    if (!pItem->action->isEnabled())
        nState |= MF_GRAYED;
    return nState;
}

// ---- Menus loaded from resources, shown as popups --------------------------------------

namespace {

bool IsInside(const QObject* pObject, const QObject* pAncestor)
{
    for (const QObject* p = pObject; p != nullptr; p = p->parent()) {
        if (p == pAncestor)
            return true;
    }
    return false;
}

const QAction* ActionAt(const MenuImpl* impl, int nPos)
{
    if (impl == nullptr || nPos < 0)
        return nullptr;
    const QList<QAction*> actions = impl->Actions();
    return nPos < actions.size() ? actions[nPos] : nullptr;
}

}  // namespace

CMenu::~CMenu()
{
    AfxReleaseMenu(*this);
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    if (m_pImpl != nullptr || AfxFindMenu(nIDResource) == nullptr ||
        !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    // The bar only holds the popups; the commands go where TrackPopupMenu sends them.
    auto pBar = std::make_unique<QMenuBar>();
    pBar->setNativeMenuBar(false);
    AfxBuildMenu(*this, pBar.get(), nIDResource, nullptr);
    Impl(this)->owned = std::move(pBar);
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (m_pImpl == nullptr)
        return FALSE;
    AfxReleaseMenu(*this);
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int nPos)
{
    MenuImpl* impl = Impl(this);
    const QAction* pAction = ActionAt(impl, nPos);
    if (pAction == nullptr)
        return nullptr;
    QMenu* pPopup = nullptr;
    const QObject* pOwner = impl->popup ? static_cast<QObject*>(impl->popup) : static_cast<QObject*>(impl->bar);
    for (QMenu* pMenu : pOwner->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        if (pMenu->menuAction() == pAction)
            pPopup = pMenu;
    }
    if (pPopup == nullptr)
        return nullptr;
    for (const auto& pSub : impl->subMenus) {
        if (Impl(pSub.get()) != nullptr && Impl(pSub.get())->popup == pPopup)
            return pSub.get();
    }
    auto* sub = new MenuImpl;
    sub->popup = pPopup;
    sub->bShared = true;
    for (const MenuItem& item : impl->items) {
        if (item.action && IsInside(item.action, pPopup))
            sub->items.push_back(item);
    }
    auto pSub = std::make_unique<CMenu>();
    pSub->m_pImpl = sub;
    impl->subMenus.push_back(std::move(pSub));
    return impl->subMenus.back().get();
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT /*lpRect*/)
{
    MenuImpl* impl = Impl(this);
    if (impl == nullptr || !impl->popup)
        return FALSE;
    // The owner may go while the menu is up; it is looked up again afterwards.
    const HWND hWnd = pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
    const UINT nID = AfxGetPresenter().TrackPopupMenu(*this, nFlags, POINT{x, y});
    if ((nFlags & TPM_RETURNCMD) != 0)
        return static_cast<BOOL>(nID);
    if (CWnd* pOwner = CWnd::FromHandle(hWnd); nID != 0 && pOwner != nullptr)
        pOwner->SendMessage(WM_COMMAND, nID, 0);
    return TRUE;
}

int CMenu::GetMenuItemCount() const
{
    const MenuImpl* impl = Impl(this);
    return impl != nullptr ? static_cast<int>(impl->Actions().size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    const MenuImpl* impl = Impl(this);
    const QAction* pAction = ActionAt(impl, nPos);
    if (pAction == nullptr)
        return static_cast<UINT>(-1);
    if (pAction->isSeparator())
        return 0;
    for (const MenuItem& item : impl->items) {
        if (item.action.data() == pAction)
            return item.nID;
    }
    return static_cast<UINT>(-1);  // a popup
}

int CMenu::GetMenuStringW(UINT nIDItem, LPWSTR lpString, int nMaxCount, UINT nFlags) const
{
    if (lpString != nullptr && nMaxCount > 0)
        lpString[0] = 0;
    MenuImpl* impl = Impl(this);
    if (impl == nullptr)
        return 0;
    const QAction* pAction = nullptr;
    if ((nFlags & MF_BYPOSITION) != 0) {
        pAction = ActionAt(impl, static_cast<int>(nIDItem));
    } else if (const MenuItem* pItem = impl->Find(nIDItem)) {
        pAction = pItem->action.data();
    }
    if (pAction == nullptr)
        return 0;
    const QString text = pAction->text();
    if (lpString == nullptr || nMaxCount <= 0)
        return static_cast<int>(text.size());
    // As the device does: cut to the buffer, always terminated.
    const int n = std::min(static_cast<int>(text.size()), nMaxCount - 1);
    std::copy_n(reinterpret_cast<const WCHAR*>(text.utf16()), n, lpString);
    lpString[n] = 0;
    return n;
}

QMenu* AfxPopupWidget(const CMenu& rMenu)
{
    const MenuImpl* impl = Impl(&rMenu);
    return impl != nullptr ? impl->popup.data() : nullptr;
}

UINT AfxPopupCommand(const CMenu& rMenu, const QAction* pAction)
{
    const MenuImpl* impl = Impl(&rMenu);
    if (impl == nullptr || pAction == nullptr)
        return 0;
    for (const MenuItem& item : impl->items) {
        if (item.action.data() == pAction)
            return item.nID;
    }
    return 0;
}
