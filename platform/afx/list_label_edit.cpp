/*
 * Renames a list row in place. EditLabel asks the owner through LVN_BEGINLABELEDITW, then opens
 * the edit field; the lambda given to it runs when the edit ends and sends LVN_ENDLABELEDITW.
 * m_nEditRow carries the row from one to the other. Owner code may change the rows during either
 * message, so the row is checked again after each.
 */
#include "platform/afx/list_widget.h"

#include <string>

#include "platform/afx/label_edit.h"

bool ListWidget::IsEditing() const
{
    return m_pEditor && m_pEditor->IsActive();
}

bool ListWidget::EditLabel(int nRow)
{
    // Ending the old edit runs its handler, which may alter the rows; hence nRow is checked only
    // afterwards.
    if (IsEditing())
        m_pEditor->End(true);
    if (!RowValid(nRow))
        return false;
    Flush();
    m_clickEdit.stop();
    const ListRow& r = m_pModel->m_rows[static_cast<std::size_t>(nRow)];
    NMLVDISPINFOW begin{};
    std::u16string label = r.Text(0).toStdU16String();
    begin.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    begin.item.iItem = nRow;
    begin.item.pszText = label.data();
    // Counts the closing null: "abc" gives 4.
    begin.item.cchTextMax = static_cast<int>(label.size()) + 1;
    begin.item.lParam = r.lParam;
    begin.item.state = State(nRow, ~0u);
    // A nonzero answer refuses the edit. The reference r may dangle from here on, so the text is
    // fetched anew below.
    if (Send(begin.hdr, LVN_BEGINLABELEDITW) != 0 || !RowValid(nRow))
        return false;
    Flush();
    QAbstractItemView* pView = CurrentView();
    pView->scrollTo(m_pModel->index(nRow, 0));
    m_nEditRow = nRow;
    m_pEditor->Start(pView->viewport(), LabelRect(nRow), m_pModel->m_rows[static_cast<std::size_t>(nRow)].Text(0),
                     [this](const QString* pText) {
                         const int row = m_nEditRow;
                         // Cleared before the owner is told, as its handler may start another edit
                         // that sets this field.
                         m_nEditRow = -1;
                         NMLVDISPINFOW end{};
                         std::u16string typed;
                         end.item.mask = LVIF_TEXT | LVIF_PARAM;
                         end.item.iItem = row;
                         if (RowValid(row))
                             end.item.lParam = m_pModel->m_rows[static_cast<std::size_t>(row)].lParam;
                         if (pText) {
                             typed = pText->toStdU16String();
                             end.item.pszText = typed.data();
                             end.item.cchTextMax = static_cast<int>(typed.size()) + 1;
                         }
                         const LRESULT result = Send(end.hdr, LVN_ENDLABELEDITW);
                         // Here a nonzero answer accepts the text; a cancelled edit sent a null
                         // pszText and changes nothing.
                         if (pText && result != 0 && RowValid(row)) {
                             m_pModel->m_rows[static_cast<std::size_t>(row)].SetText(
                                 0, reinterpret_cast<const char16_t*>(pText->utf16()),
                                 static_cast<std::size_t>(pText->size()));
                             m_pModel->RowChanged(row);
                         }
                     });
    return true;
}
