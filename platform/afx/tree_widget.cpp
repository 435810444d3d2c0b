/*
 * Gives a Qt tree view the structures, codes and handles of the Win32 tree control. A handle that
 * comes in is resolved to a model slot, the work is done on the model or the view, and the answer
 * goes back as a handle or a filled TVITEMW. News for the owning window goes through Send, and the
 * owner may delete items while it handles it, so code that goes on afterwards keeps the handle and
 * resolves it again. Three flags hold news back: m_bExpandingByCall while code opens or closes
 * items, m_bIgnoreCurrent while the current item changes for Qt's own reasons, and m_bDying during
 * destruction.
 */
#include "platform/afx/tree_widget.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/label_edit.h"
#include "platform/afx/window_bridge.h"

namespace {

// The view borrows the caller's characters, so it must be used up while that buffer still exists.
// A null pointer gives a null view, not a crash in the length scan.
QStringView FromWide(LPCWSTR psz)
{
    return psz ? QStringView(psz) : QStringView();
}

// Copies text into a caller's buffer of cch code units, cut to fit, always terminated.
void CopyCut(QStringView text, LPWSTR pszText, int cch)
{
    if (!pszText || cch <= 0)
        return;
    // One unit of cch is kept for the terminator: with cch 4, "Folder" gives min(6, 3) = 3 and the
    // buffer holds "Fol" and the zero.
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
        const TreeModel::Slot slot = TreeModel::SlotOf(index);
        const TreeModel::Slot drop = m_pTree->DropHilite();
        // Only one row passes: the caret's, while some other row is the drop target. Without a
        // target the caret has the highlight already.
        if (drop == TreeModel::kNone || slot == drop || slot != m_pTree->Caret())
            return;
        const QRect frame = m_pTree->ItemFrame(slot);
        if (frame.isEmpty())
            return;
        painter->save();
        // The Active colour group is named outright, so the frame keeps its colour when the window
        // is inactive.
        painter->setPen(option.palette.color(QPalette::Active, QPalette::Highlight));
        painter->setBrush(Qt::NoBrush);
        // drawRect with a thin pen covers one pixel more than the rectangle's width and height;
        // taking one off each keeps the frame inside the item.
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    TreeWidget* m_pTree;
};

}  // namespace

TreeWidget::TreeWidget(CWnd* pWnd, QWidget* parent)
    : QTreeView(parent),
      m_pWnd(pWnd),
      m_pModel(new TreeModel(this)),
      m_pEditor(new LabelEditor(this))
{
    // The callback reads m_pImages at each request, so it can be installed before there is an
    // image list and follows later changes of it.
    m_pModel->SetIconSource([this](int iImage, int iSelectedImage) -> QVariant {
        if (!m_pImages)
            return QVariant();
        return IconFor(iImage, iSelectedImage);
    });
    setModel(m_pModel);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt starts no edit by itself: a click on the caret's label goes through m_clickEdit and
    // EditLabel instead. Likewise Qt's own drag stays off, since the mouse code sends
    // TVN_BEGINDRAG.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setSortingEnabled(false);
    setAllColumnsShowFocus(false);
    setExpandsOnDoubleClick(true);
    setItemDelegate(new TreeDelegate(this));
    // With tracking on, moves arrive without a held button too. mouseMoveEvent passes them to the
    // window and uses them to drop a press whose release never came.
    setMouseTracking(true);
    setIndentation(16);
    // The release starts this timer with the double-click interval, and a double-click stops it,
    // so only a lone click leads to an edit.
    m_clickEdit.setSingleShot(true);
    connect(&m_clickEdit, &QTimer::timeout, this, [this] {
        // The item may have been deleted or lost the caret while the timer ran. The handle is
        // cleared before EditLabel, so a request is used once.
        const Slot slot = Item(m_hClickEditItem);
        m_hClickEditItem = nullptr;
        if (slot != TreeModel::kNone && slot == Caret())
            EditLabel(slot);
    });
    // This must come after setModel, which creates the selection model; a later setModel would
    // bring a new one without this connection.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TreeWidget::OnCurrentChanged);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { OnExpandedChanged(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { OnExpandedChanged(index, false); });
}

TreeWidget::~TreeWidget()
{
    // Qt takes the items down after this; nothing of it may reach the window any more.
    m_bDying = true;
    m_clickEdit.stop();
    blockSignals(true);
    delete m_pEditor;
    m_pEditor = nullptr;
}

TreeWidget* TreeWidget::Of(const CWnd* pWnd)
{
    // Null comes back when the window's widget is of another class, so callers can use this as a
    // test for a tree.
    return qobject_cast<TreeWidget*>(WindowBridge::Widget(pWnd));
}

void TreeWidget::ApplyStyle(DWORD dwStyle)
{
    // The style is kept because other code asks it later: drawBranches for TVS_HASBUTTONS and the
    // mouse press for TVS_EDITLABELS. Only TVS_LINESATROOT is handed to Qt here.
    m_dwStyle = dwStyle;
    setRootIsDecorated((dwStyle & TVS_LINESATROOT) != 0);
    viewport()->update();
}

// ---- Items -----------------------------------------------------------------------------

HTREEITEM TreeWidget::Insert(const TVINSERTSTRUCTW& insert)
{
    // Null and TVI_ROOT both mean the top level. Any other handle that names no item makes the
    // insertion fail rather than land at the top.
    Slot parent = TreeModel::kNone;
    if (insert.hParent && insert.hParent != TVI_ROOT) {
        parent = Item(insert.hParent);
        if (parent == TreeModel::kNone)
            return nullptr;
    }
    TreeModel::Place place;
    if (insert.hInsertAfter == TVI_FIRST)
        place.kind = TreeModel::Place::First;
    else if (insert.hInsertAfter == TVI_SORT)
        place.kind = TreeModel::Place::Sorted;
    else if (const Slot after = Item(insert.hInsertAfter); after != TreeModel::kNone)
        place = TreeModel::Place{TreeModel::Place::After, after};
    const TVITEMW& item = insert.item;
    // Fields whose mask bit is missing keep the defaults of Fields; the caller's values there may
    // be uninitialised and are not read.
    TreeModel::Fields fields;
    if (item.mask & TVIF_IMAGE)
        fields.iImage = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        fields.iSelectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM)
        fields.lParam = item.lParam;
    fields.bForceChildren = (item.mask & TVIF_CHILDREN) && item.cChildren > 0;
    const Slot slot = m_pModel->Insert(parent, place, (item.mask & TVIF_TEXT) ? FromWide(item.pszText) : QStringView(),
                                       fields);
    if (slot == TreeModel::kNone)
        return nullptr;
    if ((item.mask & TVIF_STATE) && (item.stateMask & TVIS_EXPANDED) && (item.state & TVIS_EXPANDED))
        Expand(slot, TVE_EXPAND);
    return Handle(slot);
}

bool TreeWidget::Delete(Slot slot)
{
    if (slot == TreeModel::kNone)
        return false;
    // The slot is only good until the owner gets a say. Ending the edit and moving the caret can
    // both lead to a deletion, so the slot is looked up again from this handle after each, and an
    // item already gone counts as success.
    const HTREEITEM hItem = Handle(slot);
    if (m_pModel->IsInSubtree(Item(m_hEditItem), slot))
        m_pEditor->End(false);
    slot = Item(hItem);
    if (slot == TreeModel::kNone)
        return true;  // the end of the edit took it already
    if (m_pModel->IsInSubtree(Caret(), slot)) {
        // As the device's control does: the caret goes to the next sibling, else the
        // previous one, else the parent, and the owner hears of it.
        const Slot parent = m_pModel->Parent(slot);
        const int row = m_pModel->RowOf(slot);
        // With three siblings, deleting row 1 tests 2 < 3 and picks row 2; deleting row 2 fails 3
        // < 3 and picks row 1. An only child gives its parent, and a lone top-level item gives
        // kNone, which clears the caret.
        const Slot next = row + 1 < m_pModel->ChildCount(parent) ? m_pModel->Child(parent, row + 1)
                          : row > 0                              ? m_pModel->Child(parent, row - 1)
                                                                 : parent;
        SelectCaret(next);
        slot = Item(hItem);
        if (slot == TreeModel::kNone)
            return true;
    }
    if (m_pModel->IsInSubtree(DropHilite(), slot))
        SelectDropHilite(TreeModel::kNone);
    // The handles kept for the mouse die with the item by themselves.
    m_pModel->Remove(slot);
    return true;
}

void TreeWidget::DeleteAll()
{
    m_pEditor->End(false);
    // The caret is cleared while the items still exist, so the TVN_SELCHANGED it causes can
    // describe the old item. Clear then runs with m_bIgnoreCurrent set and reports nothing more.
    if (Caret() != TreeModel::kNone)
        SelectCaret(TreeModel::kNone);
    m_hDropHilite = nullptr;
    m_hPressItem = nullptr;
    m_hClickEditItem = nullptr;
    m_bIgnoreCurrent = true;
    m_pModel->Clear();
    m_bIgnoreCurrent = false;
}

HTREEITEM TreeWidget::Next(HTREEITEM hItem, UINT nCode) const
{
    const Slot top = m_pModel->ChildCount(TreeModel::kNone) > 0 ? m_pModel->Child(TreeModel::kNone, 0)
                                                                : TreeModel::kNone;
    // The first switch answers the codes that need no item, so hItem may be null for them. What
    // falls through needs a live item; TVGN_CHILD is in both, as null or TVI_ROOT asks for the
    // first top-level item.
    switch (nCode) {
    case TVGN_ROOT:
        return Handle(top);
    case TVGN_CARET:
        return Handle(Caret());
    case TVGN_DROPHILITE:
        return Handle(DropHilite());
    case TVGN_FIRSTVISIBLE: {
        const Slot first = SlotAt(QPoint(0, 0));
        return Handle(first != TreeModel::kNone ? first : top);
    }
    case TVGN_CHILD:
        if (!hItem || hItem == TVI_ROOT)
            return Handle(top);
        break;
    default:
        break;
    }
    const Slot slot = Item(hItem);
    if (slot == TreeModel::kNone)
        return nullptr;
    switch (nCode) {
    case TVGN_PARENT:
        return Handle(m_pModel->Parent(slot));
    case TVGN_CHILD:
        return m_pModel->ChildCount(slot) > 0 ? Handle(m_pModel->Child(slot, 0)) : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        const Slot parent = m_pModel->Parent(slot);
        // TVGN_PREVIOUS on row 0 gives -1 and TVGN_NEXT on the last row gives the child count;
        // both are out of range and end the walk with null.
        const int row = m_pModel->RowOf(slot) + (nCode == TVGN_NEXT ? 1 : -1);
        if (row < 0 || row >= m_pModel->ChildCount(parent))
            return nullptr;
        return Handle(m_pModel->Child(parent, row));
    }
    case TVGN_NEXTVISIBLE:
        // This goes by rows as displayed, so it steps into open items and out to a parent's next
        // sibling, unlike TVGN_NEXT.
        return Handle(TreeModel::SlotOf(indexBelow(m_pModel->IndexOf(slot))));
    case TVGN_PREVIOUSVISIBLE:
        return Handle(TreeModel::SlotOf(indexAbove(m_pModel->IndexOf(slot))));
    default:
        return nullptr;
    }
}

// The bits are worked out afresh at each call, not stored. The slot must name an item: in a tree
// without a caret, kNone would equal Caret() and come out as selected. Both callers check first.
UINT TreeWidget::State(Slot slot, UINT nMask) const
{
    UINT state = 0;
    if (slot == Caret())
        state |= TVIS_SELECTED;
    if (slot == DropHilite())
        state |= TVIS_DROPHILITED;
    if (IsExpanded(slot))
        state |= TVIS_EXPANDED;
    if (m_pModel->IsDimmed(slot))
        state |= TVIS_CUT;
    return state & nMask;
}

void TreeWidget::FillItem(TVITEMW& item, Slot slot) const
{
    // For kNone the structure stays all zero, so a change from no caret reaches the owner with a
    // null hItem in itemOld.
    item = TVITEMW{};
    if (slot == TreeModel::kNone)
        return;
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = Handle(slot);
    item.lParam = m_pModel->Param(slot);
    item.stateMask = TVIS_SELECTED | TVIS_CUT | TVIS_DROPHILITED | TVIS_EXPANDED;
    item.state = State(slot, item.stateMask);
    item.iImage = m_pModel->Image(slot);
    item.iSelectedImage = m_pModel->SelectedImage(slot);
}

bool TreeWidget::GetItem(TVITEMW& item) const
{
    const Slot slot = Item(item.hItem);
    if (slot == TreeModel::kNone)
        return false;
    if (item.mask & TVIF_TEXT) {
        // A missing buffer fails the whole call before any other field is written.
        if (!item.pszText || item.cchTextMax <= 0)
            return false;
        CopyCut(m_pModel->Label(slot), item.pszText, item.cchTextMax);
    }
    if (item.mask & TVIF_IMAGE)
        item.iImage = m_pModel->Image(slot);
    if (item.mask & TVIF_SELECTEDIMAGE)
        item.iSelectedImage = m_pModel->SelectedImage(slot);
    if (item.mask & TVIF_PARAM)
        item.lParam = m_pModel->Param(slot);
    // An empty stateMask asks for every state bit, not for none.
    if (item.mask & TVIF_STATE)
        item.state = State(slot, item.stateMask ? item.stateMask : ~0u);
    if (item.mask & TVIF_CHILDREN)
        item.cChildren = m_pModel->ChildCount(slot) > 0 ? 1 : 0;
    return true;
}

bool TreeWidget::SetItem(const TVITEMW& item)
{
    const Slot slot = Item(item.hItem);
    if (slot == TreeModel::kNone)
        return false;
    bool bChanged = false;
    if (item.mask & TVIF_TEXT) {
        // A refused text ends the call here, so nothing else in the request is applied.
        if (!m_pModel->SetLabel(slot, FromWide(item.pszText)))
            return false;
        bChanged = true;
    }
    if (item.mask & TVIF_IMAGE) {
        m_pModel->SetImage(slot, item.iImage);
        bChanged = true;
    }
    if (item.mask & TVIF_SELECTEDIMAGE) {
        m_pModel->SetSelectedImage(slot, item.iSelectedImage);
        bChanged = true;
    }
    // The item data is the system's own mark: no repaint, no signal.
    if (item.mask & TVIF_PARAM)
        m_pModel->SetParam(slot, item.lParam);
    if ((item.mask & TVIF_CHILDREN) && m_pModel->ForcesChildren(slot) != (item.cChildren > 0)) {
        m_pModel->SetForcesChildren(slot, item.cChildren > 0);
        // The view keeps whether a row has a button; a new layout asks again.
        scheduleDelayedItemsLayout();
    }
    // Text and images are announced together, once, after all of them are set.
    if (bChanged)
        m_pModel->Changed(slot);
    if (item.mask & TVIF_STATE) {
        if (item.stateMask & TVIS_CUT)
            m_pModel->SetDimmed(slot, (item.state & TVIS_CUT) != 0);
        if (item.stateMask & TVIS_EXPANDED)
            Expand(slot, (item.state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
        // Clearing the bit on an item that is not the target passes the present target back in,
        // which SelectDropHilite takes as no change. So one item cannot clear another's highlight.
        if (item.stateMask & TVIS_DROPHILITED)
            SelectDropHilite(
                (item.state & TVIS_DROPHILITED) ? slot : (DropHilite() == slot ? TreeModel::kNone : DropHilite()));
        // The caret can be given this way but not taken away. It comes last because the owner
        // hears of it and may delete the item; the slot is not used after it.
        if ((item.stateMask & TVIS_SELECTED) && (item.state & TVIS_SELECTED))
            SelectCaret(slot);
    }
    return true;
}

void TreeWidget::OnExpandedChanged(const QModelIndex& index, bool bExpanded)
{
    // Only the user's opening and closing is reported. Expand and SelectCaret set
    // m_bExpandingByCall around their own.
    if (m_bDying || m_bExpandingByCall)
        return;
    NMTREEVIEWW nm{};
    nm.action = bExpanded ? TVE_EXPAND : TVE_COLLAPSE;
    FillItem(nm.itemNew, TreeModel::SlotOf(index));
    Send(nm.hdr, TVN_ITEMEXPANDEDW);
}

bool TreeWidget::Expand(Slot slot, UINT nCode)
{
    if (slot == TreeModel::kNone)
        return false;
    bool bExpand;
    // The low two bits hold the action, and modifier flags above them are dropped: TVE_COLLAPSE
    // with TVE_COLLAPSERESET just collapses, and the children stay. An action of 0 is refused.
    switch (nCode & 0x3) {
    case TVE_EXPAND:
        bExpand = true;
        break;
    case TVE_COLLAPSE:
        bExpand = false;
        break;
    case TVE_TOGGLE:
        bExpand = !IsExpanded(slot);
        break;
    default:
        return false;
    }
    m_bExpandingByCall = true;
    setExpanded(m_pModel->IndexOf(slot), bExpand);
    m_bExpandingByCall = false;
    return true;
}

void TreeWidget::Reveal(Slot slot)
{
    // The walk starts at the parent, so the item itself stays open or closed as it was. Scrolling
    // waits until the ancestors are open, since a row inside a closed one has no place on screen.
    for (Slot p = m_pModel->Parent(slot); p != TreeModel::kNone; p = m_pModel->Parent(p))
        Expand(p, TVE_EXPAND);
    ScrollTo(slot);
}

// Callers pass the hdr member of a larger structure such as NMTREEVIEWW, and the receiver reaches
// the rest through the same address, so that structure must live until this returns. Without a
// window the answer is 0.
LRESULT TreeWidget::Send(NMHDR& hdr, UINT nCode)
{
    if (m_bDying || !m_pWnd)
        return 0;
    hdr.code = nCode;
    return WindowBridge::Notify(m_pWnd, &hdr);
}

// ---- Geometry --------------------------------------------------------------------------

QRect TreeWidget::LabelRect(Slot slot) const
{
    QRect row = RowRect(slot);
    if (!row.isValid())
        return QRect();
    // The result is in viewport coordinates. With 16-pixel images the label starts 22 pixels into
    // the row: a row at x 40 has its label at 62. Without an image list it starts at the row's
    // edge.
    const int iconWidth = m_pImages ? iconSize().width() + 6 : 0;
    const int textWidth = fontMetrics().horizontalAdvance(m_pModel->LabelString(slot)) + 8;
    return QRect(row.left() + iconWidth, row.top(), textWidth, row.height());
}

QRect TreeWidget::ItemFrame(Slot slot) const
{
    const QRect row = RowRect(slot);
    const QRect label = LabelRect(slot);
    if (!row.isValid() || !label.isValid())
        return QRect();
    return QRect(row.topLeft(), label.bottomRight());
}

HTREEITEM TreeWidget::HitTest(QPoint client, UINT* pFlags) const
{
    // The point comes relative to the whole widget, while SlotAt and LabelRect work in the
    // viewport.
    const QPoint pos = viewport()->mapFrom(this, client);
    Slot slot = SlotAt(pos);
    UINT flags = TVHT_NOWHERE;
    if (slot != TreeModel::kNone) {
        const QRect label = LabelRect(slot);
        if (label.contains(pos))
            flags = TVHT_ONITEMLABEL;
        else if (m_pImages && pos.x() < label.left() && pos.x() >= label.left() - iconSize().width() - 6)
            flags = TVHT_ONITEMICON;
        else
            slot = TreeModel::kNone;
    }
    if (pFlags)
        *pFlags = flags;
    return Handle(slot);
}

bool TreeWidget::ItemRect(Slot slot, RECT& rect, bool bTextOnly) const
{
    if (slot == TreeModel::kNone)
        return false;
    QRect r = bTextOnly ? LabelRect(slot) : RowRect(slot);
    if (!r.isValid())
        return false;
    r.moveTopLeft(viewport()->mapTo(this, r.topLeft()));
    // A RECT's right and bottom lie just outside, while QRect::right() is the last pixel inside.
    // Left 10 and width 20 must give 30, not 29, hence the sums.
    rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

void TreeWidget::SetIndent(UINT nIndent)
{
    // Below the width of an image the children would stand under their parent's icon.
    constexpr int kSmallest = 16;
    // The upper limit is applied while the value is unsigned, so a huge one cannot turn negative
    // in the cast: 5 gives 16, 40 stays 40 and 1000 gives 256.
    setIndentation(std::max(kSmallest, static_cast<int>(std::min<UINT>(nIndent, 256))));
}

// ---- The look --------------------------------------------------------------------------

CImageList* TreeWidget::SetImages(CImageList* pImageList)
{
    CImageList* pPrevious = m_pImageList;
    m_pImageList = pImageList;
    m_pImages = pImageList ? pImageList->GetSafeHandle() : nullptr;
    // The cached icons were built from the previous list's images, and the same indices would
    // bring them back. The previous list is handed to the caller, not deleted.
    m_icons.clear();
    if (m_pImages && m_pImages->cx > 0)
        setIconSize(QSize(m_pImages->cx, m_pImages->cy));
    viewport()->update();
    return pPrevious;
}

QIcon TreeWidget::IconFor(int iImage, int iSelectedImage) const
{
    if (!m_pImages)
        return QIcon();
    // Both indices share one key, the selected image in the upper half: 2 and 3 give 3 * 2^32 + 2.
    // The casts to quint32 keep an index of -1 from spreading its sign bits over the other half.
    const quint64 key = static_cast<quint32>(iImage) |
                        (static_cast<quint64>(static_cast<quint32>(iSelectedImage)) << 32);
    auto found = m_icons.constFind(key);
    if (found != m_icons.constEnd())
        return found.value();
    QIcon icon;
    const QPixmap* pNormal = m_pImages->Image(iImage);
    const QPixmap* pSelected = m_pImages->Image(iSelectedImage);
    if (pNormal)
        icon.addPixmap(*pNormal, QIcon::Normal);
    // Without a selected image the normal one stands in for it. If both are missing, the empty
    // icon is cached too and the lookup is not repeated.
    if (pSelected || pNormal)
        icon.addPixmap(pSelected ? *pSelected : *pNormal, QIcon::Selected);
    m_icons.insert(key, icon);
    return icon;
}

QPixmap TreeWidget::DragPixmap(Slot slot) const
{
    const QModelIndex index = m_pModel->IndexOf(slot);
    if (!index.isValid())
        return QPixmap();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The picture shows the plain item, whatever state the view is in at the moment.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    // A plain delegate: the tree's own would draw a drop target highlighted.
    QStyledItemDelegate plain;
    const QSize size = plain.sizeHint(option, index);
    if (size.isEmpty())
        return QPixmap();
    option.rect = QRect(QPoint(0, 0), size);
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones: 100 by 20 at ratio 2 is
    // 200 by 40 pixels, and the delegate still draws into 100 by 20.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    plain.paint(&painter, option, index);
    return pixmap;
}

void TreeWidget::changeEvent(QEvent* event)
{
    // The control's window text is not shown: a screen reader names the control by it, as
    // it does the header (hidden, yet read out with the rows).
    if (event->type() == QEvent::WindowTitleChange) {
        setAccessibleName(windowTitle());
        m_pModel->SetHeader(windowTitle());
    }
    QTreeView::changeEvent(event);
}

void TreeWidget::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // Without the style the whole branch area stays empty, as the base call draws the lines as
    // well as the buttons.
    if (m_dwStyle & TVS_HASBUTTONS)
        QTreeView::drawBranches(painter, rect, index);
}
