// Inside the platform only: the widget of a tree view. Items are TreeItemData (an
// HTREEITEM is the item's address, checked against the live items before every use); the
// widget shows only what the system inserts and never looks at the file system.
#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

#include <string>
#include <unordered_set>

#include "platform/afx/treectrl.h"

class CWnd;
class LabelEditor;
struct ImageListData;
class TreeWidget;

struct TreeItemData : public QTreeWidgetItem {
    explicit TreeItemData(const QString& label) : m_label(label)
    {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

    void SetLabel(const QString& label);
    const QString& Label() const { return m_label; }
    TreeWidget* Tree() const;

    QString m_label;
    LPARAM m_lParam = 0;
    int m_iImage = 0;
    int m_iSelectedImage = 0;
    // Where this item last stood among its siblings, so that walking siblings one by one
    // does not search the parent's children every step.
    mutable int m_nRowGuess = 0;
};

class TreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    TreeWidget(CWnd* pWnd, QWidget* parent);
    ~TreeWidget() override;

    static TreeWidget* Of(const CWnd* pWnd);

    void ApplyStyle(DWORD dwStyle);

    // Null for a handle that names no live item of this tree (the TVI_ codes among them).
    TreeItemData* Item(HTREEITEM hItem) const;
    static HTREEITEM Handle(QTreeWidgetItem* pItem);

    HTREEITEM Insert(const TVINSERTSTRUCTW& insert);
    bool Delete(TreeItemData* pItem);
    void DeleteAll();
    HTREEITEM Next(HTREEITEM hItem, UINT nCode) const;
    bool GetItem(TVITEMW& item) const;
    bool SetItem(const TVITEMW& item);
    UINT State(TreeItemData* pItem, UINT nMask) const;
    UINT Count() const { return static_cast<UINT>(m_live.size()); }

    bool SelectCaret(TreeItemData* pItem);
    bool SelectDropHilite(TreeItemData* pItem);
    bool Expand(TreeItemData* pItem, UINT nCode);
    bool EditLabel(TreeItemData* pItem);
    bool IsEditing() const;
    HTREEITEM HitTest(QPoint client, UINT* pFlags) const;
    bool ItemRect(TreeItemData* pItem, RECT& rect, bool bTextOnly) const;
    void SetIndent(UINT nIndent);
    CImageList* SetImages(CImageList* pImageList);

    // The icon of an item from the normal image list: its image normally, its selected
    // image when selected.
    QIcon IconFor(const TreeItemData& item) const;
    // The item as its row shows it, icon and label, without selection: the drag image.
    QPixmap DragPixmap(TreeItemData* pItem) const;
    bool IsDropHilite(const QTreeWidgetItem* pItem) const { return pItem && pItem == m_pDropHilite; }
    bool IsCaret(const QTreeWidgetItem* pItem) const { return pItem && pItem == currentItem(); }
    // The icon and label of an item, in viewport coordinates; empty for an item not laid out.
    QRect ItemFrame(const QTreeWidgetItem* pItem) const;
    bool HasDropHilite() const { return m_pDropHilite != nullptr; }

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
    void OnCurrentChanged(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious);
    void OnExpandedChanged(QTreeWidgetItem* pItem, bool bExpanded);
    void ShowHighlight();
    void Forget(TreeItemData* pItem);
    QTreeWidgetItem* ParentOf(const TreeItemData* pItem) const;
    int RowOf(const TreeItemData* pItem) const;
    QRect LabelRect(const TreeItemData* pItem) const;  // viewport coordinates
    void FillItem(TVITEMW& item, TreeItemData* pItem) const;
    LRESULT Send(NMHDR& hdr, UINT nCode);

    CWnd* m_pWnd;
    DWORD m_dwStyle = 0;
    std::unordered_set<const TreeItemData*> m_live;
    TreeItemData* m_pDropHilite = nullptr;
    CImageList* m_pImageList = nullptr;
    ImageListData* m_pImages = nullptr;
    mutable QHash<quint64, QIcon> m_icons;
    LabelEditor* m_pEditor;
    TreeItemData* m_pEditItem = nullptr;
    bool m_bExpandingByCall = false;
    bool m_bDying = false;
    bool m_bIgnoreCurrent = false;

    // The mouse: a press that may become a drag, or a click on the caret's label that
    // starts an edit once it is clear that no double-click follows.
    TreeItemData* m_pPressItem = nullptr;
    QPoint m_pressPos;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_bSelectOnRelease = false;
    bool m_bDragSent = false;
    bool m_bEditOnRelease = false;
    TreeItemData* m_pClickEditItem = nullptr;
    QTimer m_clickEdit;
};
