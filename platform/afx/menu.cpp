// CMenu over a QMenuBar. The items keep the resource's texts: '&' marks the mnemonic, as
// Qt has it, and the key text after a tab is shown in the shortcut column only; the keys
// themselves are the frame's accelerators, never Qt shortcuts. Check marks and greying
// are the program's alone: Qt's own toggling of a checkable item is undone at once.
// The items of a CheckMenuRadioItem range form an exclusive action group, which is how Qt
// draws a round mark instead of a check; the group never decides a mark itself.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <utility>
#include <vector>

#include "platform/afx/frame_parts.h"
#include "platform/afx/resources.h"

namespace {

struct MenuItem {
    UINT nID;
    QPointer<QAction> action;
    bool bChecked;
};

struct MenuImpl {
    QPointer<QMenuBar> bar;
    std::vector<MenuItem> items;  // in menu order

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
    // The actions' connections hold the impl; cut them before it goes.
    for (MenuItem& item : impl->items) {
        if (item.action)
            QObject::disconnect(item.action, &QAction::triggered, nullptr, nullptr);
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
