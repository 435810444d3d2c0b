#include "platform/afx/list_widget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <new>
#include <numeric>

#include "platform/afx/device_units.h"
#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/label_edit.h"
#include "platform/afx/treectrl.h"
#include "platform/afx/window_bridge.h"
#include "platform/win32/text.h"

namespace {

constexpr UINT kRowStateBits = LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED;
// Code units kept free behind a new row's label for the texts of its sub-items.
constexpr std::size_t kSubItemRoom = 48;
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

QString FromWide(LPCWSTR psz)
{
    return psz ? QString::fromUtf16(psz) : QString();
}

int CopyCut(const QString& text, LPWSTR pszText, int cch)
{
    if (!pszText || cch <= 0)
        return 0;
    const int n = std::min(static_cast<int>(text.size()), cch - 1);
    std::copy_n(reinterpret_cast<const WCHAR*>(text.utf16()), n, pszText);
    pszText[n] = 0;
    return n;
}

// A view of the list whose mouse goes to the list widget first.
template <class Base>
class ListPart : public Base {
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

// Selection and drop highlight are drawn from the rows' own state.
class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(ListModel* pModel, QObject* parent) : QStyledItemDelegate(parent), m_pModel(pModel) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int row = index.row();
        if (row < 0 || row >= static_cast<int>(m_pModel->m_rows.size()))
            return;
        const UINT state = m_pModel->m_rows[static_cast<std::size_t>(row)].state;
        if (state & (LVIS_SELECTED | LVIS_DROPHILITED))
            option->state |= QStyle::State_Selected;
        else
            option->state &= ~QStyle::State_Selected;
        if (state & LVIS_CUT)
            option->state &= ~QStyle::State_Enabled;
    }

private:
    ListModel* m_pModel;
};

}  // namespace

// ---- Rows ------------------------------------------------------------------------------

QString ListRow::Text(int nSubItem) const
{
    std::size_t pos = 0;
    for (int i = 0; i < nSubItem; ++i) {
        pos = texts.find(u'\0', pos);
        if (pos == std::u16string::npos)
            return QString();
        ++pos;
    }
    if (pos >= texts.size())
        return QString();
    const std::size_t end = texts.find(u'\0', pos);
    return QString(reinterpret_cast<const QChar*>(texts.data() + pos), static_cast<qsizetype>(end - pos));
}

void ListRow::SetText(int nSubItem, const char16_t* psz, std::size_t len)
{
    // Cut a NUL inside the text: it would shift the columns after it.
    for (std::size_t i = 0; i < len; ++i) {
        if (psz[i] == 0) {
            len = i;
            break;
        }
    }
    std::size_t pos = 0;
    for (int i = 0; i < nSubItem; ++i) {
        std::size_t end = texts.find(u'\0', pos);
        if (end == std::u16string::npos) {
            texts.push_back(u'\0');
            end = texts.size() - 1;
        }
        pos = end + 1;
    }
    if (pos >= texts.size()) {
        texts.append(psz, len);
        texts.push_back(u'\0');
        return;
    }
    const std::size_t end = texts.find(u'\0', pos);
    texts.replace(pos, end - pos, psz, len);
}

// ---- The model -------------------------------------------------------------------------

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(m_columns.size()));
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= static_cast<int>(m_rows.size()))
        return QVariant();
    const ListRow& r = m_rows[static_cast<std::size_t>(row)];
    const int col = index.column();
    const int sub = col < static_cast<int>(m_columns.size()) ? m_columns[static_cast<std::size_t>(col)].nSubItem : col;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return r.Text(sub);
    case Qt::DecorationRole: {
        if (col != 0)
            return QVariant();
        const ImageListData* pList = m_bLargeIcons ? m_pLarge : m_pSmall;
        if (const QPixmap* pImage = pList ? pList->Image(r.iImage) : nullptr)
            return *pImage;
        return QVariant();
    }
    case Qt::TextAlignmentRole:
        if (col < static_cast<int>(m_columns.size()) && (m_columns[static_cast<std::size_t>(col)].fmt & 0x3) == LVCFMT_RIGHT)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (col < static_cast<int>(m_columns.size()) && (m_columns[static_cast<std::size_t>(col)].fmt & 0x3) == LVCFMT_CENTER)
            return QVariant(Qt::AlignHCenter | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_columns.size()))
        return QVariant();
    const ListColumn& c = m_columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return c.heading;
    if (role == Qt::TextAlignmentRole) {
        if ((c.fmt & 0x3) == LVCFMT_RIGHT)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren) : Qt::NoItemFlags;
}

void ListModel::RowChanged(int nRow)
{
    if (!m_bBatch)
        emit dataChanged(index(nRow, 0), index(nRow, columnCount() - 1));
}

// ---- The widget ------------------------------------------------------------------------

ListWidget::ListWidget(CWnd* pWnd, QWidget* parent)
    : QStackedWidget(parent),
      m_pWnd(pWnd),
      m_pModel(new ListModel(this)),
      m_pReport(new ListPart<QTreeView>(this)),
      m_pIcons(new ListPart<QListView>(this)),
      m_pSelection(nullptr),
      m_pEditor(new LabelEditor(this))
{
    m_pReport->setModel(m_pModel);
    m_pSelection = m_pReport->selectionModel();
    m_pIcons->setModel(m_pModel);
    QItemSelectionModel* pOwn = m_pIcons->selectionModel();
    m_pIcons->setSelectionModel(m_pSelection);
    delete pOwn;

    auto* pDelegate = new ListDelegate(m_pModel, this);
    for (QAbstractItemView* pView : {static_cast<QAbstractItemView*>(m_pReport), static_cast<QAbstractItemView*>(m_pIcons)}) {
        pView->setItemDelegate(pDelegate);
        pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        pView->setDragEnabled(false);
        pView->setSelectionBehavior(QAbstractItemView::SelectRows);
        pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        pView->setMouseTracking(true);
        pView->viewport()->installEventFilter(this);
        pView->installEventFilter(this);
    }
    m_pReport->setRootIsDecorated(false);
    m_pReport->setItemsExpandable(false);
    m_pReport->setUniformRowHeights(true);
    m_pReport->setAllColumnsShowFocus(true);
    m_pReport->setSortingEnabled(false);
    m_pReport->setIconSize(QSize(16, 16));
    QHeaderView* pHeader = m_pReport->header();
    pHeader->setStretchLastSection(false);
    pHeader->setSectionsMovable(false);
    pHeader->setSectionsClickable(true);
    pHeader->setSortIndicatorShown(false);
    pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pIcons->setUniformItemSizes(true);
    m_pIcons->setLayoutMode(QListView::Batched);
    m_pIcons->setBatchSize(2000);
    m_pIcons->setMovement(QListView::Static);

    addWidget(m_pReport);
    addWidget(m_pIcons);
    installEventFilter(this);
    pHeader->viewport()->installEventFilter(this);

    connect(pHeader, &QHeaderView::sectionClicked, this, [this](int nSection) {
        NMLISTVIEW nm{};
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
        c.width = AfxPixelsToDevice(nNewSize);
        c.shown = nNewSize;
    });
    connect(m_pSelection, &QItemSelectionModel::selectionChanged, this, &ListWidget::OnSelectionChanged);
    connect(m_pSelection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnCurrentChanged(current); });
    m_clickEdit.setSingleShot(true);
    connect(&m_clickEdit, &QTimer::timeout, this, [this] {
        const int row = m_nClickEditRow;
        m_nClickEditRow = -1;
        if (RowValid(row) && row == m_nFocus)
            EditLabel(row);
    });
    ApplyStyle(0);
}

ListWidget::~ListWidget()
{
    m_bDying = true;
    m_clickEdit.stop();
    delete m_pEditor;
    m_pEditor = nullptr;
    m_pSelection->disconnect(this);
}

ListWidget* ListWidget::Of(const CWnd* pWnd)
{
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
    if (m_pEditor->IsActive() && (dwOld & LVS_TYPEMASK) != type)
        m_pEditor->End(true);
    const auto mode = (dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection;
    m_pReport->setSelectionMode(mode);
    m_pIcons->setSelectionMode(mode);

    m_pModel->m_bLargeIcons = type == LVS_ICON;
    const QSize small = m_pModel->m_pSmall ? QSize(m_pModel->m_pSmall->cx, m_pModel->m_pSmall->cy) : QSize(16, 16);
    const QSize large = m_pModel->m_pLarge ? QSize(m_pModel->m_pLarge->cx, m_pModel->m_pLarge->cy) : QSize(32, 32);
    m_pReport->setIconSize(small);
    switch (type) {
    case LVS_ICON:
        m_pIcons->setViewMode(QListView::IconMode);
        m_pIcons->setFlow(QListView::LeftToRight);
        m_pIcons->setWrapping(true);
        m_pIcons->setWordWrap(true);
        m_pIcons->setIconSize(large);
        m_pIcons->setGridSize(QSize(large.width() + 48, large.height() + 2 * fontMetrics().height() + 8));
        break;
    case LVS_SMALLICON:
        m_pIcons->setViewMode(QListView::ListMode);
        m_pIcons->setFlow(QListView::LeftToRight);
        m_pIcons->setWrapping(true);
        m_pIcons->setWordWrap(false);
        m_pIcons->setIconSize(small);
        m_pIcons->setGridSize(QSize(150, std::max(small.height(), fontMetrics().height()) + 4));
        break;
    case LVS_LIST:
        m_pIcons->setViewMode(QListView::ListMode);
        m_pIcons->setFlow(QListView::TopToBottom);
        m_pIcons->setWrapping(true);
        m_pIcons->setWordWrap(false);
        m_pIcons->setIconSize(small);
        m_pIcons->setGridSize(QSize());
        break;
    default:
        break;
    }
    // setViewMode resets these; they follow the style word.
    m_pIcons->setMovement(QListView::Static);
    m_pIcons->setResizeMode((dwStyle & LVS_AUTOARRANGE) ? QListView::Adjust : QListView::Fixed);
    m_pIcons->setUniformItemSizes(true);
    if (type != LVS_REPORT && (dwStyle & LVS_AUTOARRANGE) && !(dwOld & LVS_AUTOARRANGE))
        m_pIcons->doItemsLayout();

    QAbstractItemView* pView = CurrentView();
    const bool bHadFocus = currentWidget() && currentWidget()->hasFocus();
    setCurrentWidget(pView);
    setFocusProxy(pView);
    if (bHadFocus)
        pView->setFocus(Qt::OtherFocusReason);
}

// ---- Batches and the selection ---------------------------------------------------------

void ListWidget::BeginChange()
{
    // With redraw off, a refill of many rows is one reset instead of a signal per row.
    if (!m_pModel->m_bBatch && !updatesEnabled()) {
        m_pModel->beginResetModel();
        m_pModel->m_bBatch = true;
    }
}

void ListWidget::EndBatch()
{
    if (!m_pModel->m_bBatch)
        return;
    m_pModel->m_bBatch = false;
    m_bSyncing = true;
    m_pModel->endResetModel();
    m_bSyncing = false;
    RestoreColumnWidths();
    SyncSelectionToViews();
}

void ListWidget::RedrawChanged(bool bRedraw)
{
    if (bRedraw)
        EndBatch();
}

void ListWidget::Flush(bool bForce)
{
    if (bForce)
        m_bSyncPending = true;
    if (m_pModel->m_bBatch && updatesEnabled())
        EndBatch();
    if (m_bSyncPending && !m_pModel->m_bBatch)
        SyncSelectionToViews();
}

void ListWidget::ScheduleSync()
{
    RowsRepaint();
    if (m_bSyncPending)
        return;
    m_bSyncPending = true;
    QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
}

void ListWidget::SyncSelectionToViews()
{
    if (m_pModel->m_bBatch)
        return;
    m_bSyncPending = false;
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
        int j = i;
        while (j + 1 < count && (m_pModel->m_rows[static_cast<std::size_t>(j + 1)].state & LVIS_SELECTED))
            ++j;
        selection.append(QItemSelectionRange(m_pModel->index(i, 0), m_pModel->index(j, lastColumn)));
        i = j + 1;
    }
    m_pSelection->select(selection, QItemSelectionModel::ClearAndSelect);
    const QModelIndex current = RowValid(m_nFocus) ? m_pModel->index(m_nFocus, 0) : QModelIndex();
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
                UINT& state = m_pModel->m_rows[static_cast<std::size_t>(row)].state;
                state = bSelect ? (state | LVIS_SELECTED) : (state & ~LVIS_SELECTED);
            }
        }
    };
    apply(deselected, false);
    apply(selected, true);
}

void ListWidget::OnCurrentChanged(const QModelIndex& current)
{
    if (m_bSyncing || m_bDying || m_bIgnoreCurrent || m_pModel->m_bBatch)
        return;
    m_nFocus = current.isValid() ? current.row() : -1;
}

void ListWidget::RestoreColumnWidths()
{
    QHeaderView* pHeader = m_pReport->header();
    for (std::size_t i = 0; i < m_pModel->m_columns.size(); ++i) {
        // A dragged width keeps the pixels it was dragged to.
        ListColumn& c = m_pModel->m_columns[i];
        if (c.shown < 0 || AfxPixelsToDevice(c.shown) != c.width)
            c.shown = AfxDeviceToPixels(c.width);
        if (pHeader->sectionSize(static_cast<int>(i)) != c.shown)
            pHeader->resizeSection(static_cast<int>(i), c.shown);
    }
}

void ListWidget::RowsRepaint()
{
    if (!m_pModel->m_bBatch)
        CurrentView()->viewport()->update();
}

void ListWidget::ShiftRows(int nAt, int nDelta)
{
    auto shift = [&](int& row) {
        if (row < 0)
            return;
        if (nDelta < 0 && row == nAt)
            row = -1;
        else if (row >= nAt + (nDelta < 0 ? 1 : 0))
            row += nDelta;
    };
    shift(m_nFocus);
    shift(m_nEditRow);
    shift(m_nPressRow);
    shift(m_nClickEditRow);
}

// ---- Columns and images ----------------------------------------------------------------

int ListWidget::InsertColumn(int nCol, const LVCOLUMNW& column)
{
    const int count = static_cast<int>(m_pModel->m_columns.size());
    nCol = std::clamp(nCol, 0, count);
    ListColumn c;
    c.heading = (column.mask & LVCF_TEXT) ? FromWide(column.pszText) : QString();
    c.fmt = (column.mask & LVCF_FMT) ? column.fmt : LVCFMT_LEFT;
    c.width = (column.mask & LVCF_WIDTH) && column.cx >= 0 ? column.cx
                                                            : AfxPixelsToDevice(m_pReport->header()->defaultSectionSize());
    c.nSubItem = (column.mask & LVCF_SUBITEM) && column.iSubItem >= 0 ? column.iSubItem : nCol;
    // The model has one column before the first is inserted, so that rows show at all.
    if (count == 0) {
        m_pModel->m_columns.push_back(c);
        emit m_pModel->headerDataChanged(Qt::Horizontal, 0, 0);
    } else if (!m_pModel->m_bBatch) {
        m_pModel->beginInsertColumns(QModelIndex(), nCol, nCol);
        m_pModel->m_columns.insert(m_pModel->m_columns.begin() + nCol, c);
        m_pModel->endInsertColumns();
    } else {
        m_pModel->m_columns.insert(m_pModel->m_columns.begin() + nCol, c);
    }
    RestoreColumnWidths();
    return nCol;
}

int ListWidget::ColumnWidth(int nCol) const
{
    if (nCol < 0 || nCol >= static_cast<int>(m_pModel->m_columns.size()))
        return 0;
    return m_pModel->m_columns[static_cast<std::size_t>(nCol)].width;
}

bool ListWidget::SetColumnWidth(int nCol, int cx)
{
    if (nCol < 0 || nCol >= static_cast<int>(m_pModel->m_columns.size()))
        return false;
    Flush();
    ListColumn& c = m_pModel->m_columns[static_cast<std::size_t>(nCol)];
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        // The contents' own width, which the header's signal records.
        m_pReport->resizeColumnToContents(nCol);
        return true;
    }
    if (cx < 0)
        return false;
    c.width = cx;
    c.shown = AfxDeviceToPixels(cx);
    m_pReport->header()->resizeSection(nCol, c.shown);
    return true;
}

CImageList* ListWidget::SetImages(CImageList* pImageList, int nType)
{
    CImageList* pPrevious;
    if (nType == LVSIL_SMALL) {
        pPrevious = m_pSmallList;
        m_pSmallList = pImageList;
        m_pModel->m_pSmall = pImageList ? pImageList->GetSafeHandle() : nullptr;
    } else if (nType == LVSIL_NORMAL) {
        pPrevious = m_pNormalList;
        m_pNormalList = pImageList;
        m_pModel->m_pLarge = pImageList ? pImageList->GetSafeHandle() : nullptr;
    } else {
        return nullptr;
    }
    ApplyStyle(m_dwStyle);
    RowsRepaint();
    return pPrevious;
}

// ---- Rows ------------------------------------------------------------------------------

int ListWidget::Insert(const LVITEMW& item)
{
    if (item.iSubItem != 0)
        return -1;
    const int row = std::clamp(item.iItem, 0, Count());
    ListRow r;
    // Room for the label and the sub-items that usually follow it at once, so that filling
    // a row's columns one by one costs one allocation, not one per column.
    const std::size_t cchLabel = (item.mask & LVIF_TEXT) && item.pszText ? static_cast<std::size_t>(lstrlenW(item.pszText)) : 0;
    r.texts.reserve(cchLabel + 1 + kSubItemRoom);
    if ((item.mask & LVIF_TEXT) && item.pszText)
        r.SetText(0, item.pszText, cchLabel);
    if (item.mask & LVIF_IMAGE)
        r.iImage = item.iImage;
    if (item.mask & LVIF_PARAM)
        r.lParam = item.lParam;
    if (item.mask & LVIF_STATE)
        r.state = item.state & item.stateMask & kRowStateBits;

    BeginChange();
    const bool bSignals = !m_pModel->m_bBatch;
    if (bSignals)
        m_pModel->beginInsertRows(QModelIndex(), row, row);
    m_pModel->m_rows.insert(m_pModel->m_rows.begin() + row, std::move(r));
    ShiftRows(row, +1);
    if (bSignals)
        m_pModel->endInsertRows();
    if ((item.mask & LVIF_STATE) && (item.stateMask & LVIS_FOCUSED) && (item.state & LVIS_FOCUSED))
        m_nFocus = row;
    if (m_pModel->m_rows[static_cast<std::size_t>(row)].state & LVIS_SELECTED || m_nFocus == row)
        ScheduleSync();
    return row;
}

bool ListWidget::Set(const LVITEMW& item)
{
    if (!RowValid(item.iItem) || item.iSubItem < 0)
        return false;
    ListRow& r = m_pModel->m_rows[static_cast<std::size_t>(item.iItem)];
    if (item.mask & LVIF_TEXT)
        r.SetText(item.iSubItem, item.pszText ? item.pszText : u"",
                  item.pszText ? static_cast<std::size_t>(lstrlenW(item.pszText)) : 0);
    if (item.iSubItem == 0) {
        if (item.mask & LVIF_IMAGE)
            r.iImage = item.iImage;
        if (item.mask & LVIF_PARAM)
            r.lParam = item.lParam;
    }
    if (item.mask & (LVIF_TEXT | LVIF_IMAGE))
        m_pModel->RowChanged(item.iItem);
    if (item.mask & LVIF_STATE)
        SetState(item.iItem, item.state, item.stateMask);
    return true;
}

bool ListWidget::Get(LVITEMW& item) const
{
    if (!RowValid(item.iItem) || item.iSubItem < 0)
        return false;
    const ListRow& r = m_pModel->m_rows[static_cast<std::size_t>(item.iItem)];
    if (item.mask & LVIF_TEXT) {
        if (!item.pszText || item.cchTextMax <= 0)
            return false;
        CopyCut(r.Text(item.iSubItem), item.pszText, item.cchTextMax);
    }
    if (item.mask & LVIF_IMAGE)
        item.iImage = r.iImage;
    if (item.mask & LVIF_PARAM)
        item.lParam = r.lParam;
    if (item.mask & LVIF_STATE)
        item.state = State(item.iItem, item.stateMask);
    return true;
}

bool ListWidget::Delete(int nRow)
{
    if (!RowValid(nRow))
        return false;
    if (m_nEditRow == nRow)
        m_pEditor->End(false);
    if (!RowValid(nRow))
        return false;
    BeginChange();
    const bool bSignals = !m_pModel->m_bBatch;
    if (bSignals) {
        m_bSyncing = true;  // Qt moves its current row; the focus is the rows' own business
        m_pModel->beginRemoveRows(QModelIndex(), nRow, nRow);
    }
    m_pModel->m_rows.erase(m_pModel->m_rows.begin() + nRow);
    ShiftRows(nRow, -1);
    if (bSignals) {
        m_pModel->endRemoveRows();
        m_bSyncing = false;
    }
    ScheduleSync();
    return true;
}

void ListWidget::DeleteAll()
{
    m_pEditor->End(false);
    m_clickEdit.stop();
    BeginChange();
    const bool bSignals = !m_pModel->m_bBatch;
    if (bSignals) {
        m_bSyncing = true;
        m_pModel->beginResetModel();
    }
    m_pModel->m_rows.clear();
    m_pModel->m_rows.shrink_to_fit();
    m_nFocus = m_nEditRow = m_nPressRow = m_nClickEditRow = -1;
    if (bSignals) {
        m_pModel->endResetModel();
        m_bSyncing = false;
        RestoreColumnWidths();
    }
    ScheduleSync();
}

UINT ListWidget::State(int nRow, UINT nMask) const
{
    if (!RowValid(nRow))
        return 0;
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
            r.state = (r.state & ~(nMask & kRowStateBits)) | (nState & nMask & kRowStateBits);
        if ((nMask & LVIS_FOCUSED) && !(nState & LVIS_FOCUSED))
            m_nFocus = -1;
        ScheduleSync();
        return true;
    }
    if (!RowValid(nRow))
        return false;
    UINT& state = m_pModel->m_rows[static_cast<std::size_t>(nRow)].state;
    const UINT bits = nMask & kRowStateBits;
    state = (state & ~bits) | (nState & bits);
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

bool ListWidget::Sort(PFNLVCOMPARE pfnCompare, LPARAM lParamSort)
{
    if (!pfnCompare)
        return false;
    m_pEditor->End(false);
    m_clickEdit.stop();
    auto& rows = m_pModel->m_rows;
    // The caller's comparison over the item data alone, on small records; the rows move
    // once, to their places, with their state.
    std::vector<std::pair<LPARAM, int>> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(rows[i].lParam, static_cast<int>(i));
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        return pfnCompare(a.first, b.first, lParamSort) < 0;
    });
    const bool bSignals = !m_pModel->m_bBatch;
    if (bSignals) {
        m_bSyncing = true;
        m_pModel->beginResetModel();
    }
    int newFocus = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].second == m_nFocus)
            newFocus = static_cast<int>(i);
    }
    // In place, cycle by cycle, so that a large list needs no second vector of rows: row i
    // takes the row that was at order[i].second, and a done place points at itself.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (static_cast<std::size_t>(order[i].second) == i)
            continue;
        ListRow held = std::move(rows[i]);
        std::size_t j = i;
        while (true) {
            const std::size_t from = static_cast<std::size_t>(order[j].second);
            order[j].second = static_cast<int>(j);
            if (from == i) {
                rows[j] = std::move(held);
                break;
            }
            rows[j] = std::move(rows[from]);
            j = from;
        }
    }
    m_nFocus = newFocus;
    m_nPressRow = m_nClickEditRow = -1;
    if (bSignals) {
        m_pModel->endResetModel();
        m_bSyncing = false;
        RestoreColumnWidths();
        SyncSelectionToViews();
    }
    return true;
}

// ---- Label editing ---------------------------------------------------------------------

bool ListWidget::IsEditing() const
{
    return m_pEditor && m_pEditor->IsActive();
}

QRect ListWidget::IconRect(int nRow) const
{
    QAbstractItemView* pView = CurrentView();
    const QRect cell = pView->visualRect(m_pModel->index(nRow, 0));
    const QSize icon = pView->iconSize();
    if ((m_dwStyle & LVS_TYPEMASK) == LVS_ICON)
        return QRect(cell.left() + (cell.width() - icon.width()) / 2, cell.top() + 2, icon.width(), icon.height());
    return QRect(cell.left() + 2, cell.top() + (cell.height() - icon.height()) / 2, icon.width() + 2, icon.height());
}

QRect ListWidget::LabelRect(int nRow) const
{
    QAbstractItemView* pView = CurrentView();
    const QRect cell = pView->visualRect(m_pModel->index(nRow, 0));
    if (!cell.isValid())
        return QRect();
    const QRect icon = IconRect(nRow);
    const int textWidth = pView->fontMetrics().horizontalAdvance(m_pModel->m_rows[static_cast<std::size_t>(nRow)].Text(0)) + 8;
    if ((m_dwStyle & LVS_TYPEMASK) == LVS_ICON)
        return QRect(cell.left(), icon.bottom() + 1, cell.width(), cell.bottom() - icon.bottom());
    return QRect(icon.right() + 3, cell.top(), std::min(textWidth, cell.right() - icon.right() - 2), cell.height());
}

bool ListWidget::EditLabel(int nRow)
{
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
    begin.item.cchTextMax = static_cast<int>(label.size()) + 1;
    begin.item.lParam = r.lParam;
    begin.item.state = State(nRow, ~0u);
    if (Send(begin.hdr, LVN_BEGINLABELEDITW) != 0 || !RowValid(nRow))
        return false;
    Flush();
    QAbstractItemView* pView = CurrentView();
    pView->scrollTo(m_pModel->index(nRow, 0));
    m_nEditRow = nRow;
    m_pEditor->Start(pView->viewport(), LabelRect(nRow), m_pModel->m_rows[static_cast<std::size_t>(nRow)].Text(0),
                     [this](const QString* pText) {
                         const int row = m_nEditRow;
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
                         if (pText && result != 0 && RowValid(row)) {
                             m_pModel->m_rows[static_cast<std::size_t>(row)].SetText(
                                 0, reinterpret_cast<const char16_t*>(pText->utf16()), static_cast<std::size_t>(pText->size()));
                             m_pModel->RowChanged(row);
                         }
                     });
    return true;
}

// ---- Geometry --------------------------------------------------------------------------

int ListWidget::HitTest(QPoint client, UINT* pFlags)
{
    Flush();
    QAbstractItemView* pView = CurrentView();
    const QPoint pos = pView->viewport()->mapFrom(this, client);
    const QModelIndex index = pView->indexAt(pos);
    int row = index.isValid() ? index.row() : -1;
    UINT flags = LVHT_NOWHERE;
    if (row >= 0) {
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
        if (pView == m_pReport)
            r = r.united(pView->visualRect(m_pModel->index(nRow, m_pModel->columnCount() - 1)));
        break;
    }
    if (!r.isValid())
        return false;
    r.moveTopLeft(pView->viewport()->mapTo(this, r.topLeft()));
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
    if (pView == m_pReport)
        r = QRect(0, r.top(), pView->viewport()->width(), r.height());
    pView->viewport()->update(r);
    return true;
}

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

// ---- Events ----------------------------------------------------------------------------

LRESULT ListWidget::Send(NMHDR& hdr, UINT nCode)
{
    if (m_bDying || !m_pWnd)
        return 0;
    hdr.code = nCode;
    return WindowBridge::Notify(m_pWnd, &hdr);
}

bool ListWidget::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The control's window text is not shown: a screen reader names the control, and each
    // of its two views, by it.
    if (pWatched == this && pEvent->type() == QEvent::WindowTitleChange) {
        for (QWidget* pWidget : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_pReport),
                                 static_cast<QWidget*>(m_pIcons)})
            pWidget->setAccessibleName(windowTitle());
    }
    if (pWatched == m_pReport->header()->viewport()) {
        // The mouse on the header, between press and release, is the person resizing.
        if (pEvent->type() == QEvent::MouseButtonPress || pEvent->type() == QEvent::MouseButtonDblClick)
            m_bHeaderDragged = true;
        else if (pEvent->type() == QEvent::MouseButtonRelease)
            m_bHeaderDragged = false;
        return QStackedWidget::eventFilter(pWatched, pEvent);
    }
    switch (pEvent->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::Show:
    case QEvent::FocusIn:
    case QEvent::Wheel:
        Flush();
        break;
    default:
        break;
    }
    return QStackedWidget::eventFilter(pWatched, pEvent);
}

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
