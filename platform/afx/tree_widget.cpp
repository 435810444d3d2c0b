#include "platform/afx/tree_widget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/label_edit.h"
#include "platform/afx/window_bridge.h"

namespace {

// The order of TVI_SORT: without regard to case first, so that "apple" and "Apple" stand
// together, then by case, so that the order is total.
int CompareLabels(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

QString FromWide(LPCWSTR psz)
{
    return psz ? QString::fromUtf16(psz) : QString();
}

// Copies text into a caller's buffer of cch code units, cut to fit, always terminated.
void CopyCut(const QString& text, LPWSTR pszText, int cch)
{
    if (!pszText || cch <= 0)
        return;
    const int n = std::min(static_cast<int>(text.size()), cch - 1);
    std::copy_n(reinterpret_cast<const WCHAR*>(text.utf16()), n, pszText);
    pszText[n] = 0;
}

// While a drop target is shown (Qt's selection is the target's then), the caret is framed,
// so that it can still be told from the rest.
class TreeDelegate : public QStyledItemDelegate {
public:
    explicit TreeDelegate(TreeWidget* pTree) : QStyledItemDelegate(pTree), m_pTree(pTree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const auto* pItem = static_cast<const QTreeWidgetItem*>(index.internalPointer());
        if (!m_pTree->HasDropHilite() || m_pTree->IsDropHilite(pItem) || !m_pTree->IsCaret(pItem))
            return;
        const QRect frame = m_pTree->ItemFrame(pItem);
        if (frame.isEmpty())
            return;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Active, QPalette::Highlight));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    TreeWidget* m_pTree;
};

}  // namespace

// ---- Items ---------------------------------------------------------------------------

QVariant TreeItemData::data(int column, int role) const
{
    if (column != 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return m_label;
    case Qt::DecorationRole:
        if (const TreeWidget* pTree = Tree())
            return pTree->IconFor(*this);
        return QVariant();
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

void TreeItemData::setData(int /*column*/, int /*role*/, const QVariant& /*value*/)
{
    // Labels change only through the control's own calls, never behind its back.
}

void TreeItemData::SetLabel(const QString& label)
{
    m_label = label;
    emitDataChanged();
}

TreeWidget* TreeItemData::Tree() const
{
    return static_cast<TreeWidget*>(treeWidget());
}

// ---- The widget ----------------------------------------------------------------------

TreeWidget::TreeWidget(CWnd* pWnd, QWidget* parent)
    : QTreeWidget(parent), m_pWnd(pWnd), m_pEditor(new LabelEditor(this))
{
    setColumnCount(1);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setSortingEnabled(false);
    setAllColumnsShowFocus(false);
    setExpandsOnDoubleClick(true);
    setItemDelegate(new TreeDelegate(this));
    setMouseTracking(true);
    setIndentation(16);
    m_clickEdit.setSingleShot(true);
    connect(&m_clickEdit, &QTimer::timeout, this, [this] {
        TreeItemData* pItem = Item(m_pClickEditItem);
        m_pClickEditItem = nullptr;
        if (pItem && pItem == currentItem())
            EditLabel(pItem);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, &TreeWidget::OnCurrentChanged);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* pItem) { OnExpandedChanged(pItem, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* pItem) { OnExpandedChanged(pItem, false); });
}

TreeWidget::~TreeWidget()
{
    // Qt takes the items down after this; nothing of it may reach the window any more.
    m_bDying = true;
    m_clickEdit.stop();
    blockSignals(true);
    delete m_pEditor;
    m_pEditor = nullptr;
    m_live.clear();
}

TreeWidget* TreeWidget::Of(const CWnd* pWnd)
{
    return qobject_cast<TreeWidget*>(WindowBridge::Widget(pWnd));
}

void TreeWidget::ApplyStyle(DWORD dwStyle)
{
    m_dwStyle = dwStyle;
    setRootIsDecorated((dwStyle & TVS_LINESATROOT) != 0);
    viewport()->update();
}

TreeItemData* TreeWidget::Item(HTREEITEM hItem) const
{
    if (!hItem || !m_live.count(hItem))
        return nullptr;
    return hItem;
}

HTREEITEM TreeWidget::Handle(QTreeWidgetItem* pItem)
{
    // Every item of the tree is a TreeItemData; the invisible root has no parent view item
    // and is never handed out.
    return pItem ? static_cast<TreeItemData*>(pItem) : nullptr;
}

QTreeWidgetItem* TreeWidget::ParentOf(const TreeItemData* pItem) const
{
    QTreeWidgetItem* pParent = pItem->parent();
    return pParent ? pParent : invisibleRootItem();
}

int TreeWidget::RowOf(const TreeItemData* pItem) const
{
    QTreeWidgetItem* pParent = ParentOf(pItem);
    const int guess = pItem->m_nRowGuess;
    if (guess >= 0 && guess < pParent->childCount() && pParent->child(guess) == pItem)
        return guess;
    pItem->m_nRowGuess = pParent->indexOfChild(const_cast<TreeItemData*>(pItem));
    return pItem->m_nRowGuess;
}

HTREEITEM TreeWidget::Insert(const TVINSERTSTRUCTW& insert)
{
    QTreeWidgetItem* pParent = invisibleRootItem();
    if (insert.hParent && insert.hParent != TVI_ROOT) {
        TreeItemData* pParentItem = Item(insert.hParent);
        if (!pParentItem)
            return nullptr;
        pParent = pParentItem;
    }
    const TVITEMW& item = insert.item;
    auto* pNew = new (std::nothrow) TreeItemData((item.mask & TVIF_TEXT) ? FromWide(item.pszText) : QString());
    if (!pNew)
        return nullptr;
    if (item.mask & TVIF_IMAGE)
        pNew->m_iImage = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        pNew->m_iSelectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM)
        pNew->m_lParam = item.lParam;
    if ((item.mask & TVIF_CHILDREN) && item.cChildren > 0)
        pNew->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);

    const int count = pParent->childCount();
    int index = count;
    if (insert.hInsertAfter == TVI_FIRST) {
        index = 0;
    } else if (insert.hInsertAfter == TVI_SORT) {
        // Binary search among the siblings: filling a folder of many subfolders stays
        // n log n.
        int lo = 0;
        int hi = count;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (CompareLabels(pNew->m_label, static_cast<TreeItemData*>(pParent->child(mid))->m_label) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        index = lo;
    } else if (TreeItemData* pAfter = Item(insert.hInsertAfter); pAfter && ParentOf(pAfter) == pParent) {
        index = RowOf(pAfter) + 1;
    }
    pParent->insertChild(index, pNew);
    pNew->m_nRowGuess = index;
    m_live.insert(pNew);
    if ((item.mask & TVIF_STATE) && (item.stateMask & TVIS_EXPANDED) && (item.state & TVIS_EXPANDED))
        Expand(pNew, TVE_EXPAND);
    return pNew;
}

void TreeWidget::Forget(TreeItemData* pItem)
{
    m_live.erase(pItem);
    for (int i = 0; i < pItem->childCount(); ++i)
        Forget(static_cast<TreeItemData*>(pItem->child(i)));
}

namespace {

bool IsInSubtree(const QTreeWidgetItem* pItem, const QTreeWidgetItem* pTop)
{
    for (; pItem; pItem = pItem->parent()) {
        if (pItem == pTop)
            return true;
    }
    return false;
}

}  // namespace

bool TreeWidget::Delete(TreeItemData* pItem)
{
    if (!pItem)
        return false;
    if (m_pEditItem && IsInSubtree(m_pEditItem, pItem))
        m_pEditor->End(false);
    if (!Item(pItem))
        return true;  // the end of the edit took it already
    if (IsInSubtree(currentItem(), pItem)) {
        // As the device's control does: the caret goes to the next sibling, else the
        // previous one, else the parent, and the owner hears of it.
        QTreeWidgetItem* pParent = ParentOf(pItem);
        const int row = RowOf(pItem);
        QTreeWidgetItem* pNext = row + 1 < pParent->childCount() ? pParent->child(row + 1)
                                 : row > 0                       ? pParent->child(row - 1)
                                                                 : pItem->parent();
        SelectCaret(static_cast<TreeItemData*>(pNext));
        if (!Item(pItem))
            return true;
    }
    if (IsInSubtree(m_pDropHilite, pItem))
        SelectDropHilite(nullptr);
    if (IsInSubtree(m_pPressItem, pItem))
        m_pPressItem = nullptr;
    if (IsInSubtree(m_pClickEditItem, pItem))
        m_pClickEditItem = nullptr;
    Forget(pItem);
    delete pItem;
    return true;
}

void TreeWidget::DeleteAll()
{
    m_pEditor->End(false);
    if (currentItem())
        SelectCaret(nullptr);
    m_pDropHilite = nullptr;
    m_pPressItem = nullptr;
    m_pClickEditItem = nullptr;
    m_live.clear();
    const bool bBlocked = blockSignals(true);
    clear();
    blockSignals(bBlocked);
}

HTREEITEM TreeWidget::Next(HTREEITEM hItem, UINT nCode) const
{
    switch (nCode) {
    case TVGN_ROOT:
        return topLevelItemCount() > 0 ? Handle(topLevelItem(0)) : nullptr;
    case TVGN_CARET:
        return Handle(currentItem());
    case TVGN_DROPHILITE:
        return m_pDropHilite;
    case TVGN_FIRSTVISIBLE: {
        QTreeWidgetItem* pTop = itemAt(QPoint(0, 0));
        return Handle(pTop ? pTop : (topLevelItemCount() > 0 ? topLevelItem(0) : nullptr));
    }
    case TVGN_CHILD:
        if (!hItem || hItem == TVI_ROOT)
            return Next(nullptr, TVGN_ROOT);
        break;
    default:
        break;
    }
    TreeItemData* pItem = Item(hItem);
    if (!pItem)
        return nullptr;
    switch (nCode) {
    case TVGN_PARENT:
        return Handle(pItem->parent());
    case TVGN_CHILD:
        if (pItem->childCount() == 0)
            return nullptr;
        static_cast<TreeItemData*>(pItem->child(0))->m_nRowGuess = 0;
        return Handle(pItem->child(0));
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        QTreeWidgetItem* pParent = ParentOf(pItem);
        const int row = RowOf(pItem) + (nCode == TVGN_NEXT ? 1 : -1);
        if (row < 0 || row >= pParent->childCount())
            return nullptr;
        auto* pSibling = static_cast<TreeItemData*>(pParent->child(row));
        pSibling->m_nRowGuess = row;
        return pSibling;
    }
    case TVGN_NEXTVISIBLE:
        return Handle(itemBelow(pItem));
    case TVGN_PREVIOUSVISIBLE:
        return Handle(itemAbove(pItem));
    default:
        return nullptr;
    }
}

UINT TreeWidget::State(TreeItemData* pItem, UINT nMask) const
{
    UINT state = 0;
    if (pItem == currentItem())
        state |= TVIS_SELECTED;
    if (pItem == m_pDropHilite)
        state |= TVIS_DROPHILITED;
    if (pItem->isExpanded())
        state |= TVIS_EXPANDED;
    return state & nMask;
}

void TreeWidget::FillItem(TVITEMW& item, TreeItemData* pItem) const
{
    item = TVITEMW{};
    if (!pItem)
        return;
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = pItem;
    item.lParam = pItem->m_lParam;
    item.stateMask = TVIS_SELECTED | TVIS_DROPHILITED | TVIS_EXPANDED;
    item.state = State(pItem, item.stateMask);
    item.iImage = pItem->m_iImage;
    item.iSelectedImage = pItem->m_iSelectedImage;
}

bool TreeWidget::GetItem(TVITEMW& item) const
{
    TreeItemData* pItem = Item(item.hItem);
    if (!pItem)
        return false;
    if (item.mask & TVIF_TEXT) {
        if (!item.pszText || item.cchTextMax <= 0)
            return false;
        CopyCut(pItem->m_label, item.pszText, item.cchTextMax);
    }
    if (item.mask & TVIF_IMAGE)
        item.iImage = pItem->m_iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        item.iSelectedImage = pItem->m_iSelectedImage;
    if (item.mask & TVIF_PARAM)
        item.lParam = pItem->m_lParam;
    if (item.mask & TVIF_STATE)
        item.state = State(pItem, item.stateMask ? item.stateMask : ~0u);
    if (item.mask & TVIF_CHILDREN)
        item.cChildren = pItem->childCount() > 0 ? 1 : 0;
    return true;
}

bool TreeWidget::SetItem(const TVITEMW& item)
{
    TreeItemData* pItem = Item(item.hItem);
    if (!pItem)
        return false;
    bool bChanged = false;
    if (item.mask & TVIF_TEXT) {
        pItem->m_label = FromWide(item.pszText);
        bChanged = true;
    }
    if (item.mask & TVIF_IMAGE) {
        pItem->m_iImage = item.iImage;
        bChanged = true;
    }
    if (item.mask & TVIF_SELECTEDIMAGE) {
        pItem->m_iSelectedImage = item.iSelectedImage;
        bChanged = true;
    }
    // The item data is the system's own mark: no repaint, no signal.
    if (item.mask & TVIF_PARAM)
        pItem->m_lParam = item.lParam;
    if (item.mask & TVIF_CHILDREN)
        pItem->setChildIndicatorPolicy(item.cChildren > 0 ? QTreeWidgetItem::ShowIndicator
                                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (bChanged)
        pItem->SetLabel(pItem->m_label);
    if (item.mask & TVIF_STATE) {
        if (item.stateMask & TVIS_EXPANDED)
            Expand(pItem, (item.state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
        if (item.stateMask & TVIS_DROPHILITED)
            SelectDropHilite((item.state & TVIS_DROPHILITED) ? pItem : (m_pDropHilite == pItem ? nullptr : m_pDropHilite));
        if ((item.stateMask & TVIS_SELECTED) && (item.state & TVIS_SELECTED))
            SelectCaret(pItem);
    }
    return true;
}

bool TreeWidget::SelectCaret(TreeItemData* pItem)
{
    if (pItem == currentItem())
        return true;
    if (!pItem) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return true;
    }
    // The caret is always in view: its collapsed ancestors open.
    m_bExpandingByCall = true;
    for (QTreeWidgetItem* p = pItem->parent(); p; p = p->parent()) {
        if (!p->isExpanded())
            p->setExpanded(true);
    }
    m_bExpandingByCall = false;
    setCurrentItem(pItem);
    if (Item(pItem))
        scrollToItem(pItem);
    return true;
}

bool TreeWidget::SelectDropHilite(TreeItemData* pItem)
{
    if (pItem == m_pDropHilite)
        return true;
    m_pDropHilite = pItem;
    ShowHighlight();
    viewport()->update();
    return true;
}

void TreeWidget::ShowHighlight()
{
    // Qt's selection is only what is drawn highlighted, row, branches and all, in every
    // style: the drop target while there is one, the caret otherwise.
    if (QTreeWidgetItem* pShown = m_pDropHilite ? m_pDropHilite : currentItem())
        selectionModel()->select(indexFromItem(pShown), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
}

void TreeWidget::OnCurrentChanged(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious)
{
    if (m_bDying || m_bIgnoreCurrent)
        return;
    // The caret and the selection are one: Qt may make an item current without selecting it.
    if (m_pDropHilite)
        ShowHighlight();
    else if (pCurrent && !pCurrent->isSelected())
        pCurrent->setSelected(true);
    m_clickEdit.stop();
    NMTREEVIEWW nm{};
    FillItem(nm.itemOld, Item(Handle(pPrevious)));
    FillItem(nm.itemNew, Item(Handle(pCurrent)));
    Send(nm.hdr, TVN_SELCHANGED);
}

void TreeWidget::OnExpandedChanged(QTreeWidgetItem* pItem, bool bExpanded)
{
    if (m_bDying || m_bExpandingByCall)
        return;
    NMTREEVIEWW nm{};
    nm.action = bExpanded ? TVE_EXPAND : TVE_COLLAPSE;
    FillItem(nm.itemNew, Item(Handle(pItem)));
    Send(nm.hdr, TVN_ITEMEXPANDEDW);
}

bool TreeWidget::Expand(TreeItemData* pItem, UINT nCode)
{
    if (!pItem)
        return false;
    bool bExpand;
    switch (nCode & 0x3) {
    case TVE_EXPAND:
        bExpand = true;
        break;
    case TVE_COLLAPSE:
        bExpand = false;
        break;
    case TVE_TOGGLE:
        bExpand = !pItem->isExpanded();
        break;
    default:
        return false;
    }
    m_bExpandingByCall = true;
    pItem->setExpanded(bExpand);
    m_bExpandingByCall = false;
    return true;
}

LRESULT TreeWidget::Send(NMHDR& hdr, UINT nCode)
{
    if (m_bDying || !m_pWnd)
        return 0;
    hdr.code = nCode;
    return WindowBridge::Notify(m_pWnd, &hdr);
}

// ---- Label editing -------------------------------------------------------------------

bool TreeWidget::IsEditing() const
{
    return m_pEditor && m_pEditor->IsActive();
}

QRect TreeWidget::LabelRect(const TreeItemData* pItem) const
{
    QRect row = visualItemRect(pItem);
    if (!row.isValid())
        return QRect();
    const int iconWidth = m_pImages ? iconSize().width() + 6 : 0;
    const int textWidth = fontMetrics().horizontalAdvance(pItem->m_label) + 8;
    return QRect(row.left() + iconWidth, row.top(), textWidth, row.height());
}

QRect TreeWidget::ItemFrame(const QTreeWidgetItem* pItem) const
{
    const QRect row = visualItemRect(pItem);
    const QRect label = LabelRect(static_cast<const TreeItemData*>(pItem));
    if (!row.isValid() || !label.isValid())
        return QRect();
    return QRect(row.topLeft(), label.bottomRight());
}

bool TreeWidget::EditLabel(TreeItemData* pItem)
{
    if (!pItem)
        return false;
    if (IsEditing())
        m_pEditor->End(true);
    if (!Item(pItem))
        return false;
    m_clickEdit.stop();

    NMTVDISPINFOW begin{};
    FillItem(begin.item, pItem);
    std::u16string text(reinterpret_cast<const char16_t*>(pItem->m_label.utf16()),
                        static_cast<std::size_t>(pItem->m_label.size()));
    begin.item.mask |= TVIF_TEXT;
    begin.item.pszText = text.data();
    begin.item.cchTextMax = static_cast<int>(text.size()) + 1;
    if (Send(begin.hdr, TVN_BEGINLABELEDIT) != 0)
        return false;
    if (!Item(pItem))
        return false;

    scrollToItem(pItem);
    m_pEditItem = pItem;
    m_pEditor->Start(viewport(), LabelRect(pItem), pItem->m_label, [this, pItem](const QString* pText) {
        m_pEditItem = nullptr;
        TreeItemData* pLive = Item(pItem);
        NMTVDISPINFOW end{};
        FillItem(end.item, pLive);
        end.item.hItem = pLive;
        std::u16string typed;
        if (pText) {
            typed.assign(reinterpret_cast<const char16_t*>(pText->utf16()), static_cast<std::size_t>(pText->size()));
            end.item.mask |= TVIF_TEXT;
            end.item.pszText = typed.data();
            end.item.cchTextMax = static_cast<int>(typed.size()) + 1;
        }
        const LRESULT result = Send(end.hdr, TVN_ENDLABELEDIT);
        pLive = Item(pItem);
        if (pText && result != 0 && pLive)
            pLive->SetLabel(*pText);
    });
    return true;
}

// ---- Geometry --------------------------------------------------------------------------

HTREEITEM TreeWidget::HitTest(QPoint client, UINT* pFlags) const
{
    const QPoint pos = viewport()->mapFrom(this, client);
    auto* pItem = static_cast<TreeItemData*>(itemAt(pos));
    UINT flags = TVHT_NOWHERE;
    if (pItem) {
        const QRect label = LabelRect(pItem);
        if (label.contains(pos))
            flags = TVHT_ONITEMLABEL;
        else if (m_pImages && pos.x() < label.left() && pos.x() >= label.left() - iconSize().width() - 6)
            flags = TVHT_ONITEMICON;
        else
            pItem = nullptr;
    }
    if (pFlags)
        *pFlags = flags;
    return pItem;
}

bool TreeWidget::ItemRect(TreeItemData* pItem, RECT& rect, bool bTextOnly) const
{
    if (!pItem)
        return false;
    QRect r = bTextOnly ? LabelRect(pItem) : visualItemRect(pItem);
    if (!r.isValid())
        return false;
    r.moveTopLeft(viewport()->mapTo(this, r.topLeft()));
    rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

void TreeWidget::SetIndent(UINT nIndent)
{
    // Below the width of an image the children would stand under their parent's icon.
    constexpr int kSmallest = 16;
    setIndentation(std::max(kSmallest, static_cast<int>(std::min<UINT>(nIndent, 256))));
}

CImageList* TreeWidget::SetImages(CImageList* pImageList)
{
    CImageList* pPrevious = m_pImageList;
    m_pImageList = pImageList;
    m_pImages = pImageList ? pImageList->GetSafeHandle() : nullptr;
    m_icons.clear();
    if (m_pImages && m_pImages->cx > 0)
        setIconSize(QSize(m_pImages->cx, m_pImages->cy));
    viewport()->update();
    return pPrevious;
}

QIcon TreeWidget::IconFor(const TreeItemData& item) const
{
    if (!m_pImages)
        return QIcon();
    const quint64 key = static_cast<quint32>(item.m_iImage) | (static_cast<quint64>(static_cast<quint32>(item.m_iSelectedImage)) << 32);
    auto found = m_icons.constFind(key);
    if (found != m_icons.constEnd())
        return found.value();
    QIcon icon;
    const QPixmap* pNormal = m_pImages->Image(item.m_iImage);
    const QPixmap* pSelected = m_pImages->Image(item.m_iSelectedImage);
    if (pNormal)
        icon.addPixmap(*pNormal, QIcon::Normal);
    if (pSelected || pNormal)
        icon.addPixmap(pSelected ? *pSelected : *pNormal, QIcon::Selected);
    m_icons.insert(key, icon);
    return icon;
}

QPixmap TreeWidget::DragPixmap(TreeItemData* pItem) const
{
    const QModelIndex index = indexFromItem(pItem);
    if (!index.isValid())
        return QPixmap();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    // A plain delegate: the tree's own would draw a drop target highlighted.
    QStyledItemDelegate plain;
    const QSize size = plain.sizeHint(option, index);
    if (size.isEmpty())
        return QPixmap();
    option.rect = QRect(QPoint(0, 0), size);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    plain.paint(&painter, option, index);
    return pixmap;
}

// ---- The mouse -------------------------------------------------------------------------

void TreeWidget::mousePressEvent(QMouseEvent* event)
{
    m_clickEdit.stop();
    m_pClickEditItem = nullptr;
    m_bDragSent = false;
    m_bSelectOnRelease = false;
    const QPoint pos = event->position().toPoint();
    m_pPressItem = static_cast<TreeItemData*>(itemAt(pos));
    m_pressPos = pos;
    if (m_pPressItem && pos.x() < visualItemRect(m_pPressItem).left()) {
        // The indentation, where the item's button is: it opens or closes the item at
        // once, and no drag starts there.
        m_pPressItem = nullptr;
        m_bEditOnRelease = false;
        QTreeWidget::mousePressEvent(event);
        return;
    }
    m_bEditOnRelease = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && m_pPressItem &&
                       m_pPressItem == currentItem() && (m_dwStyle & TVS_EDITLABELS) &&
                       LabelRect(m_pPressItem).contains(pos);
    if (!m_pPressItem) {
        // A press beside the items keeps the caret where it is.
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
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
        m_pPressItem = nullptr;
        m_bDragSent = false;
        m_bEditOnRelease = false;
        m_bSelectOnRelease = false;
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (Item(m_pPressItem) && !m_bDragSent &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_bDragSent = true;
        m_bEditOnRelease = false;
        NMTREEVIEWW nm{};
        FillItem(nm.itemNew, m_pPressItem);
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
        m_pPressItem = nullptr;
        return;
    }
    if (m_bSelectOnRelease && event->button() == Qt::LeftButton) {
        // No drag: the press held back is a click's after all.
        m_bSelectOnRelease = false;
        if (Item(m_pPressItem)) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(m_pressPos), viewport()->mapToGlobal(QPointF(m_pressPos)),
                              Qt::LeftButton, Qt::LeftButton, m_pressModifiers);
            QTreeWidget::mousePressEvent(&press);
        }
    }
    const bool bEdit = m_bEditOnRelease && event->button() == Qt::LeftButton && Item(m_pPressItem) &&
                       itemAt(event->position().toPoint()) == m_pPressItem && m_pPressItem == currentItem();
    m_bEditOnRelease = false;
    QTreeWidget::mouseReleaseEvent(event);
    if (bEdit && Item(m_pPressItem)) {
        m_pClickEditItem = m_pPressItem;
        m_clickEdit.start(QApplication::doubleClickInterval());
    }
    m_pPressItem = nullptr;
}

void TreeWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_clickEdit.stop();
    m_pClickEditItem = nullptr;
    QTreeWidget::mouseDoubleClickEvent(event);
    m_bEditOnRelease = false;
    NMHDR hdr{};
    Send(hdr, NM_DBLCLK);
}

void TreeWidget::changeEvent(QEvent* event)
{
    // The control's window text is not shown: a screen reader names the control by it, as
    // it does the header (hidden, yet read out with the rows).
    if (event->type() == QEvent::WindowTitleChange) {
        setAccessibleName(windowTitle());
        setHeaderLabel(windowTitle());
    }
    QTreeWidget::changeEvent(event);
}

void TreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (WindowBridge::IsContextMenuKey(event)) {
        event->accept();
        if (!IsEditing())
            WindowBridge::DeliverContextMenu(m_pWnd, nullptr);
        return;
    }
    QTreeWidget::keyPressEvent(event);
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

void TreeWidget::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first item current when a view without one gets the focus; the
    // device's control selects nothing until the user does.
    const bool bHadCaret = currentItem() != nullptr;
    m_bIgnoreCurrent = true;
    QTreeWidget::focusInEvent(event);
    if (!bHadCaret && currentItem())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    m_bIgnoreCurrent = false;
}

void TreeWidget::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (m_dwStyle & TVS_HASBUTTONS)
        QTreeWidget::drawBranches(painter, rect, index);
}
