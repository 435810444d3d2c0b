// Editing an item's label in place: TVN_BEGINLABELEDIT may refuse it, TVN_ENDLABELEDIT
// decides whether the text typed becomes the label.
#include <string>

#include "platform/afx/label_edit.h"
#include "platform/afx/tree_widget.h"

bool TreeWidget::IsEditing() const
{
    return m_pEditor && m_pEditor->IsActive();
}

bool TreeWidget::EditLabel(Slot slot)
{
    if (slot == TreeModel::kNone)
        return false;
    // The handle is kept, not the slot: ending the edit in progress notifies the program, which
    // may delete this item, so the slot is looked up again afterwards.
    const HTREEITEM hItem = Handle(slot);
    if (IsEditing())
        m_pEditor->End(true);
    slot = Item(hItem);
    if (slot == TreeModel::kNone)
        return false;
    m_clickEdit.stop();

    NMTVDISPINFOW begin{};
    FillItem(begin.item, slot);
    const QStringView label = m_pModel->Label(slot);
    // The program gets a copy, since pszText is writable and must not point into the model's own
    // label.
    std::u16string text(reinterpret_cast<const char16_t*>(label.utf16()), static_cast<std::size_t>(label.size()));
    begin.item.mask |= TVIF_TEXT;
    begin.item.pszText = text.data();
    // The extra one counts the terminating null.
    begin.item.cchTextMax = static_cast<int>(text.size()) + 1;
    if (Send(begin.hdr, TVN_BEGINLABELEDIT) != 0)
        return false;
    // The handler of TVN_BEGINLABELEDIT may have deleted the item too.
    slot = Item(hItem);
    if (slot == TreeModel::kNone)
        return false;

    ScrollTo(slot);
    m_hEditItem = hItem;
    m_pEditor->Start(viewport(), LabelRect(slot), m_pModel->LabelString(slot), [this, hItem](const QString* pText) {
        m_hEditItem = nullptr;
        Slot live = Item(hItem);
        NMTVDISPINFOW end{};
        FillItem(end.item, live);
        end.item.hItem = Handle(live);
        std::u16string typed;
        // A null pText means there is no text to accept; the program is still told, but whatever
        // it answers the label stays.
        if (pText) {
            typed.assign(reinterpret_cast<const char16_t*>(pText->utf16()), static_cast<std::size_t>(pText->size()));
            end.item.mask |= TVIF_TEXT;
            end.item.pszText = typed.data();
            end.item.cchTextMax = static_cast<int>(typed.size()) + 1;
        }
        const LRESULT result = Send(end.hdr, TVN_ENDLABELEDIT);
        // Looked up once more, because the program may delete the item while it handles the
        // notification.
        live = Item(hItem);
        if (pText && result != 0 && live != TreeModel::kNone && m_pModel->SetLabel(live, *pText))
            m_pModel->Changed(live);
    });
    return true;
}
