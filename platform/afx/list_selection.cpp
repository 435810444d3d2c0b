/*
 * Keeps each row's state bits and the one focused row, and mirrors them with the selection model
 * that both Qt views share. State set through SetState lands in the rows at once and reaches Qt
 * later, by a queued Flush or by an earlier one from code that needs the views current. Changes
 * made in the views come back through OnSelectionChanged and OnCurrentChanged, which write the
 * rows and the focus directly. m_bSyncing stops the first path from echoing into the second, and
 * while a batch is open neither path copies anything.
 */
#include "platform/afx/list_widget.h"

#include <algorithm>

// ---- Row states ------------------------------------------------------------------------

UINT ListWidget::State(int nRow, UINT nMask) const
{
    if (!RowValid(nRow))
        return 0;
    // Focus is held once for the whole list in m_nFocus and merged in here, so moving it needs no
    // pass over the rows.
    UINT state = m_pModel->m_rows[static_cast<std::size_t>(nRow)].state & kRowStateBits;
    if (nRow == m_nFocus)
        state |= LVIS_FOCUSED;
    return state & nMask;
}

bool ListWidget::SetState(int nRow, UINT nState, UINT nMask)
{
    if (nRow == -1) {
        // Every row at once, as the device's control takes -1.
        for (auto& r : m_pModel->m_rows)
            r.state = static_cast<std::uint16_t>((r.state & ~(nMask & kRowStateBits)) |
                                                 (nState & nMask & kRowStateBits));
        // Focusing all rows has no single row to name, so only a request to clear the focus acts
        // here.
        if ((nMask & LVIS_FOCUSED) && !(nState & LVIS_FOCUSED))
            m_nFocus = -1;
        ScheduleSync();
        return true;
    }
    if (!RowValid(nRow))
        return false;
    auto& state = m_pModel->m_rows[static_cast<std::size_t>(nRow)].state;
    const UINT bits = nMask & kRowStateBits;
    // Bits outside the mask survive: state 0110 with mask 0010 and nState 0 becomes 0100.
    state = static_cast<std::uint16_t>((state & ~bits) | (nState & bits));
    if (nMask & LVIS_FOCUSED) {
        if (nState & LVIS_FOCUSED)
            m_nFocus = nRow;
        else if (m_nFocus == nRow)
            m_nFocus = -1;
    }
    ScheduleSync();
    return true;
}

int ListWidget::NextItem(int nRow, int nFlags) const
{
    const int count = Count();
    // The search starts after nRow, so -1 begins at row 0 and passing back each result walks all
    // matches. A row must meet all the flags given.
    for (int i = std::max(0, nRow + 1); i < count; ++i) {
        const UINT state = State(i, ~0u);
        if ((nFlags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
            continue;
        if ((nFlags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
            continue;
        if ((nFlags & LVNI_DROPHILITED) && !(state & LVIS_DROPHILITED))
            continue;
        return i;
    }
    return -1;
}

UINT ListWidget::SelectedCount() const
{
    UINT n = 0;
    for (const auto& r : m_pModel->m_rows)
        n += (r.state & LVIS_SELECTED) ? 1 : 0;
    return n;
}

// ---- Qt's selection --------------------------------------------------------------------

void ListWidget::Flush(bool bForce)
{
    if (bForce)
        m_bSyncPending = true;
    // The batch has to close first, because SyncSelectionToViews refuses to run while m_bBatch is
    // set.
    if (m_pModel->m_bBatch && updatesEnabled())
        EndBatch();
    if (m_bSyncPending && !m_pModel->m_bBatch)
        SyncSelectionToViews();
}

void ListWidget::ScheduleSync()
{
    RowsRepaint();
    // A thousand SetState calls in a row queue one Flush: the flag stays set until the sync has
    // run.
    if (m_bSyncPending)
        return;
    m_bSyncPending = true;
    QMetaObject::invokeMethod(
        this, [this] { Flush(); }, Qt::QueuedConnection);
}

void ListWidget::SyncSelectionToViews()
{
    if (m_pModel->m_bBatch)
        return;
    m_bSyncPending = false;
    // select() and setCurrentIndex() emit their signals before returning; without this flag the
    // handlers would write the same change back into the rows.
    m_bSyncing = true;
    // One selection of merged ranges, however many rows changed one by one.
    QItemSelection selection;
    const int count = Count();
    const int lastColumn = m_pModel->columnCount() - 1;
    for (int i = 0; i < count;) {
        if (!(m_pModel->m_rows[static_cast<std::size_t>(i)].state & LVIS_SELECTED)) {
            ++i;
            continue;
        }
        // Rows 2, 3, 4 and 7 selected give two ranges, 2 to 4 and 7 to 7.
        int j = i;
        while (j + 1 < count && (m_pModel->m_rows[static_cast<std::size_t>(j + 1)].state & LVIS_SELECTED))
            ++j;
        selection.append(QItemSelectionRange(m_pModel->index(i, 0), m_pModel->index(j, lastColumn)));
        i = j + 1;
    }
    m_pSelection->select(selection, QItemSelectionModel::ClearAndSelect);
    const QModelIndex current = RowValid(m_nFocus) ? m_pModel->index(m_nFocus, 0) : QModelIndex();
    // NoUpdate moves the current index without disturbing the selection just set.
    if (m_pSelection->currentIndex() != current)
        m_pSelection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    m_bSyncing = false;
}

void ListWidget::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_bSyncing || m_bDying || m_pModel->m_bBatch)
        return;
    const int count = Count();
    auto apply = [&](const QItemSelection& ranges, bool bSelect) {
        for (const QItemSelectionRange& range : ranges) {
            for (int row = std::max(0, range.top()); row <= range.bottom() && row < count; ++row) {
                auto& state = m_pModel->m_rows[static_cast<std::size_t>(row)].state;
                state = static_cast<std::uint16_t>(bSelect ? (state | LVIS_SELECTED) : (state & ~LVIS_SELECTED));
            }
        }
    };
    // Deselected ranges go first, so a row named in both ends up selected.
    apply(deselected, false);
    apply(selected, true);
}

void ListWidget::OnCurrentChanged(const QModelIndex& current)
{
    if (m_bSyncing || m_bDying || m_bIgnoreCurrent || m_pModel->m_bBatch)
        return;
    m_nFocus = current.isValid() ? current.row() : -1;
}
