// The tree's caret, its drop target and the focus rule.
#include <QFocusEvent>

#include "platform/afx/tree_widget.h"

bool TreeWidget::SelectCaret(Slot slot)
{
    if (slot == Caret())
        return true;
    if (slot == TreeModel::kNone) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return true;
    }
    // The caret is always in view: its collapsed ancestors open.
    const HTREEITEM hItem = Handle(slot);
    m_bExpandingByCall = true;
    for (Slot p = m_pModel->Parent(slot); p != TreeModel::kNone; p = m_pModel->Parent(p)) {
        const QModelIndex index = m_pModel->IndexOf(p);
        if (!isExpanded(index))
            setExpanded(index, true);
    }
    m_bExpandingByCall = false;
    setCurrentIndex(m_pModel->IndexOf(slot));
    // The owner may have deleted it on hearing of the change.
    if (Item(hItem) != TreeModel::kNone)
        ScrollTo(slot);
    return true;
}

bool TreeWidget::SelectDropHilite(Slot slot)
{
    if (slot == DropHilite())
        return true;
    m_hDropHilite = Handle(slot);
    ShowHighlight();
    viewport()->update();
    return true;
}

void TreeWidget::ShowHighlight()
{
    // Qt's selection is only what is drawn highlighted, row, branches and all, in every
    // style: the drop target while there is one, the caret otherwise.
    const Slot drop = DropHilite();
    if (const Slot shown = drop != TreeModel::kNone ? drop : Caret(); shown != TreeModel::kNone)
        selectionModel()->select(m_pModel->IndexOf(shown), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
}

void TreeWidget::OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (m_bDying || m_bIgnoreCurrent)
        return;
    // The caret and the selection are one: Qt may make an item current without selecting it.
    if (DropHilite() != TreeModel::kNone)
        ShowHighlight();
    else if (current.isValid() && !selectionModel()->isSelected(current))
        selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_clickEdit.stop();
    NMTREEVIEWW nm{};
    FillItem(nm.itemOld, TreeModel::SlotOf(previous));
    FillItem(nm.itemNew, TreeModel::SlotOf(current));
    Send(nm.hdr, TVN_SELCHANGED);
}

void TreeWidget::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first item current when a view without one gets the focus; the
    // device's control selects nothing until the user does.
    const bool bHadCaret = Caret() != TreeModel::kNone;
    m_bIgnoreCurrent = true;
    QTreeView::focusInEvent(event);
    if (!bHadCaret && Caret() != TreeModel::kNone)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    m_bIgnoreCurrent = false;
}
