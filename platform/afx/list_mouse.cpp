#include "platform/afx/list_widget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/afx/list_part.h"
#include "platform/afx/treectrl.h"
#include "platform/afx/window_bridge.h"

// ---- The mouse -------------------------------------------------------------------------

bool ListWidget::OnPress(QAbstractItemView* pView, QMouseEvent* event)
{
    Flush();
    m_clickEdit.stop();
    m_nClickEditRow = -1;
    m_bDragSent = false;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = pView->indexAt(pos);
    m_nPressRow = index.isValid() ? index.row() : -1;
    m_pressPos = pos;
    // The right button beside the rows asks about the folder, not about what was selected.
    if (event->button() == Qt::RightButton && m_nPressRow < 0 && event->modifiers() == Qt::NoModifier)
        SetState(-1, 0, LVIS_SELECTED);
    m_bEditOnRelease = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && m_nPressRow >= 0 &&
                       (m_dwStyle & LVS_EDITLABELS) && m_nPressRow == m_nFocus &&
                       (State(m_nPressRow, LVIS_SELECTED) != 0) && SelectedCount() == 1 &&
                       LabelRect(m_nPressRow).contains(pos);
    return true;
}

bool ListWidget::OnMove(QAbstractItemView* pView, QMouseEvent* event)
{
    WindowBridge::DeliverMouse(m_pWnd, event, pView->viewport());
    if (!(event->buttons() & Qt::LeftButton)) {
        // A press whose release went elsewhere (to the window that took the capture for a
        // drag) is over.
        m_nPressRow = -1;
        m_bDragSent = false;
        m_bEditOnRelease = false;
        return true;
    }
    if (m_bDragSent)
        return false;
    if (!RowValid(m_nPressRow))
        return true;  // a press beside the rows selects what the band covers
    const QPoint pos = event->position().toPoint();
    if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_bDragSent = true;
        m_bEditOnRelease = false;
        NMLISTVIEW nm{};
        nm.iItem = m_nPressRow;
        nm.lParam = m_pModel->m_rows[static_cast<std::size_t>(m_nPressRow)].lParam;
        const QPoint start = pView->viewport()->mapTo(this, m_pressPos);
        nm.ptAction = POINT{start.x(), start.y()};
        Send(nm.hdr, LVN_BEGINDRAG);
    }
    // A press on a row becomes a drag, never a drag selection: the first small move would
    // otherwise narrow a selection of several rows to the pressed one.
    return false;
}

bool ListWidget::OnRelease(QAbstractItemView* pView, QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The press chose the rows and asked for the menu; its release changes nothing (a
        // menu's command may have chosen other rows meanwhile).
        m_nPressRow = -1;
        m_bEditOnRelease = false;
        return false;
    }
    if (event->button() == Qt::LeftButton)
        WindowBridge::DeliverMouse(m_pWnd, event, pView->viewport());
    if (m_bDragSent) {
        m_bDragSent = false;
        m_nPressRow = -1;
        return false;
    }
    const QModelIndex index = pView->indexAt(event->position().toPoint());
    if (m_bEditOnRelease && event->button() == Qt::LeftButton && index.isValid() && index.row() == m_nPressRow) {
        m_nClickEditRow = m_nPressRow;
        m_clickEdit.start(QApplication::doubleClickInterval());
    }
    m_bEditOnRelease = false;
    m_nPressRow = -1;
    return true;
}

void ListWidget::OnDoubleClick(QAbstractItemView* pView, QMouseEvent* event)
{
    m_clickEdit.stop();
    m_nClickEditRow = -1;
    m_bEditOnRelease = false;
    const QModelIndex index = pView->indexAt(event->position().toPoint());
    NMLISTVIEW nm{};
    nm.iItem = index.isValid() ? index.row() : -1;
    nm.iSubItem = index.isValid() ? index.column() : 0;
    const QPoint at = pView->viewport()->mapTo(this, event->position().toPoint());
    nm.ptAction = POINT{at.x(), at.y()};
    Send(nm.hdr, NM_DBLCLK);
}

// ---- The context menu ------------------------------------------------------------------

void ListWidget::OnContextMenu(QAbstractItemView* pView, QContextMenuEvent* event)
{
    if (IsEditing())
        return;
    Flush();
    if (event == nullptr || event->reason() != QContextMenuEvent::Mouse) {
        WindowBridge::DeliverContextMenu(m_pWnd, nullptr);
        return;
    }
    // Over the rows only: the column header and the scroll bars have no menu.
    const QPoint at = event->globalPos();
    if (pView->viewport()->rect().contains(pView->viewport()->mapFromGlobal(at)))
        WindowBridge::DeliverContextMenu(m_pWnd, &at);
}

// ---- The drag image --------------------------------------------------------------------

QPixmap ListWidget::DragPixmap(int nRow, QPoint& corner)
{
    if (!RowValid(nRow))
        return QPixmap();
    Flush();
    QAbstractItemView* pView = CurrentView();
    const QModelIndex index = m_pModel->index(nRow, 0);
    QStyleOptionViewItem option = pView == m_pReport ? static_cast<ListPart<QTreeView>*>(m_pReport)->ItemOption()
                                                     : static_cast<ListPart<QListView>*>(m_pIcons)->ItemOption();
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    // A plain delegate: the list's own draws the row's selection and drop highlight.
    QStyledItemDelegate plain;
    QRect cell = pView->visualRect(index);
    if (cell.isEmpty())
        cell = QRect(QPoint(0, 0), plain.sizeHint(option, index));
    // The icon and the label, not the whole cell: in the details view the first column
    // reaches far beyond a short name.
    const QRect image = (IconRect(nRow) | LabelRect(nRow)) & cell;
    if (image.isEmpty())
        return QPixmap();
    option.rect = cell;
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(image.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.translate(-image.topLeft());
    plain.paint(&painter, option, index);
    corner = pView->viewport()->mapTo(this, image.topLeft());
    return pixmap;
}
