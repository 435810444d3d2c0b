// Inside the platform only: the two views of a list widget, which hand their mouse, keys and
// focus to it before their own handling.
#pragma once

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

#include "platform/afx/list_widget.h"
#include "platform/afx/window_bridge.h"

// A view of the list whose mouse goes to the list widget first.
template <class Base> class ListPart : public Base {
public:
    explicit ListPart(ListWidget* pOwner) : Base(pOwner), m_pOwner(pOwner) {}
    void ResetState() { this->setState(QAbstractItemView::NoState); }
    // How this view draws an item, before the item's own data.
    QStyleOptionViewItem ItemOption() const
    {
        QStyleOptionViewItem option;
        this->initViewItemOption(&option);
        return option;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Base::paintEvent(event);
        m_pOwner->PaintEmptyText(this);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_pOwner->OnPress(this, event))
            Base::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_pOwner->OnMove(this, event))
            Base::mouseMoveEvent(event);
        else
            ResetState();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_pOwner->OnRelease(this, event))
            Base::mouseReleaseEvent(event);
        else
            ResetState();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        Base::mouseDoubleClickEvent(event);
        m_pOwner->OnDoubleClick(this, event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // Qt makes the first row current when the view gets the focus without one; the
        // rows' focus stays where the list put it.
        m_pOwner->Flush();
        const bool bHadCurrent = this->currentIndex().isValid();
        m_pOwner->m_bIgnoreCurrent = true;
        Base::focusInEvent(event);
        m_pOwner->m_bIgnoreCurrent = false;
        if (!bHadCurrent && this->currentIndex().isValid())
            m_pOwner->Flush(true);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        m_pOwner->Flush();
        if (WindowBridge::IsContextMenuKey(event)) {
            event->accept();
            m_pOwner->OnContextMenu(this, nullptr);
            return;
        }
        Base::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        event->accept();
        m_pOwner->OnContextMenu(this, event);
    }

private:
    ListWidget* m_pOwner;
};
