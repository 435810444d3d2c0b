// Inside the platform only: the rows of a list widget, the model that shows them to both of
// its views, and the delegate that draws them from their own state.
#pragma once

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QHelpEvent>
#include <QListView>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/listctrl.h"

struct ImageListData;
class ListThumbnails;

inline constexpr UINT kRowStateBits = LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED;

// The texts of a row's sub-items, in one block sized to them: each text followed by a NUL,
// as bytes while every unit of them is below 0x100 (names, sizes, types and dates mostly
// are), else as UTF-16. A folder of a million entries holds a million of these.
class RowTexts {
public:
    RowTexts() = default;
    RowTexts(RowTexts&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    RowTexts& operator=(RowTexts&& other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    RowTexts(const RowTexts&) = delete;
    RowTexts& operator=(const RowTexts&) = delete;
    ~RowTexts();

    QString Text(int nSubItem) const;
    // False when there is no memory for it: the texts stay as they were.
    bool SetText(int nSubItem, const char16_t* psz, std::size_t len);
    // All the texts at once, sub-item 0 first, each up to its NUL (null for an empty one):
    // one record where a text at a time makes one for each.
    bool SetTexts(const char16_t* const* ppsz, int nTexts);

private:
    struct Head {
        std::uint16_t nUnits;  // of the texts and their NULs
        std::uint8_t bWide;
        std::uint8_t unused;
    };
    // A record for nUnits units, one byte each or two; null when there is no memory.
    static Head* NewHead(std::size_t nUnits, bool bWide);
    std::size_t Units() const;
    bool Wide() const;
    char16_t At(std::size_t i) const;
    // The first unit of the sub-item and its length, or false when it has none.
    bool Find(int nSubItem, std::size_t& at, std::size_t& len) const;

    Head* m_p = nullptr;
};

// 24 bytes, as a million of them are held: the image index and the state bits are narrow
// so that the sort key fits beside them.
struct ListRow {
    RowTexts texts;
    LPARAM lParam = 0;
    std::uint32_t nSortKey = 0;  // valid for the rows before ListModel::m_nKeyed
    std::int16_t iImage = 0;     // an image list of the device holds far fewer images
    std::uint16_t state = 0;     // LVIS_SELECTED, LVIS_CUT, LVIS_DROPHILITED; the focus is kept apart

    QString Text(int nSubItem) const { return texts.Text(nSubItem); }
    void SetText(int nSubItem, const char16_t* psz, std::size_t len) { texts.SetText(nSubItem, psz, len); }
};

struct ListColumn {
    QString heading;
    int fmt = LVCFMT_LEFT;
    int width = 100;  // in the handheld's pixels, as the system sets and reads it
    int shown = -1;   // the header's pixels for width: as set, or as dragged; -1 before
    int nSubItem = 0;
    int sortMark = 0;  // HDF_SORTUP, HDF_SORTDOWN or none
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
    // The pictures shown in place of the large icons, when the list has a file source.
    ListThumbnails* m_pThumbs = nullptr;
    // The width of the widest label in pixels, kept while the small icons or list view
    // shows (m_bMeasureLabels); -1 when it has to be measured again.
    int m_nWidestLabel = -1;
    bool m_bMeasureLabels = false;
    // Between the first change with redraw off and redraw on, the model is in one reset.
    bool m_bBatch = false;
    // The rows before this one hold the sort key of m_pfnKey and m_lParamKey, from the last
    // sort or merge that had one; a change among them drops the keys.
    std::size_t m_nKeyed = 0;
    PFNLVSORTKEY m_pfnKey = nullptr;
    LPARAM m_lParamKey = 0;

    void RowChanged(int nRow);
    friend class ListWidget;
};

// Selection and drop highlight are drawn from the rows' own state.
class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(ListModel* pModel, QObject* parent) : QStyledItemDelegate(parent), m_pModel(pModel) {}

    // How the item is drawn, from the view's option for it.
    QStyleOptionViewItem ItemOption(const QStyleOptionViewItem& viewOption, const QModelIndex& index) const
    {
        QStyleOptionViewItem option = viewOption;
        initStyleOption(&option, index);
        return option;
    }

    // The icon views lay their cells out in a grid of one size: every item has it, so
    // that a folder of many entries is laid out without measuring each.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (const auto* pView = qobject_cast<const QListView*>(option.widget); pView && pView->gridSize().isValid())
            return pView->gridSize();
        return QStyledItemDelegate::sizeHint(option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // Icons and pictures of every size take the view's square, so that labels line up.
        const QSize square = option->decorationSize;
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_pModel->m_bLargeIcons) {
            // A row without an icon keeps its label under the empty square all the same.
            if (square.isValid()) {
                option->decorationSize = square;
                option->features |= QStyleOptionViewItem::HasDecoration;
            }
            // Under the icon from the top, as one line or two, cut only after the second.
            option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
            const QStyle* style = option->widget ? option->widget->style() : nullptr;
            const int margin = style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1
                                     : 3;
            if (option->rect.width() > 2 * margin)
                option->text = TwoLines(option->text, option->font, option->rect.width() - 2 * margin);
        }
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

    // A text cut short by its column shows whole in a tooltip, as desktop lists do; one
    // that fits shows none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (!event || !view || event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QStyle* style = item.widget ? item.widget->style() : view->style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
        // The style's own margin on either side of the text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
        const bool bFits = m_pModel->m_bLargeIcons
                               ? QString(item.text).remove(QChar::LineSeparator) == index.data().toString()
                               : item.fontMetrics.horizontalAdvance(item.text) <= textRect.width() - 2 * margin;
        if (item.text.isEmpty() || bFits) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(event->globalPos(), index.data().toString(), view->viewport(), option.rect);
        return true;
    }

private:
    // The text in at most two lines of nWidth pixels, broken between words where it can and
    // inside a word where it must, the second line cut with an ellipsis.
    static QString TwoLines(const QString& text, const QFont& font, int nWidth);

    ListModel* m_pModel;
};
