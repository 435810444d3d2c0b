// Inside the platform only: the widget of a list view. Its rows are plain records in one
// vector; the details view (a tree view with a header) and the icon and list views (a list
// view) show them through one model and one selection model. The row records, not Qt's
// selection, say which rows are selected: Qt's selection follows them, merged into ranges,
// before the user next touches the list.
#pragma once

#include <QAbstractTableModel>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

#include <string>
#include <vector>

#include "platform/afx/listctrl.h"

class CWnd;
class LabelEditor;
class QContextMenuEvent;
struct ImageListData;

struct ListRow {
    std::u16string texts;  // the sub-items' texts, each followed by a NUL
    int iImage = 0;
    UINT state = 0;  // LVIS_SELECTED, LVIS_CUT, LVIS_DROPHILITED; the focus is kept apart
    LPARAM lParam = 0;

    QString Text(int nSubItem) const;
    void SetText(int nSubItem, const char16_t* psz, std::size_t len);
};

struct ListColumn {
    QString heading;
    int fmt = LVCFMT_LEFT;
    int width = 100;   // in the handheld's pixels, as the system sets and reads it
    int shown = -1;    // the header's pixels for width: as set, or as dragged; -1 before
    int nSubItem = 0;
};

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    std::vector<ListRow> m_rows;
    std::vector<ListColumn> m_columns;
    ImageListData* m_pSmall = nullptr;
    ImageListData* m_pLarge = nullptr;
    bool m_bLargeIcons = false;
    // Between the first change with redraw off and redraw on, the model is in one reset.
    bool m_bBatch = false;

    void RowChanged(int nRow);
    friend class ListWidget;
};

class ListWidget : public QStackedWidget {
    Q_OBJECT
public:
    ListWidget(CWnd* pWnd, QWidget* parent);
    ~ListWidget() override;

    static ListWidget* Of(const CWnd* pWnd);

    void ApplyStyle(DWORD dwStyle);
    // Redraw is being switched (WM_SETREDRAW); on, a batch of changes is shown at once.
    void RedrawChanged(bool bRedraw);

    int InsertColumn(int nCol, const LVCOLUMNW& column);
    int ColumnWidth(int nCol) const;
    bool SetColumnWidth(int nCol, int cx);
    CImageList* SetImages(CImageList* pImageList, int nType);

    int Count() const { return static_cast<int>(m_pModel->m_rows.size()); }
    int Insert(const LVITEMW& item);
    bool Set(const LVITEMW& item);
    bool Get(LVITEMW& item) const;
    bool Delete(int nRow);
    void DeleteAll();
    UINT State(int nRow, UINT nMask) const;
    bool SetState(int nRow, UINT nState, UINT nMask);
    int NextItem(int nRow, int nFlags) const;
    UINT SelectedCount() const;
    bool Sort(PFNLVCOMPARE pfnCompare, LPARAM lParamSort);

    bool EditLabel(int nRow);
    bool IsEditing() const;
    int HitTest(QPoint client, UINT* pFlags);
    bool EnsureVisible(int nRow);
    bool ItemRect(int nRow, RECT& rect, UINT nCode);
    bool RepaintRow(int nRow);
    // The row's icon and label as the current view shows them, without selection, and the
    // image's upper-left corner in the list's coordinates: the drag image.
    QPixmap DragPixmap(int nRow, QPoint& corner);

    QAbstractItemView* CurrentView() const;
    // The row at the view's upper-left corner.
    int TopRow();
    QTreeView* ReportView() const { return m_pReport; }
    QListView* IconView() const { return m_pIcons; }
    ListModel* Model() const { return m_pModel; }

    // The mouse on either view's viewport; false keeps it from the view itself.
    bool OnPress(QAbstractItemView* pView, QMouseEvent* event);
    bool OnMove(QAbstractItemView* pView, QMouseEvent* event);
    bool OnRelease(QAbstractItemView* pView, QMouseEvent* event);
    void OnDoubleClick(QAbstractItemView* pView, QMouseEvent* event);
    // A context menu asked for on a view: by the mouse at the event's point, by the keyboard
    // (a null event or another reason) wherever the pane puts it.
    void OnContextMenu(QAbstractItemView* pView, QContextMenuEvent* event);
    // Before the user's input reaches a view: the view's state is brought up to date.
    // bForce puts Qt's selection and current row back to the rows' state even when
    // nothing is pending.
    void Flush(bool bForce = false);
    // While a view takes the focus: Qt's own choice of a current row is not the user's.
    bool m_bIgnoreCurrent = false;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BeginChange();
    void EndBatch();
    void ScheduleSync();
    void SyncSelectionToViews();
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnCurrentChanged(const QModelIndex& current);
    void RestoreColumnWidths();
    void ShiftRows(int nAt, int nDelta);
    QRect LabelRect(int nRow) const;  // in the current view's viewport
    QRect IconRect(int nRow) const;
    void RowsRepaint();
    LRESULT Send(NMHDR& hdr, UINT nCode);
    bool RowValid(int nRow) const { return nRow >= 0 && nRow < Count(); }

    CWnd* m_pWnd;
    DWORD m_dwStyle = 0;
    ListModel* m_pModel;
    QTreeView* m_pReport;
    QListView* m_pIcons;
    QItemSelectionModel* m_pSelection;
    LabelEditor* m_pEditor;
    CImageList* m_pNormalList = nullptr;
    CImageList* m_pSmallList = nullptr;
    int m_nFocus = -1;
    int m_nEditRow = -1;
    bool m_bSyncPending = false;
    bool m_bSyncing = false;
    bool m_bDying = false;
    bool m_bHeaderDragged = false;  // the mouse is down on the header

    int m_nPressRow = -1;
    QPoint m_pressPos;
    bool m_bDragSent = false;
    bool m_bEditOnRelease = false;
    int m_nClickEditRow = -1;
    QTimer m_clickEdit;
};
