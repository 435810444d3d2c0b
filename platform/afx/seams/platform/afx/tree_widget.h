// Inside the platform only: the widget of a tree view, a view over the tree's own model
// (tree_model.h). What it keeps of an item between events is the item's handle, checked
// before every use; the widget shows only what the system inserts and never looks at the
// file system. Its concerns have a source each: the rows, their look and geometry here
// (tree_widget.cpp), the caret, drop target and focus (tree_selection.cpp), label editing
// (tree_label_edit.cpp), the mouse, drag start and context menu (tree_mouse.cpp).
#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QTreeView>

#include "platform/afx/tree_model.h"
#include "platform/afx/treectrl.h"

class CWnd;
class LabelEditor;
struct ImageListData;

class TreeWidget : public QTreeView {
    Q_OBJECT
public:
    using Slot = TreeModel::Slot;

    TreeWidget(CWnd* pWnd, QWidget* parent);
    ~TreeWidget() override;

    static TreeWidget* Of(const CWnd* pWnd);

    void ApplyStyle(DWORD dwStyle);
    TreeModel& Model() const { return *m_pModel; }

    // TreeModel::kNone for a handle that names no live item of this tree (the TVI_ codes
    // among them).
    Slot Item(HTREEITEM hItem) const { return m_pModel->Find(hItem); }
    HTREEITEM Handle(Slot slot) const { return m_pModel->Handle(slot); }

    HTREEITEM Insert(const TVINSERTSTRUCTW& insert);
    bool Delete(Slot slot);
    void DeleteAll();
    HTREEITEM Next(HTREEITEM hItem, UINT nCode) const;
    bool GetItem(TVITEMW& item) const;
    bool SetItem(const TVITEMW& item);
    UINT State(Slot slot, UINT nMask) const;
    UINT Count() const { return static_cast<UINT>(m_pModel->Count()); }

    bool SelectCaret(Slot slot);
    bool SelectDropHilite(Slot slot);
    bool Expand(Slot slot, UINT nCode);
    bool IsExpanded(Slot slot) const { return isExpanded(m_pModel->IndexOf(slot)); }
    // Opens the item's collapsed ancestors and scrolls it into view.
    void Reveal(Slot slot);
    void ScrollTo(Slot slot, ScrollHint hint = QAbstractItemView::EnsureVisible)
    {
        scrollTo(m_pModel->IndexOf(slot), hint);
    }
    bool EditLabel(Slot slot);
    bool IsEditing() const;
    HTREEITEM HitTest(QPoint client, UINT* pFlags) const;
    bool ItemRect(Slot slot, RECT& rect, bool bTextOnly) const;
    void SetIndent(UINT nIndent);
    CImageList* SetImages(CImageList* pImageList);

    // The icon of an item's images from the normal image list: its image normally, its
    // selected image when selected.
    QIcon IconFor(int iImage, int iSelectedImage) const;
    // The item as its row shows it, icon and label, without selection: the drag image.
    QPixmap DragPixmap(Slot slot) const;
    Slot Caret() const { return TreeModel::SlotOf(currentIndex()); }
    Slot DropHilite() const { return Item(m_hDropHilite); }
    // The icon and label of an item, in viewport coordinates; empty for an item not laid out.
    QRect ItemFrame(Slot slot) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void OnExpandedChanged(const QModelIndex& index, bool bExpanded);
    void ShowHighlight();
    Slot SlotAt(QPoint viewportPos) const { return TreeModel::SlotOf(indexAt(viewportPos)); }
    QRect RowRect(Slot slot) const { return visualRect(m_pModel->IndexOf(slot)); }
    QRect LabelRect(Slot slot) const;  // viewport coordinates
    void FillItem(TVITEMW& item, Slot slot) const;
    LRESULT Send(NMHDR& hdr, UINT nCode);

    CWnd* m_pWnd;
    TreeModel* m_pModel;
    DWORD m_dwStyle = 0;
    HTREEITEM m_hDropHilite = nullptr;
    CImageList* m_pImageList = nullptr;
    ImageListData* m_pImages = nullptr;
    mutable QHash<quint64, QIcon> m_icons;
    LabelEditor* m_pEditor;
    HTREEITEM m_hEditItem = nullptr;
    bool m_bExpandingByCall = false;
    bool m_bDying = false;
    bool m_bIgnoreCurrent = false;

    // The mouse: a press that may become a drag, or a click on the caret's label that
    // starts an edit once it is clear that no double-click follows.
    HTREEITEM m_hPressItem = nullptr;
    QPoint m_pressPos;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_bSelectOnRelease = false;
    bool m_bDragSent = false;
    bool m_bEditOnRelease = false;
    HTREEITEM m_hClickEditItem = nullptr;
    QTimer m_clickEdit;
};
