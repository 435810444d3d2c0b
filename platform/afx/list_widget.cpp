/*
 * Builds a list control from a stack of two Qt views over one model and one selection model: a
 * tree for the report style, and a list view for the large icon, small icon and list styles.
 * ApplyStyle picks the view and its layout from the style word, and UpdateGrid derives the cell
 * size from the font, the image lists, the thumbnails and the label widths. Since row and
 * selection changes may still be pending, geometry questions such as HitTest and ItemRect call
 * Flush first, as eventFilter does before a view paints. Notifications leave through Send, which
 * goes quiet once destruction has begun.
 */
#include "platform/afx/list_widget.h"

#include <QHeaderView>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/afx/device_units.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/label_edit.h"
#include "platform/afx/list_part.h"
#include "platform/afx/list_thumbnails.h"
#include "platform/afx/window_bridge.h"

// ---- The widget ------------------------------------------------------------------------

ListWidget::ListWidget(CWnd* pWnd, QWidget* parent)
    : QStackedWidget(parent),
      m_pWnd(pWnd),
      m_pModel(new ListModel(this)),
      m_pReport(new ListPart<QTreeView>(this)),
      m_pIcons(new ListPart<QListView>(this)),
      m_pSelection(nullptr),
      m_pEditor(new LabelEditor(this)),
      m_pThumbs(new ListThumbnails(this))
{
    m_pModel->m_pThumbs = m_pThumbs;
    m_gridUpdate.setSingleShot(true);
    connect(&m_gridUpdate, &QTimer::timeout, this, &ListWidget::UpdateGrid);
    m_pReport->setModel(m_pModel);
    // Taken after setModel, which is what creates the tree's selection model.
    m_pSelection = m_pReport->selectionModel();
    m_pIcons->setModel(m_pModel);
    // setModel gave the icon view a selection model of its own. setSelectionModel does not delete
    // the one it replaces, so it is fetched first and deleted once the shared one is in place.
    QItemSelectionModel* pOwn = m_pIcons->selectionModel();
    m_pIcons->setSelectionModel(m_pSelection);
    delete pOwn;

    auto* pDelegate = new ListDelegate(m_pModel, this);
    for (QAbstractItemView* pView :
         {static_cast<QAbstractItemView*>(m_pReport), static_cast<QAbstractItemView*>(m_pIcons)}) {
        pView->setItemDelegate(pDelegate);
        // The views never open an editor by themselves; a label edit starts through EditLabel, for
        // instance from the click timer below.
        pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        pView->setDragEnabled(false);
        pView->setSelectionBehavior(QAbstractItemView::SelectRows);
        pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        pView->setMouseTracking(true);
        // Paint and wheel events arrive at the viewport and focus events at the view, so both are
        // watched.
        pView->viewport()->installEventFilter(this);
        pView->installEventFilter(this);
    }
    m_pReport->setRootIsDecorated(false);
    m_pReport->setItemsExpandable(false);
    m_pReport->setUniformRowHeights(true);
    m_pReport->setAllColumnsShowFocus(true);
    // A header click must not reorder the rows; it is passed on as LVN_COLUMNCLICK below.
    m_pReport->setSortingEnabled(false);
    m_pReport->setIconSize(QSize(16, 16));
    QHeaderView* pHeader = m_pReport->header();
    pHeader->setStretchLastSection(false);
    pHeader->setSectionsMovable(false);
    pHeader->setSectionsClickable(true);
    pHeader->setSortIndicatorShown(false);
    pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pIcons->setUniformItemSizes(true);
    // Lays out 2000 items at a time, so a long list does not hold up the event loop in one piece.
    m_pIcons->setLayoutMode(QListView::Batched);
    m_pIcons->setBatchSize(2000);
    m_pIcons->setMovement(QListView::Static);

    addWidget(m_pReport);
    addWidget(m_pIcons);
    installEventFilter(this);
    pHeader->viewport()->installEventFilter(this);

    connect(pHeader, &QHeaderView::sectionClicked, this, [this](int nSection) {
        NMLISTVIEW nm{};
        // A column click belongs to no row.
        nm.iItem = -1;
        nm.iSubItem = nSection;
        Send(nm.hdr, LVN_COLUMNCLICK);
    });
    connect(pHeader, &QHeaderView::sectionResized, this, [this](int nSection, int, int nNewSize) {
        if (nSection < 0 || nSection >= static_cast<int>(m_pModel->m_columns.size()) || m_pModel->m_bBatch)
            return;
        // Only the person's drag changes a width: one that the header makes by itself (a
        // minimum for its font) leaves the width set exactly as it came.
        if (!m_bHeaderDragged)
            return;
        ListColumn& c = m_pModel->m_columns[static_cast<std::size_t>(nSection)];
        // The column keeps both the width in device units and the pixel width that the header
        // shows.
        c.width = AfxPixelsToDevice(nNewSize);
        c.shown = nNewSize;
    });
    connect(m_pSelection, &QItemSelectionModel::selectionChanged, this, &ListWidget::OnSelectionChanged);
    connect(m_pSelection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnCurrentChanged(current); });
    connect(&m_freeRows, &QTimer::timeout, this, [this] { FreeSomeRows(); });
    m_clickEdit.setSingleShot(true);
    connect(&m_clickEdit, &QTimer::timeout, this, [this] {
        const int row = m_nClickEditRow;
        m_nClickEditRow = -1;
        // Between the click and the timeout the row may have gone or the focus moved; the edit
        // then does not open.
        if (RowValid(row) && row == m_nFocus)
            EditLabel(row);
    });
    // Style 0 is LVS_ICON, so a current view, a focus proxy and a grid exist before a real style
    // is applied.
    ApplyStyle(0);
}

ListWidget::~ListWidget()
{
    // Set first, because the child views and models live on until the base class destructor
    // deletes them. Until then Send and the selection handlers return early.
    m_bDying = true;
    m_clickEdit.stop();
    m_gridUpdate.stop();
    m_pModel->m_pThumbs = nullptr;
    delete m_pEditor;
    m_pEditor = nullptr;
    // The shared selection model is among those later children, and its signals must not reach a
    // ListWidget that is already destroyed.
    m_pSelection->disconnect(this);
}

ListWidget* ListWidget::Of(const CWnd* pWnd)
{
    // Gives null when the window's widget is not a list, so callers have to test the result.
    return qobject_cast<ListWidget*>(WindowBridge::Widget(pWnd));
}

QAbstractItemView* ListWidget::CurrentView() const
{
    return (m_dwStyle & LVS_TYPEMASK) == LVS_REPORT ? static_cast<QAbstractItemView*>(m_pReport)
                                                    : static_cast<QAbstractItemView*>(m_pIcons);
}

void ListWidget::ApplyStyle(DWORD dwStyle)
{
    const DWORD dwOld = m_dwStyle;
    m_dwStyle = dwStyle;
    const DWORD type = dwStyle & LVS_TYPEMASK;
    // A label edit ends when the view type changes, as its cell is laid out anew; changes to other
    // style bits leave it open.
    if (m_pEditor->IsActive() && (dwOld & LVS_TYPEMASK) != type)
        m_pEditor->End(true);
    const auto mode = (dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                : QAbstractItemView::ExtendedSelection;
    m_pReport->setSelectionMode(mode);
    m_pIcons->setSelectionMode(mode);

    m_pModel->m_bLargeIcons = type == LVS_ICON;
    // While this is set, NoteLabel keeps the widest label current; otherwise it just marks the
    // width as unknown.
    m_pModel->m_bMeasureLabels = type == LVS_SMALLICON || type == LVS_LIST;
    const QSize small = m_pModel->m_pSmall ? QSize(m_pModel->m_pSmall->cx, m_pModel->m_pSmall->cy) : QSize(16, 16);
    m_pReport->setIconSize(small);
    switch (type) {
    case LVS_ICON:
        m_pIcons->setViewMode(QListView::IconMode);
        m_pIcons->setFlow(QListView::LeftToRight);
        m_pIcons->setWrapping(true);
        m_pIcons->setWordWrap(true);
        break;
    case LVS_SMALLICON:
        m_pIcons->setViewMode(QListView::ListMode);
        m_pIcons->setFlow(QListView::LeftToRight);
        m_pIcons->setWrapping(true);
        m_pIcons->setWordWrap(false);
        break;
    case LVS_LIST:
        m_pIcons->setViewMode(QListView::ListMode);
        m_pIcons->setFlow(QListView::TopToBottom);
        m_pIcons->setWrapping(true);
        m_pIcons->setWordWrap(false);
        break;
    // The report style shows the tree, so the icon view keeps the mode it last had.
    default:
        break;
    }
    UpdateGrid();
    // setViewMode resets these; they follow the style word.
    m_pIcons->setMovement(QListView::Static);
    m_pIcons->setResizeMode((dwStyle & LVS_AUTOARRANGE) ? QListView::Adjust : QListView::Fixed);
    m_pIcons->setUniformItemSizes(true);
    // Arranges the icons at once when auto-arrange goes from off to on; setting the same style
    // again does not repeat the layout.
    if (type != LVS_REPORT && (dwStyle & LVS_AUTOARRANGE) && !(dwOld & LVS_AUTOARRANGE))
        m_pIcons->doItemsLayout();

    QAbstractItemView* pView = CurrentView();
    // Asked before the page changes, because hiding the old view takes the focus away from it.
    const bool bHadFocus = currentWidget() && currentWidget()->hasFocus();
    setCurrentWidget(pView);
    // Focus given to the control itself goes on to the view that is showing.
    setFocusProxy(pView);
    if (bHadFocus)
        pView->setFocus(Qt::OtherFocusReason);
}

// ---- The empty area ----------------------------------------------------------------------

void ListWidget::SetEmptyText(const QString& text)
{
    if (text == m_strEmpty)
        return;
    m_strEmpty = text;
    // A screen reader says it where no row is read out.
    m_pReport->setAccessibleDescription(text);
    m_pIcons->setAccessibleDescription(text);
    CurrentView()->viewport()->update();
}

void ListWidget::PaintEmptyText(QAbstractItemView* pView)
{
    if (m_strEmpty.isEmpty() || Count() != 0)
        return;
    // At the top of the empty area, centred, below where the first row would be, as the
    // desktop's lists put theirs; wrapped when the pane is narrow.
    QWidget* pViewport = pView->viewport();
    // Qt allows a painter on a widget only during its paint event, so this must be called while
    // the viewport is being painted.
    QPainter painter(pViewport);
    const int nMargin = pView->fontMetrics().height() / 2;
    const QRect area = pViewport->rect().adjusted(nMargin, nMargin, -nMargin, -nMargin);
    painter.setPen(pView->palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_strEmpty);
}

// ---- Geometry --------------------------------------------------------------------------

namespace {

// Labels in the large icons view wrap within this many average characters, and the list
// views' cells grow with their labels up to this many.
constexpr int kIconLabelChars = 16;
constexpr int kListLabelChars = 40;

}  // namespace

int ListWidget::LabelWidth(int nRow) const
{
    // By the advances of the characters, looked up: measuring each label whole would take
    // a third of a second for a folder of 100,000. Kerning only narrows a text, so the sum
    // is room enough; a text beyond Latin-1 is measured whole, as shaping may join it.
    const QFont font = m_pIcons->font();
    // The table holds one advance for each Latin-1 character and is rebuilt when the view's font
    // differs from the one it was measured with.
    if (m_advances.empty() || font != m_advanceFont) {
        const QFontMetricsF fm(font);
        m_advances.resize(256);
        for (int c = 0; c < 256; ++c)
            m_advances[static_cast<std::size_t>(c)] = static_cast<float>(fm.horizontalAdvance(QChar(c)));
        m_advanceFont = font;
    }
    const QString text = m_pModel->m_rows[static_cast<std::size_t>(nRow)].Text(0);
    float width = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x100)
            return m_pIcons->fontMetrics().horizontalAdvance(text);
        width += m_advances[c.unicode()];
    }
    // Rounded up so that the label still fits: advances of 6.2, 5.5 and 5.5 sum to 17.2 and give
    // 18.
    return static_cast<int>(std::ceil(width));
}

void ListWidget::NoteLabel(int nRow)
{
    if (!m_pModel->m_bMeasureLabels) {
        m_pModel->m_nWidestLabel = -1;  // measured when a list view shows again
        return;
    }
    // A negative width means not measured yet. The next UpdateGrid scans all rows, this one
    // included.
    if (m_pModel->m_nWidestLabel < 0)
        return;
    const int nWidth = LabelWidth(nRow);
    // The width only grows here: a label that gets shorter leaves the cells as they are, which
    // saves a scan of the other rows.
    if (nWidth > m_pModel->m_nWidestLabel) {
        m_pModel->m_nWidestLabel = nWidth;
        // The zero timer fires after the current work, so adding many ever wider labels costs one
        // UpdateGrid.
        if (!m_gridUpdate.isActive())
            m_gridUpdate.start(0);
    }
}

void ListWidget::UpdateGrid()
{
    const DWORD type = m_dwStyle & LVS_TYPEMASK;
    const QFontMetrics fm = m_pIcons->fontMetrics();
    // The style's margins: around the icon, and on either side of the label.
    const int nMargin = m_pIcons->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_pIcons) + 1;
    const QSize small = m_pModel->m_pSmall ? QSize(m_pModel->m_pSmall->cx, m_pModel->m_pSmall->cy) : QSize(16, 16);
    QSize large = m_pModel->m_pLarge ? QSize(m_pModel->m_pLarge->cx, m_pModel->m_pLarge->cy) : QSize(32, 32);
    // Each side takes the larger of the image list's and the thumbnail's, so either kind of
    // picture fits the cell.
    if (m_pThumbs->Enabled())
        large = large.expandedTo(QSize(ListThumbnails::kSide, ListThumbnails::kSide));
    QSize icon = small;
    QSize grid;
    if (type == LVS_ICON) {
        icon = large;
        const int nWidth = std::max(large.width() + 4 * nMargin, fm.averageCharWidth() * kIconLabelChars);
        // With a 32 by 32 icon, margin 3, average character 7 and line spacing 16, nWidth is
        // max(44, 112) = 112 and the cell is 118 by 76: the icon, two lines of label and the
        // margins.
        grid = QSize(nWidth + 2 * nMargin, large.height() + 2 * fm.lineSpacing() + 4 * nMargin);
    } else if (type == LVS_SMALLICON || type == LVS_LIST) {
        // This scan of all rows runs only while the width is unknown; after it NoteLabel keeps the
        // value up.
        if (m_pModel->m_nWidestLabel < 0) {
            int nWidest = 0;
            for (int i = 0; i < Count(); ++i)
                nWidest = std::max(nWidest, LabelWidth(i));
            m_pModel->m_nWidestLabel = nWidest;
        }
        // With an average character of 7 the label space stays between 28 and 280: an empty list
        // gets 28, and a label of 350 gets 280 and does not fit whole.
        const int nLabel = std::clamp(m_pModel->m_nWidestLabel, fm.averageCharWidth() * 4,
                                      fm.averageCharWidth() * kListLabelChars);
        grid = QSize(small.width() + nLabel + 6 * nMargin + 2, std::max(small.height(), fm.height()) + 4);
    } else {
        // The tree has no grid, so the icon view's sizes stay untouched.
        return;
    }
    // Setting either size makes the view lay out its items again, so an equal value is skipped.
    if (m_pIcons->iconSize() != icon)
        m_pIcons->setIconSize(icon);
    if (m_pIcons->gridSize() != grid)
        m_pIcons->setGridSize(grid);
}

QRect ListWidget::IconRect(int nRow) const
{
    QAbstractItemView* pView = CurrentView();
    const QRect cell = pView->visualRect(m_pModel->index(nRow, 0));
    const QSize icon = pView->iconSize();
    // Result is in viewport coordinates. Large icons are centred across the cell: 32 wide in a
    // cell of 118 starts 43 from its left. In the other styles the icon sits at the left and is
    // centred in height.
    if ((m_dwStyle & LVS_TYPEMASK) == LVS_ICON)
        return QRect(cell.left() + (cell.width() - icon.width()) / 2, cell.top() + 2, icon.width(), icon.height());
    return QRect(cell.left() + 2, cell.top() + (cell.height() - icon.height()) / 2, icon.width() + 2, icon.height());
}

QRect ListWidget::LabelRect(int nRow) const
{
    QAbstractItemView* pView = CurrentView();
    const QRect cell = pView->visualRect(m_pModel->index(nRow, 0));
    // A row without a place in the view has no label; ItemRect turns the empty rectangle into
    // false.
    if (!cell.isValid())
        return QRect();
    const QRect icon = IconRect(nRow);
    const int textWidth =
        pView->fontMetrics().horizontalAdvance(m_pModel->m_rows[static_cast<std::size_t>(nRow)].Text(0)) + 8;
    if ((m_dwStyle & LVS_TYPEMASK) == LVS_ICON) {
        // The label's own lines, as the style lays them out under the icon.
        const auto* pDelegate = static_cast<const ListDelegate*>(m_pIcons->itemDelegate());
        // Starts from the view's own option and the delegate's changes to it, so the style is
        // asked about the same font, icon and wrapping as for this item.
        QStyleOptionViewItem option = pDelegate->ItemOption(static_cast<ListPart<QListView>*>(m_pIcons)->ItemOption(),
                                                            m_pModel->index(nRow, 0));
        option.rect = cell;
        const QRect text = m_pIcons->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, m_pIcons);
        // Clipped to the part of the cell below the icon. QRect edges are inclusive: icon bottom
        // 33 and cell bottom 75 give top 34 and height 42, ending at 75.
        return text.intersected(QRect(cell.left(), icon.bottom() + 1, cell.width(), cell.bottom() - icon.bottom()));
    }
    // The label ends at the cell's last pixel at the latest, however long the text; in the report
    // that cell is column 0 alone.
    return QRect(icon.right() + 3, cell.top(), std::min(textWidth, cell.right() - icon.right() - 2), cell.height());
}

int ListWidget::HitTest(QPoint client, UINT* pFlags)
{
    Flush();
    QAbstractItemView* pView = CurrentView();
    // The caller's point is relative to the control, while indexAt and the rectangles below work
    // in the viewport.
    const QPoint pos = pView->viewport()->mapFrom(this, client);
    const QModelIndex index = pView->indexAt(pos);
    int row = index.isValid() ? index.row() : -1;
    UINT flags = LVHT_NOWHERE;
    if (row >= 0) {
        // A point in a row's cell but beside both icon and label counts as empty area and gives
        // -1. In the report, any column after the first counts as the label.
        if (IconRect(row).contains(pos))
            flags = LVHT_ONITEMICON;
        else if (LabelRect(row).contains(pos) || index.column() > 0)
            flags = LVHT_ONITEMLABEL;
        else
            row = -1;
    }
    if (pFlags)
        *pFlags = row >= 0 ? flags : LVHT_NOWHERE;
    return row;
}

bool ListWidget::SetFileSource(PFNLVGETFILE pfn, LPARAM lParamSource)
{
    m_pThumbs->SetSource(pfn, lParamSource);
    // Having a file source can enlarge the large icon cells, so the grid is worked out before the
    // repaint.
    UpdateGrid();
    RowsRepaint();
    return true;
}

bool ListWidget::EnsureVisible(int nRow)
{
    if (!RowValid(nRow))
        return false;
    Flush();
    CurrentView()->scrollTo(m_pModel->index(nRow, 0));
    return true;
}

int ListWidget::TopRow()
{
    Flush();
    // Probes just inside the top left corner; with no item there, as in an empty list, the answer
    // is 0.
    const QModelIndex index = CurrentView()->indexAt(QPoint(2, 2));
    return index.isValid() ? index.row() : 0;
}

bool ListWidget::ItemRect(int nRow, RECT& rect, UINT nCode)
{
    if (!RowValid(nRow))
        return false;
    Flush();
    QAbstractItemView* pView = CurrentView();
    QRect r;
    switch (nCode) {
    case LVIR_ICON:
        r = IconRect(nRow);
        break;
    case LVIR_LABEL:
        r = LabelRect(nRow);
        break;
    case LVIR_BOUNDS:
    default:
        r = pView->visualRect(m_pModel->index(nRow, 0));
        // visualRect covers one column, so the first and last are joined to span the whole row.
        if (pView == m_pReport)
            r = r.united(pView->visualRect(m_pModel->index(nRow, m_pModel->columnCount() - 1)));
        break;
    }
    if (!r.isValid())
        return false;
    r.moveTopLeft(pView->viewport()->mapTo(this, r.topLeft()));
    // RECT's right and bottom lie one past the last pixel, unlike QRect's: left 10 and width 20
    // give right 30, where QRect::right() is 29.
    rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

bool ListWidget::RepaintRow(int nRow)
{
    if (!RowValid(nRow))
        return false;
    if (m_pModel->m_bBatch)
        return true;  // redraw is off: the batch's end repaints everything
    QAbstractItemView* pView = CurrentView();
    QRect r = pView->visualRect(m_pModel->index(nRow, 0));
    // Widened to the whole viewport, because the cell of column 0 leaves out the other columns.
    if (pView == m_pReport)
        r = QRect(0, r.top(), pView->viewport()->width(), r.height());
    pView->viewport()->update(r);
    return true;
}

// ---- Events ----------------------------------------------------------------------------

LRESULT ListWidget::Send(NMHDR& hdr, UINT nCode)
{
    if (m_bDying || !m_pWnd)
        return 0;
    // hdr is the first member of a larger structure such as NMLISTVIEW, so the receiver can reach
    // the rest from its address.
    hdr.code = nCode;
    return WindowBridge::Notify(m_pWnd, &hdr);
}

bool ListWidget::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The control's window text is not shown: a screen reader names the control, and each
    // of its two views, by it.
    if (pWatched == this && pEvent->type() == QEvent::WindowTitleChange) {
        for (QWidget* pWidget :
             {static_cast<QWidget*>(this), static_cast<QWidget*>(m_pReport), static_cast<QWidget*>(m_pIcons)})
            pWidget->setAccessibleName(windowTitle());
    }
    if (pWatched == m_pReport->header()->viewport()) {
        // The mouse on the header, between press and release, is the person resizing.
        if (pEvent->type() == QEvent::MouseButtonPress || pEvent->type() == QEvent::MouseButtonDblClick)
            m_bHeaderDragged = true;
        else if (pEvent->type() == QEvent::MouseButtonRelease)
            m_bHeaderDragged = false;
        // The header still handles the event itself; leaving here just skips the Flush below.
        return QStackedWidget::eventFilter(pWatched, pEvent);
    }
    switch (pEvent->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::Show:
    case QEvent::FocusIn:
    case QEvent::Wheel:
        // A filter sees the event before its target does, so pending rows and selection are in
        // place when the view paints or scrolls, even if the queued Flush has not run yet.
        Flush();
        break;
    default:
        break;
    }
    return QStackedWidget::eventFilter(pWatched, pEvent);
}
