// Inside the platform only: the widget of a list view. Its rows are plain records in one
// vector; the details view (a tree view with a header) and the icon and list views (a list
// view) show them through one model and one selection model. The row records, not Qt's
// selection, say which rows are selected: Qt's selection follows them, merged into ranges,
// before the user next touches the list.
#pragma once

#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

#include <vector>

#include "platform/afx/list_rows.h"
#include "platform/afx/listctrl.h"

class CWnd;
class LabelEditor;
class ListThumbnails;
class QContextMenuEvent;

// The widget's members are kept in one file for each concern: list_widget.cpp (the views, their
// style and geometry), list_rows.cpp (rows, columns and images), list_selection.cpp (the rows'
// states and Qt's selection), list_label_edit.cpp and list_mouse.cpp (the mouse, the drag image
// and the context menu).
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
    bool SetFileSource(PFNLVGETFILE pfn, LPARAM lParamSource);
    ListThumbnails* Thumbnails() const { return m_pThumbs; }
    int ColumnCount() const { return static_cast<int>(m_pModel->m_columns.size()); }
    // The header's format of a column: its justification and its sort mark (HDF_*).
    int HeaderFormat(int nCol) const;
    void SetHeaderFormat(int nCol, int fmt);

    int Count() const { return static_cast<int>(m_pModel->m_rows.size()); }
    // With the texts of sub-items 1 to nSubItems given at once.
    int Insert(const LVITEMW& item, const LPCWSTR* ppszSubItems = nullptr, int nSubItems = 0);
    bool Set(const LVITEMW& item);
    bool Get(LVITEMW& item) const;
    bool Delete(int nRow);
    void DeleteAll();
    UINT State(int nRow, UINT nMask) const;
    bool SetState(int nRow, UINT nState, UINT nMask);
    int NextItem(int nRow, int nFlags) const;
    UINT SelectedCount() const;
    bool Sort(PFNLVCOMPARE pfnCompare, LPARAM lParamSort, PFNLVSORTKEY pfnKey = nullptr);
    // Rows before nSorted are in order already: the rest are sorted and merged among them.
    bool Merge(PFNLVCOMPARE pfnCompare, LPARAM lParamSort, int nSorted, PFNLVSORTKEY pfnKey = nullptr);

    bool EditLabel(int nRow);
    bool IsEditing() const;
    int HitTest(QPoint client, UINT* pFlags);
    bool EnsureVisible(int nRow);
    bool ItemRect(int nRow, RECT& rect, UINT nCode);
    bool RepaintRow(int nRow);
    // The row's icon and label as the current view shows them, without selection, and the
    // image's upper-left corner in the list's coordinates: the drag image.
    QPixmap DragPixmap(int nRow, QPoint& corner);

    // The text the list shows in its empty area while it has no rows ("" none): why a
    // folder shows nothing, where that is not simply that it holds nothing.
    void SetEmptyText(const QString& text);
    const QString& EmptyText() const { return m_strEmpty; }
    // Draws it over a view's viewport, after the view's own painting.
    void PaintEmptyText(QAbstractItemView* pView);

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
    // Around a reordering of the rows: the model is reset unless a batch holds its signals
    // (BeginReorder's result), and the focus goes to the row's new place.
    bool BeginReorder();
    void EndReorder(bool bSignals, int nNewFocus);

    // Keys the rows before nEnd that have none (all of them for another key or another
    // lParamSort); false, with every key dropped, for no key.
    bool KeyRows(PFNLVSORTKEY pfnKey, LPARAM lParamSort, std::size_t nEnd);
    void BeginChange();
    void EndBatch();
    void ScheduleSync();
    void SyncSelectionToViews();
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnCurrentChanged(const QModelIndex& current);
    void RestoreColumnWidths();
    // The icon views' cells: in large icons as wide as a label may be, wrapped to two
    // lines; in the small icons and list views as wide as the widest label, up to a limit.
    void UpdateGrid();
    // A row's label was set: the list views' cells may have to grow.
    void NoteLabel(int nRow);
    int LabelWidth(int nRow) const;
    // Qt's sort indicator on the details view's header, from the columns' sort marks.
    void ShowSortMark();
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
    ListThumbnails* m_pThumbs;
    QTimer m_gridUpdate;
    // The advance of each Latin-1 character in the icon view's font, for LabelWidth.
    mutable std::vector<float> m_advances;
    mutable QFont m_advanceFont;
    QString m_strEmpty;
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
    // The rows of a large list deleted at once, whose texts are freed a part at a time.
    std::vector<ListRow> m_rowsToFree;
    QTimer m_freeRows;
    void FreeSomeRows();
};
