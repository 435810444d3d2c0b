// CCommandBar over a QToolBar: the frame's menu bar comes first on it, then the buttons.
// Each button shows one image of the bitmap strip and carries the command's short name as
// its tool tip and accessible name, so that a screen reader announces every button.
#include <QAction>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include <vector>

#include "platform/afx/frame_parts.h"
#include "platform/afx/resources.h"
#include "platform/afx/xpm.h"

namespace {

constexpr int kImageWidth = 16;

struct CommandBarImpl {
    QPointer<QToolBar> bar;
    UINT nIDMenuResource;
    AfxCommandSink sink;
    std::vector<TBBUTTON> buttons;  // as inserted, for the bar's queries
};

CommandBarImpl* Impl(const CCommandBar* pBar)
{
    return static_cast<CommandBarImpl*>(pBar->m_pImpl);
}

// The names of a button from its command's string "prompt\nshort name": the tool tip is
// the short name, or else the prompt; with no string at all, the command's menu text.
struct ButtonNames {
    QString toolTip;
    QString description;
};

ButtonNames NamesOf(UINT nCommand, UINT nIDMenuResource)
{
    ButtonNames names;
    if (LPCWSTR psz = AfxFindString(nCommand)) {
        const QString text = QString::fromUtf16(psz);
        const qsizetype newline = text.indexOf(u'\n');
        const QString prompt = newline >= 0 ? text.left(newline) : text;
        QString shortName;
        if (newline >= 0) {
            shortName = text.mid(newline + 1);
            const qsizetype next = shortName.indexOf(u'\n');
            if (next >= 0)
                shortName.truncate(next);
        }
        names.toolTip = shortName.isEmpty() ? prompt : shortName;
        names.description = prompt;
    }
    if (names.toolTip.isEmpty()) {
        if (const MenuResource* pMenu = AfxFindMenu(nIDMenuResource)) {
            for (int i = 0; i < pMenu->nEntries; ++i) {
                const MenuEntry& entry = pMenu->pEntries[i];
                if ((entry.nFlags & (MF_POPUP | MF_SEPARATOR)) == 0 && entry.nID == nCommand) {
                    names.toolTip = AfxPlainMenuText(entry.pszText);
                    break;
                }
            }
        }
    }
    return names;
}

}  // namespace

void AfxAttachCommandBar(CCommandBar& rBar, QToolBar* pToolBar, UINT nIDMenuResource, AfxCommandSink sink)
{
    AfxReleaseCommandBar(rBar);
    rBar.m_pImpl = new CommandBarImpl{pToolBar, nIDMenuResource, std::move(sink), {}};
    AfxMakeCommandBarAccessible(pToolBar);
}

void AfxReleaseCommandBar(CCommandBar& rBar)
{
    CommandBarImpl* impl = Impl(&rBar);
    if (impl == nullptr)
        return;
    if (impl->bar) {
        for (QAction* pAction : impl->bar->actions())
            QObject::disconnect(pAction, &QAction::triggered, nullptr, nullptr);
    }
    delete impl;
    rBar.m_pImpl = nullptr;
}

BOOL CCommandBar::InsertButtons(int nButtons, const TBBUTTON* pButtons, UINT nBitmapID, int nImages)
{
    CommandBarImpl* impl = Impl(this);
    if (impl == nullptr || !impl->bar || nButtons < 0 || (nButtons > 0 && pButtons == nullptr))
        return FALSE;

    // Everything is checked before the first button goes in, so that a refusal leaves the
    // bar as it was.
    bool bNeedImages = false;
    for (int i = 0; i < nButtons; ++i) {
        if ((pButtons[i].fsStyle & TBSTYLE_SEP) == 0) {
            bNeedImages = true;
            if (pButtons[i].iBitmap < 0 || pButtons[i].iBitmap >= nImages)
                return FALSE;
        }
    }
    QList<QPixmap> images;
    if (bNeedImages) {
        const BitmapResource* pBitmap = AfxFindBitmap(nBitmapID);
        if (pBitmap == nullptr)
            return FALSE;
        images = AfxCutStrip(AfxPixmapFromXpm(pBitmap->ppXpm), kImageWidth, nImages);
        if (images.isEmpty())
            return FALSE;
    }

    QToolBar* pToolBar = impl->bar;
    for (int i = 0; i < nButtons; ++i) {
        const TBBUTTON& button = pButtons[i];
        if ((button.fsStyle & TBSTYLE_SEP) != 0) {
            pToolBar->addSeparator();
            continue;
        }
        const UINT nCommand = static_cast<UINT>(button.idCommand);
        const ButtonNames names = NamesOf(nCommand, impl->nIDMenuResource);
        auto* pAction = new QAction(QIcon(images[button.iBitmap]), names.toolTip, pToolBar);
        pAction->setToolTip(names.toolTip);
        pAction->setStatusTip(names.description);
        pAction->setEnabled((button.fsState & TBSTATE_ENABLED) != 0);
        pToolBar->addAction(pAction);
        if (QWidget* pWidget = pToolBar->widgetForAction(pAction)) {
            pWidget->setAccessibleName(names.toolTip);
            pWidget->setAccessibleDescription(names.description);
        }
        QObject::connect(pAction, &QAction::triggered, pAction, [impl, nCommand]() {
            if (impl->sink)
                impl->sink(nCommand);
        });
    }
    impl->buttons.insert(impl->buttons.end(), pButtons, pButtons + nButtons);
    return TRUE;
}

int CCommandBar::GetButtonCount() const
{
    const CommandBarImpl* impl = Impl(this);
    return impl != nullptr ? static_cast<int>(impl->buttons.size()) : 0;
}

BOOL CCommandBar::GetButton(int nIndex, TBBUTTON* pButton) const
{
    const CommandBarImpl* impl = Impl(this);
    if (impl == nullptr || pButton == nullptr || nIndex < 0 || nIndex >= static_cast<int>(impl->buttons.size()))
        return FALSE;
    *pButton = impl->buttons[static_cast<std::size_t>(nIndex)];
    return TRUE;
}

BOOL CCommandBar::AddAdornments(DWORD /*dwFlags*/)
{
    // Help and OK buttons on the bar stand in for a caption the device lacks; a desktop
    // window has its own close button, so nothing is added.
    return Impl(this) != nullptr ? TRUE : FALSE;
}
