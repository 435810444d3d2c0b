/*
 * Stores the rows and columns of the list control and keeps the Qt views in step with them. Each
 * row packs its texts into one allocated block; ListModel serves the rows to the views, and
 * ListWidget's methods edit them. An edit either announces itself through the model's begin/end
 * signals or, while redraw is off, joins a batch that EndBatch closes with one reset. Sort and
 * Merge reorder the same row vector, using cached keys whose valid length is m_nKeyed. Row numbers
 * held outside the rows, such as the focus, must be moved along with every insertion, removal or
 * reordering.
 */
#include "platform/afx/list_widget.h"

#include <QHeaderView>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>

#include "platform/afx/device_units.h"
#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/label_edit.h"
#include "platform/afx/list_thumbnails.h"
#include "platform/win32/text.h"

namespace {

// SetColumnWidth treats both values alike: either one sizes the column to its contents.
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

QString FromWide(LPCWSTR psz)
{
    return psz ? QString::fromUtf16(psz) : QString();
}

// A list of 50000 rows is the smallest that is freed in parts; at 20000 rows a turn it takes three
// turns of the loop.
constexpr std::size_t kFreeRowsInPartsFrom = 50000;
constexpr std::size_t kRowsFreedAtOnce = 20000;

// Copies at most cch - 1 units and always ends them with a NUL, so cch counts the whole buffer.
// With cch 4, "hello" becomes "hel" and 3 is returned. A null or empty buffer is left alone and
// gives 0.
int CopyCut(const QString& text, LPWSTR pszText, int cch)
{
    if (!pszText || cch <= 0)
        return 0;
    const int n = std::min(static_cast<int>(text.size()), cch - 1);
    std::copy_n(reinterpret_cast<const WCHAR*>(text.utf16()), n, pszText);
    pszText[n] = 0;
    return n;
}

}  // namespace

// ---- Row records -----------------------------------------------------------------------

RowTexts::~RowTexts()
{
    // The block comes from malloc in NewHead, so it must go back through free; a row without texts
    // holds null, which free accepts.
    std::free(m_p);
}

// Counts characters, not bytes, with the NUL after each text included. No block at all counts as
// zero units, which lets Find and SetText run on an empty row without a check of their own.
std::size_t RowTexts::Units() const
{
    return m_p ? m_p->nUnits : 0;
}

bool RowTexts::Wide() const
{
    return m_p && m_p->bWide;
}

// The units lie directly behind the head, two bytes each in a wide block and one byte each
// otherwise. There is no range check: callers keep i below Units(), which also rules out a null
// block. Reading through unsigned char keeps values from 0x80 up from turning negative.
char16_t RowTexts::At(std::size_t i) const
{
    if (Wide())
        return reinterpret_cast<const char16_t*>(m_p + 1)[i];
    return reinterpret_cast<const unsigned char*>(m_p + 1)[i];
}

// Walks the texts from the front, as the block has no table of offsets: each NUL passed is one
// sub-item skipped. In "a", NUL, "bc", NUL, sub-item 1 gives at 2 and len 2. False means the block
// ends before that sub-item, which is different from a stored empty text (true, with len 0). The
// outputs are written only on success.
bool RowTexts::Find(int nSubItem, std::size_t& at, std::size_t& len) const
{
    const std::size_t nUnits = Units();
    std::size_t pos = 0;
    for (int i = 0; i < nSubItem; ++i) {
        while (pos < nUnits && At(pos) != 0)
            ++pos;
        if (pos >= nUnits)
            return false;
        ++pos;
    }
    if (pos >= nUnits)
        return false;
    std::size_t end = pos;
    while (end < nUnits && At(end) != 0)
        ++end;
    at = pos;
    len = end - pos;
    return true;
}

// A narrow block holds only units below 0x100, which are exactly the Latin-1 characters, so
// fromLatin1 restores the text without loss. The result is a copy and outlives a later change of
// the block.
QString RowTexts::Text(int nSubItem) const
{
    std::size_t at = 0, len = 0;
    if (!Find(nSubItem, at, len))
        return QString();
    if (Wide())
        return QString(reinterpret_cast<const QChar*>(reinterpret_cast<const char16_t*>(m_p + 1) + at),
                       static_cast<qsizetype>(len));
    return QString::fromLatin1(reinterpret_cast<const char*>(m_p + 1) + at, static_cast<qsizetype>(len));
}

// Allocates room for the head and nUnits units but writes only the head; the caller fills in the
// units. Callers check nUnits against UINT16_MAX first, since the count is stored in 16 bits.
// Returns null when memory runs out.
RowTexts::Head* RowTexts::NewHead(std::size_t nUnits, bool bWide)
{
    auto* pHead = static_cast<Head*>(std::malloc(sizeof(Head) + nUnits * (bWide ? sizeof(char16_t) : 1)));
    if (pHead) {
        pHead->nUnits = static_cast<std::uint16_t>(nUnits);
        pHead->bWide = bWide ? 1 : 0;
        pHead->unused = 0;
    }
    return pHead;
}

// Builds a whole new block around the changed text and swaps it in at the end, so a false return
// leaves the old texts untouched. One unit of 0x100 or more makes the whole block wide, and it
// stays wide through later calls here even if that text is replaced.
bool RowTexts::SetText(int nSubItem, const char16_t* psz, std::size_t len)
{
    // Cut a NUL inside the text: it would shift the columns after it.
    bool bWide = Wide();
    for (std::size_t i = 0; i < len; ++i) {
        if (psz[i] == 0) {
            len = i;
            break;
        }
        bWide = bWide || psz[i] >= 0x100;
    }
    // The texts before the sub-item's, the sub-item's own, those after it; a sub-item past
    // the last text comes after empty ones.
    const std::size_t nUnits = Units();
    std::size_t at = 0, oldLen = 0, nPad = 0;
    if (!Find(nSubItem, at, oldLen)) {
        std::size_t nTexts = 0;
        for (std::size_t i = 0; i < nUnits; ++i)
            nTexts += At(i) == 0 ? 1 : 0;
        at = nUnits;
        // The missing texts between the last stored one and this sub-item. With two texts stored
        // and sub-item 3 being set, nPad is 1: one empty text stands for sub-item 2.
        nPad = static_cast<std::size_t>(nSubItem) - nTexts;
        oldLen = 0;
    }
    // Replacing "b" by "xyz" in "a", NUL, "b", NUL gives at 2, oldLen 1 and nAfter 1, so nNew is 2
    // + 0 + 3 + 1 = 6. The old NUL is reused then; only a text added at the end needs a new one.
    const std::size_t nAfter = nUnits - at - oldLen;  // with the old text's NUL, when it had one
    const std::size_t nNew = at + nPad + len + (nAfter == 0 ? 1 : nAfter);
    if (nNew > UINT16_MAX)
        return false;
    Head* pNew = NewHead(nNew, bWide);
    if (!pNew)
        return false;
    auto* pWide = reinterpret_cast<char16_t*>(pNew + 1);
    auto* pBytes = reinterpret_cast<unsigned char*>(pNew + 1);
    std::size_t w = 0;
    auto put = [&](char16_t c) {
        if (bWide)
            pWide[w++] = c;
        else
            pBytes[w++] = static_cast<unsigned char>(c);
    };
    for (std::size_t i = 0; i < at; ++i)
        put(At(i));
    for (std::size_t i = 0; i < nPad; ++i)
        put(0);
    for (std::size_t i = 0; i < len; ++i)
        put(psz[i]);
    if (nAfter == 0)
        put(0);
    // Starts at the old text's NUL, so that this copy also ends the new text and carries over the
    // sub-items behind it.
    for (std::size_t i = at + oldLen; i < nUnits; ++i)
        put(At(i));
    // Freed only now, because At reads the old block all through the copying above.
    std::free(m_p);
    m_p = pNew;
    return true;
}

// Writes all texts of a row with one allocation, where repeated SetText calls would rebuild the
// block for each. A null entry counts as an empty text. More than 32 texts, a total above
// UINT16_MAX units or a failed allocation returns false and keeps the old block.
bool RowTexts::SetTexts(const char16_t* const* ppsz, int nTexts)
{
    std::size_t lens[32];
    if (nTexts <= 0 || nTexts > static_cast<int>(std::size(lens)))
        return false;
    // The texts after the last one that is not empty are left out, as SetText never
    // writes them.
    int nKept = 0;
    std::size_t nNew = 0;
    bool bWide = false;
    for (int i = 0; i < nTexts; ++i) {
        std::size_t len = 0;
        for (const char16_t* p = ppsz[i]; p && p[len]; ++len)
            bWide = bWide || p[len] >= 0x100;
        lens[i] = len;
        // Text 0 is kept even when empty, so the block has at least one text. For "a", "", "b", ""
        // nKept is 3: the empty text in the middle stays to hold its place, the last one is
        // dropped, and nNew is 2 + 1 + 2 = 5.
        if (len != 0 || i == 0)
            nKept = i + 1;
    }
    for (int i = 0; i < nKept; ++i)
        nNew += lens[i] + 1;
    if (nNew > UINT16_MAX)
        return false;
    Head* pNew = NewHead(nNew, bWide);
    if (!pNew)
        return false;
    auto* pWide = reinterpret_cast<char16_t*>(pNew + 1);
    auto* pBytes = reinterpret_cast<unsigned char*>(pNew + 1);
    std::size_t w = 0;
    for (int i = 0; i < nKept; ++i) {
        if (bWide) {
            std::copy_n(ppsz[i] ? ppsz[i] : u"", lens[i], pWide + w);
            w += lens[i];
            pWide[w++] = 0;
        } else {
            // A null entry has length 0, so this loop never reads through it.
            for (std::size_t k = 0; k < lens[i]; ++k)
                pBytes[w++] = static_cast<unsigned char>(ppsz[i][k]);
            pBytes[w++] = 0;
        }
    }
    std::free(m_p);
    m_p = pNew;
    return true;
}

// ---- The model -------------------------------------------------------------------------

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

// One column is reported even when none was inserted; InsertColumn relies on this when it adds the
// first.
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
    // A column shows the sub-item it was inserted with, which need not equal its position: a
    // column put in front of others moves them but not the texts they show. Without a column
    // record the position itself serves as sub-item.
    const int sub = col < static_cast<int>(m_columns.size()) ? m_columns[static_cast<std::size_t>(col)].nSubItem : col;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return r.Text(sub);
    case Qt::DecorationRole: {
        if (col != 0)
            return QVariant();
        // Asked only of the rows being painted: the picture of a row in view, once it came.
        if (m_bLargeIcons && m_pThumbs && m_pThumbs->Enabled()) {
            if (const QPixmap* pPicture = m_pThumbs->Picture(row, r.lParam))
                return *pPicture;
        }
        // Falls back to the row's icon as long as there is no picture for it. The image list is
        // held by plain pointer and read at every paint, so it must stay alive while it is set
        // here.
        const ImageListData* pList = m_bLargeIcons ? m_pLarge : m_pSmall;
        if (const QPixmap* pImage = pList ? pList->Image(r.iImage) : nullptr)
            return *pImage;
        return QVariant();
    }
    case Qt::TextAlignmentRole:
        if (col < static_cast<int>(m_columns.size()) &&
            (m_columns[static_cast<std::size_t>(col)].fmt & 0x3) == LVCFMT_RIGHT)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (col < static_cast<int>(m_columns.size()) &&
            (m_columns[static_cast<std::size_t>(col)].fmt & 0x3) == LVCFMT_CENTER)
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

// Items are not marked editable, so Qt's delegates open no editor of their own; renaming runs
// through the LabelEditor.
Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren) : Qt::NoItemFlags;
}

// Silent during a batch, since the reset that ends it makes the views read every row again.
void ListModel::RowChanged(int nRow)
{
    if (!m_bBatch)
        emit dataChanged(index(nRow, 0), index(nRow, columnCount() - 1));
}

void ListWidget::FreeSomeRows()
{
    // From the back, so that the vector only shrinks.
    for (std::size_t n = 0; n < kRowsFreedAtOnce && !m_rowsToFree.empty(); ++n)
        m_rowsToFree.pop_back();
    if (m_rowsToFree.empty()) {
        // pop_back keeps the vector's capacity, so swapping with an empty vector is what returns
        // its memory. An empty m_rowsToFree also tells DeleteAll that it may hand over the next
        // large list.
        std::vector<ListRow>().swap(m_rowsToFree);
        m_freeRows.stop();
    }
}

// ---- The delegate ----------------------------------------------------------------------

QString ListDelegate::TwoLines(const QString& text, const QFont& font, int nWidth)
{
    // Lets Qt find the first line break at nWidth, then puts a line separator there and elides all
    // the rest into the second line. Text that fits on one line is returned as it came.
    QTextLayout layout(text, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return text;
    }
    // The width must be set before the second line is created: it decides how much text the first
    // line takes, and so where the second begins.
    first.setLineWidth(nWidth);
    QTextLine second = layout.createLine();
    const int nFirst = first.textLength();
    layout.endLayout();
    if (!second.isValid() || nFirst >= text.size())
        return text;
    const QString rest = text.mid(nFirst);
    return text.left(nFirst) + QChar(QChar::LineSeparator) +
           QFontMetrics(font).elidedText(rest, Qt::ElideRight, nWidth);
}

// ---- Batches ---------------------------------------------------------------------------

void ListWidget::BeginChange()
{
    // With redraw off, a refill of many rows is one reset instead of a signal per row.
    if (!m_pModel->m_bBatch && !updatesEnabled()) {
        // The batch stays open across any number of edits until EndBatch. The flag keeps a second
        // reset from being opened inside the first, and edits made while it is set must not emit
        // signals of their own.
        m_pModel->beginResetModel();
        m_pModel->m_bBatch = true;
    }
}

// Closes the reset opened by BeginChange and does nothing when no batch is open. The flag drops
// first, so that whatever runs from the reset sees normal operation again. A model reset clears
// the views' selection, so it is put back from the row states afterwards, as are the column
// widths.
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

void ListWidget::RestoreColumnWidths()
{
    QHeaderView* pHeader = m_pReport->header();
    for (std::size_t i = 0; i < m_pModel->m_columns.size(); ++i) {
        // A dragged width keeps the pixels it was dragged to.
        ListColumn& c = m_pModel->m_columns[i];
        // width is in device units and shown in pixels. The pixels are worked out anew only when
        // they no longer convert to width; doing it each time could shift a dragged column through
        // rounding.
        if (c.shown < 0 || AfxPixelsToDevice(c.shown) != c.width)
            c.shown = AfxDeviceToPixels(c.width);
        if (pHeader->sectionSize(static_cast<int>(i)) != c.shown)
            pHeader->resizeSection(static_cast<int>(i), c.shown);
    }
    // A reset of the model or a new column leaves the header's indicator to be set again.
    ShowSortMark();
}

// Shows the arrow of the first column that has a mark, or hides the indicator when none has.
// SetHeaderFormat keeps at most one column marked.
void ListWidget::ShowSortMark()
{
    QHeaderView* pHeader = m_pReport->header();
    for (std::size_t i = 0; i < m_pModel->m_columns.size(); ++i) {
        const int mark = m_pModel->m_columns[i].sortMark;
        if (mark != 0) {
            // Qt's own sense of the arrow, as every other list of the desktop draws it.
            pHeader->setSortIndicator(static_cast<int>(i),
                                      mark == HDF_SORTUP ? Qt::AscendingOrder : Qt::DescendingOrder);
            pHeader->setSortIndicatorShown(true);
            return;
        }
    }
    pHeader->setSortIndicatorShown(false);
}

// Joins the alignment bits with the sort mark, which is kept apart from fmt. A column out of range
// gives 0.
int ListWidget::HeaderFormat(int nCol) const
{
    if (nCol < 0 || nCol >= ColumnCount())
        return 0;
    const ListColumn& c = m_pModel->m_columns[static_cast<std::size_t>(nCol)];
    return (c.fmt & HDF_JUSTIFYMASK) | c.sortMark;
}

void ListWidget::SetHeaderFormat(int nCol, int fmt)
{
    if (nCol < 0 || nCol >= ColumnCount())
        return;
    ListColumn& c = m_pModel->m_columns[static_cast<std::size_t>(nCol)];
    // Only the alignment bits are taken over; the column's other format bits stay as they were.
    c.fmt = (c.fmt & ~HDF_JUSTIFYMASK) | (fmt & HDF_JUSTIFYMASK);
    // Up wins over down, as the header draws only one arrow.
    c.sortMark = (fmt & HDF_SORTUP) ? HDF_SORTUP : (fmt & HDF_SORTDOWN) ? HDF_SORTDOWN : 0;
    // Marking one column clears the others. Clearing a mark, with neither sort bit in fmt, leaves
    // the other columns alone.
    if (c.sortMark != 0) {
        for (std::size_t i = 0; i < m_pModel->m_columns.size(); ++i) {
            if (static_cast<int>(i) != nCol)
                m_pModel->m_columns[i].sortMark = 0;
        }
    }
    if (!m_pModel->m_bBatch)
        emit m_pModel->headerDataChanged(Qt::Horizontal, nCol, nCol);
    ShowSortMark();
}

void ListWidget::RowsRepaint()
{
    if (!m_pModel->m_bBatch)
        CurrentView()->viewport()->update();
}

// Keeps the remembered row numbers on the same rows after one row was inserted (+1) or removed
// (-1) at nAt. Removing row 5 turns 5 into -1, 6 into 5 and leaves 4; inserting at 5 turns 5 into
// 6. A value of -1 means no row and is left as it is.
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
    // A position out of range is moved to the nearest end, so the caller must use the returned
    // number.
    nCol = std::clamp(nCol, 0, count);
    ListColumn c;
    c.heading = (column.mask & LVCF_TEXT) ? FromWide(column.pszText) : QString();
    c.fmt = (column.mask & LVCF_FMT) ? column.fmt : LVCFMT_LEFT;
    c.width = (column.mask & LVCF_WIDTH) && column.cx >= 0
                  ? column.cx
                  : AfxPixelsToDevice(m_pReport->header()->defaultSectionSize());
    c.nSubItem = (column.mask & LVCF_SUBITEM) && column.iSubItem >= 0 ? column.iSubItem : nCol;
    // The model has one column before the first is inserted, so that rows show at all.
    if (count == 0) {
        // The column count is 1 both before and after, so announcing an inserted column would make
        // the views count two. Only the heading has changed for them.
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

// Takes device units. Negative widths other than the two autosize values are refused.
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
    // The pixels are derived as in RestoreColumnWidths, so a later call there leaves the column at
    // this size.
    c.width = cx;
    c.shown = AfxDeviceToPixels(cx);
    m_pReport->header()->resizeSection(nCol, c.shown);
    return true;
}

// Returns the list set before, which is not deleted here, or null if there was none. An unknown
// type also returns null and changes nothing.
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

int ListWidget::Insert(const LVITEMW& item, const LPCWSTR* ppszSubItems, int nSubItems)
{
    if (item.iSubItem != 0)
        return -1;
    // Row numbers out of range go to the nearest end: a very large iItem appends. The return value
    // is the row's real place.
    const int row = std::clamp(item.iItem, 0, Count());
    ListRow r;
    if (nSubItems > 0 && ppszSubItems) {
        const char16_t* texts[32];
        // The row's own text takes the first of the 32 places, which leaves 31 for sub-items.
        // Failures return before BeginChange, while the model is still untouched.
        if (nSubItems + 1 > static_cast<int>(std::size(texts)))
            return -1;
        texts[0] = (item.mask & LVIF_TEXT) ? item.pszText : nullptr;
        std::copy_n(ppszSubItems, nSubItems, texts + 1);
        if (!r.texts.SetTexts(texts, nSubItems + 1))
            return -1;
    } else if ((item.mask & LVIF_TEXT) && item.pszText) {
        r.SetText(0, item.pszText, static_cast<std::size_t>(lstrlenW(item.pszText)));
    }
    if (item.mask & LVIF_IMAGE)
        r.iImage = static_cast<std::int16_t>(item.iImage);
    if (item.mask & LVIF_PARAM)
        r.lParam = item.lParam;
    // Only bits named in stateMask count, and of those only the ones a row stores. The focus
    // belongs to the whole list and is set through m_nFocus further down.
    if (item.mask & LVIF_STATE)
        r.state = static_cast<std::uint16_t>(item.state & item.stateMask & kRowStateBits);

    BeginChange();
    const bool bSignals = !m_pModel->m_bBatch;
    if (bSignals)
        m_pModel->beginInsertRows(QModelIndex(), row, row);
    m_pModel->m_rows.insert(m_pModel->m_rows.begin() + row, std::move(r));
    // The rows before m_nKeyed are those with a valid sort key. The new row has none, so the count
    // is cut back to its place; a row appended behind the keyed ones leaves them all valid, which
    // is what makes Merge cheap.
    m_pModel->m_nKeyed = std::min(m_pModel->m_nKeyed, static_cast<std::size_t>(row));
    ShiftRows(row, +1);
    if (bSignals)
        m_pModel->endInsertRows();
    NoteLabel(row);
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
    // Image and item data belong to the row as a whole, so they are taken only with sub-item 0.
    if (item.iSubItem == 0) {
        if (item.mask & LVIF_IMAGE)
            r.iImage = static_cast<std::int16_t>(item.iImage);
        if (item.mask & LVIF_PARAM)
            r.lParam = item.lParam;
    }
    // A new text or item data may sort elsewhere: its key, and those after it, are made again.
    if (item.mask & (LVIF_TEXT | LVIF_PARAM))
        m_pModel->m_nKeyed = std::min(m_pModel->m_nKeyed, static_cast<std::size_t>(item.iItem));
    if ((item.mask & LVIF_TEXT) && item.iSubItem == 0)
        NoteLabel(item.iItem);
    if (item.mask & (LVIF_TEXT | LVIF_IMAGE))
        m_pModel->RowChanged(item.iItem);
    if (item.mask & LVIF_STATE)
        SetState(item.iItem, item.state, item.stateMask);
    return true;
}

// Fills only the fields named in the mask. Asking for text without a usable buffer fails before
// anything is written; a text too long for the buffer is cut, and the call still succeeds.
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
    // Ending the edit runs the end handler at once, and that may change the rows, so the number
    // has to be checked again.
    if (!RowValid(nRow))
        return false;
    BeginChange();
    const bool bSignals = !m_pModel->m_bBatch;
    if (bSignals) {
        m_bSyncing = true;  // Qt moves its current row; the focus is the rows' own business
        m_pModel->beginRemoveRows(QModelIndex(), nRow, nRow);
    }
    m_pModel->m_rows.erase(m_pModel->m_rows.begin() + nRow);
    // Removing a keyed row leaves the others keyed without a gap: with 10 keyed, deleting row 3
    // leaves 9, while deleting row 12 leaves 10.
    if (static_cast<std::size_t>(nRow) < m_pModel->m_nKeyed)
        --m_pModel->m_nKeyed;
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
    // The edit ends before the rows go, so that its handler still finds them in place.
    m_pEditor->End(false);
    m_clickEdit.stop();
    BeginChange();
    const bool bSignals = !m_pModel->m_bBatch;
    if (bSignals) {
        m_bSyncing = true;
        m_pModel->beginResetModel();
    }
    // A large list's texts are freed in parts between the turns of the loop: a million of
    // them freed at once take a tenth of a second, and more in the allocator's merging of
    // them afterwards, wherever that falls.
    if (m_pModel->m_rows.size() >= kFreeRowsInPartsFrom && m_rowsToFree.empty()) {
        // The swap leaves m_rows empty. While an earlier list is still being freed this step is
        // skipped, and the rows are freed by the clear below instead.
        m_rowsToFree.swap(m_pModel->m_rows);
        m_freeRows.start(0);
    }
    m_pModel->m_rows.clear();
    m_pModel->m_rows.shrink_to_fit();
    m_pModel->m_nKeyed = 0;
    m_pModel->m_nWidestLabel = m_pModel->m_bMeasureLabels ? 0 : -1;
    m_nFocus = m_nEditRow = m_nPressRow = m_nClickEditRow = -1;
    if (bSignals) {
        m_pModel->endResetModel();
        m_bSyncing = false;
        RestoreColumnWidths();
    }
    ScheduleSync();
}

// Opens a reset for a reordering unless a batch's reset is open already. The result must be passed
// to EndReorder, so that only a reset opened here is closed there.
bool ListWidget::BeginReorder()
{
    const bool bSignals = !m_pModel->m_bBatch;
    if (bSignals) {
        m_bSyncing = true;
        m_pModel->beginResetModel();
    }
    return bSignals;
}

void ListWidget::EndReorder(bool bSignals, int nNewFocus)
{
    // The row states moved with their rows, but the focus is a number and the caller has to work
    // out its new value. A pending press or click edit is dropped, as its number may now mean
    // another row.
    m_nFocus = nNewFocus;
    m_nPressRow = m_nClickEditRow = -1;
    if (bSignals) {
        m_pModel->endResetModel();
        m_bSyncing = false;
        RestoreColumnWidths();
        SyncSelectionToViews();
    }
}

namespace {

// A row of a sort: its key, its place before the sort and its item data.
struct SortEntry {
    DWORD nKey;
    int nFrom;
    LPARAM lParam;
};

}  // namespace

// Brings the keys of the rows before nEnd up to date and tells whether keys can be used. With 1000
// rows keyed and 50 appended, pfnKey is called 50 times. Another key function or parameter makes
// every cached key worthless, so the count starts again at 0.
bool ListWidget::KeyRows(PFNLVSORTKEY pfnKey, LPARAM lParamSort, std::size_t nEnd)
{
    if (!pfnKey) {
        m_pModel->m_nKeyed = 0;
        return false;
    }
    if (m_pModel->m_pfnKey != pfnKey || m_pModel->m_lParamKey != lParamSort) {
        m_pModel->m_pfnKey = pfnKey;
        m_pModel->m_lParamKey = lParamSort;
        m_pModel->m_nKeyed = 0;
    }
    auto& rows = m_pModel->m_rows;
    for (std::size_t i = m_pModel->m_nKeyed; i < nEnd; ++i)
        rows[i].nSortKey = pfnKey(rows[i].lParam, lParamSort);
    m_pModel->m_nKeyed = std::max(m_pModel->m_nKeyed, nEnd);
    return true;
}

// Equal rows keep their order, as the sort is stable. Returns false only without a comparison
// function.
bool ListWidget::Sort(PFNLVCOMPARE pfnCompare, LPARAM lParamSort, PFNLVSORTKEY pfnKey)
{
    if (!pfnCompare)
        return false;
    m_pEditor->End(false);
    m_clickEdit.stop();
    auto& rows = m_pModel->m_rows;
    // Every key anew: the item data may have changed since they were made.
    m_pModel->m_nKeyed = 0;
    const bool bKeys = KeyRows(pfnKey, lParamSort, rows.size());
    // The caller's comparison over the item data alone, on small records; the rows move
    // once, to their places, with their state.
    std::vector<SortEntry> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        order.push_back({bKeys ? rows[i].nSortKey : 0, static_cast<int>(i), rows[i].lParam});
    std::stable_sort(order.begin(), order.end(), [&](const SortEntry& a, const SortEntry& b) {
        // Different keys decide alone and pfnCompare is asked only on a tie, so the keys must
        // never contradict the comparison. Without a key function every nKey is 0 and the
        // comparison decides each pair.
        if (a.nKey != b.nKey)
            return a.nKey < b.nKey;
        return pfnCompare(a.lParam, b.lParam, lParamSort) < 0;
    });
    const bool bSignals = BeginReorder();
    int newFocus = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].nFrom == m_nFocus)
            newFocus = static_cast<int>(i);
    }
    // In place, cycle by cycle, so that a large list needs no second vector of rows: row i
    // takes the row that was at order[i].nFrom, and a done place points at itself.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (static_cast<std::size_t>(order[i].nFrom) == i)
            continue;
        // Rows A, B, C with nFrom 2, 0, 1: A is held, C moves to place 0, B to place 2, and A
        // lands in place 1, giving C, A, B. Each row is moved once, plus one extra move per cycle
        // for the held row.
        ListRow held = std::move(rows[i]);
        std::size_t j = i;
        while (true) {
            const std::size_t from = static_cast<std::size_t>(order[j].nFrom);
            order[j].nFrom = static_cast<int>(j);
            if (from == i) {
                rows[j] = std::move(held);
                break;
            }
            rows[j] = std::move(rows[from]);
            j = from;
        }
    }
    EndReorder(bSignals, newFocus);
    return true;
}

// Sorts the rows from nSorted on into the ones before it, which must already be in order by the
// same comparison and keys. With nothing sorted yet it is a full Sort; with nothing added it
// returns true at once.
bool ListWidget::Merge(PFNLVCOMPARE pfnCompare, LPARAM lParamSort, int nSorted, PFNLVSORTKEY pfnKey)
{
    if (!pfnCompare)
        return false;
    auto& rows = m_pModel->m_rows;
    if (nSorted <= 0 || static_cast<std::size_t>(nSorted) >= rows.size())
        return nSorted <= 0 ? Sort(pfnCompare, lParamSort, pfnKey) : true;
    m_pEditor->End(false);
    m_clickEdit.stop();
    const std::size_t nHead = static_cast<std::size_t>(nSorted);
    const std::size_t nAdded = rows.size() - nHead;
    // The sorted rows keep their keys from the merge before; only the added ones are read.
    const bool bKeys = KeyRows(pfnKey, lParamSort, rows.size());
    auto less = [&](const ListRow& a, const ListRow& b) {
        if (bKeys && a.nSortKey != b.nSortKey)
            return a.nSortKey < b.nSortKey;
        return pfnCompare(a.lParam, b.lParam, lParamSort) < 0;
    };

    // The added rows in order, apart.
    std::vector<SortEntry> order;
    order.reserve(nAdded);
    for (std::size_t i = nHead; i < rows.size(); ++i)
        order.push_back({bKeys ? rows[i].nSortKey : 0, static_cast<int>(i), rows[i].lParam});
    std::stable_sort(order.begin(), order.end(), [&](const SortEntry& a, const SortEntry& b) {
        if (a.nKey != b.nKey)
            return a.nKey < b.nKey;
        return pfnCompare(a.lParam, b.lParam, lParamSort) < 0;
    });
    std::vector<ListRow> added;
    added.reserve(nAdded);
    int nFocusAdded = -1;
    for (std::size_t j = 0; j < nAdded; ++j) {
        if (order[j].nFrom == m_nFocus)
            nFocusAdded = static_cast<int>(j);
        // Moving the added rows out leaves their places at the end free, which is the room the
        // sorted rows shift into below.
        added.push_back(std::move(rows[static_cast<std::size_t>(order[j].nFrom)]));
    }
    order = {};

    const bool bSignals = BeginReorder();
    // From the back: each added row finds its place among the sorted ones, and the rows
    // after that place move up as one block, so that the comparisons cost the rows added,
    // not the whole list. The search gallops back from the last place found, where the
    // next one mostly lies near, then halves. An added row goes after the equal ones.
    int newFocus = m_nFocus >= 0 && static_cast<std::size_t>(m_nFocus) < nHead ? m_nFocus : -1;
    std::size_t nHeadLeft = nHead;  // rows [0, nHeadLeft) still in their old places
    std::size_t w = rows.size();    // rows [w, end) are in their final places
    for (std::size_t j = nAdded; j-- > 0;) {
        const ListRow& row = added[j];
        std::size_t lo = 0, hi = nHeadLeft;
        // With nHeadLeft 10 the probes are rows 9, 8, 6 and 2. The first row that is not greater
        // than the added one sets lo, and the last greater one is hi. If all four are greater, the
        // search goes on between 0 and 2.
        for (std::size_t step = 1; step <= nHeadLeft; step *= 2) {
            const std::size_t probe = nHeadLeft - step;
            if (!less(row, rows[probe])) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (less(row, rows[mid]))
                hi = mid;
            else
                lo = mid + 1;
        }
        const std::size_t nBlock = nHeadLeft - lo;
        if (nBlock > 0) {
            // The block moves up and may overlap its own target, so it has to be copied from its
            // end. For 10, 20, 30 with 15 and 25 added, 25 sends 30 to place 4 and takes place 3;
            // then 15 sends 20 to place 2 and takes place 1.
            std::move_backward(rows.begin() + static_cast<std::ptrdiff_t>(lo),
                               rows.begin() + static_cast<std::ptrdiff_t>(nHeadLeft),
                               rows.begin() + static_cast<std::ptrdiff_t>(w));
            // w - nHeadLeft is the number of added rows not yet placed, this one included. All of
            // them end up before the block, so the focused row moves up by exactly that many.
            if (m_nFocus >= 0 && static_cast<std::size_t>(m_nFocus) >= lo &&
                static_cast<std::size_t>(m_nFocus) < nHeadLeft)
                newFocus = static_cast<int>(static_cast<std::size_t>(m_nFocus) + (w - nHeadLeft));
            w -= nBlock;
            nHeadLeft = lo;
        }
        rows[--w] = std::move(added[j]);
        if (static_cast<int>(j) == nFocusAdded)
            newFocus = static_cast<int>(w);
    }
    EndReorder(bSignals, newFocus);
    return true;
}
