// The tree's mouse and menu keys: press, move, release and double-click, the start of a
// drag, a click on the caret's label that edits it, and the context menu.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/afx/label_edit.h"
#include "platform/afx/tree_widget.h"
#include "platform/afx/window_bridge.h"

void TreeWidget::mousePressEvent(QMouseEvent* event)
{
    m_clickEdit.stop();
    m_hClickEditItem = nullptr;
    m_bDragSent = false;
    m_bSelectOnRelease = false;
    const QPoint pos = event->position().toPoint();
    const Slot pressed = SlotAt(pos);
    m_hPressItem = Handle(pressed);
    m_pressPos = pos;
    if (pressed != TreeModel::kNone && pos.x() < RowRect(pressed).left()) {
        // The indentation, where the item's button is: it opens or closes the item at
        // once, and no drag starts there.
        m_hPressItem = nullptr;
        m_bEditOnRelease = false;
        QTreeView::mousePressEvent(event);
        return;
    }
    m_bEditOnRelease = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
                       pressed != TreeModel::kNone && pressed == Caret() && (m_dwStyle & TVS_EDITLABELS) &&
                       LabelRect(pressed).contains(pos);
    if (pressed == TreeModel::kNone) {
        // A press beside the items keeps the caret where it is.
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // The item becomes the caret at the release, once it is clear that no drag starts from
    // it: a drag leaves the caret, and so the folder that the other pane lists, alone.
    m_bSelectOnRelease = true;
    m_pressModifiers = event->modifiers();
    setFocus(Qt::MouseFocusReason);
}

void TreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    WindowBridge::DeliverMouse(m_pWnd, event, viewport());
    if (!(event->buttons() & Qt::LeftButton)) {
        // A press whose release went elsewhere (to the window that took the capture for a
        // drag) is over.
        m_hPressItem = nullptr;
        m_bDragSent = false;
        m_bEditOnRelease = false;
        m_bSelectOnRelease = false;
        QTreeView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (const Slot pressed = Item(m_hPressItem);
        pressed != TreeModel::kNone && !m_bDragSent &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_bDragSent = true;
        m_bEditOnRelease = false;
        NMTREEVIEWW nm{};
        FillItem(nm.itemNew, pressed);
        const QPoint start = viewport()->mapTo(this, m_pressPos);
        nm.ptDrag = POINT{start.x(), start.y()};
        Send(nm.hdr, TVN_BEGINDRAG);
    }
    // The held button moves a drag, never the caret: the tree has no drag selection, and
    // so no auto-scroll of its own either.
}

void TreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        WindowBridge::DeliverMouse(m_pWnd, event, viewport());
    if (m_bDragSent) {
        m_bDragSent = false;
        m_bSelectOnRelease = false;
        m_hPressItem = nullptr;
        return;
    }
    if (m_bSelectOnRelease && event->button() == Qt::LeftButton) {
        // No drag: the press held back is a click's after all.
        m_bSelectOnRelease = false;
        if (Item(m_hPressItem) != TreeModel::kNone) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(m_pressPos),
                              viewport()->mapToGlobal(QPointF(m_pressPos)), Qt::LeftButton, Qt::LeftButton,
                              m_pressModifiers);
            QTreeView::mousePressEvent(&press);
        }
    }
    const Slot pressed = Item(m_hPressItem);
    const bool bEdit = m_bEditOnRelease && event->button() == Qt::LeftButton && pressed != TreeModel::kNone &&
                       SlotAt(event->position().toPoint()) == pressed && pressed == Caret();
    m_bEditOnRelease = false;
    QTreeView::mouseReleaseEvent(event);
    if (bEdit && Item(m_hPressItem) != TreeModel::kNone) {
        m_hClickEditItem = m_hPressItem;
        m_clickEdit.start(QApplication::doubleClickInterval());
    }
    m_hPressItem = nullptr;
}

void TreeWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_clickEdit.stop();
    m_hClickEditItem = nullptr;
    QTreeView::mouseDoubleClickEvent(event);
    m_bEditOnRelease = false;
    NMHDR hdr{};
    Send(hdr, NM_DBLCLK);
}

void TreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (WindowBridge::IsContextMenuKey(event)) {
        event->accept();
        if (!IsEditing())
            WindowBridge::DeliverContextMenu(m_pWnd, nullptr);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The press before it has made the item under the pointer the caret.
    event->accept();
    if (IsEditing())
        return;
    const QPoint at = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse)
        WindowBridge::DeliverContextMenu(m_pWnd, nullptr);
    else if (viewport()->rect().contains(viewport()->mapFromGlobal(at)))
        WindowBridge::DeliverContextMenu(m_pWnd, &at);
}
