/*
 * Keeps a tree of labelled items in numbered slots and shows it to Qt's views as a one-column item
 * model. Callers hold opaque handles that Find turns back into slots, and a model index carries
 * the slot as its internal id. Slot 0, which is also kNone, is the invisible root, so top-level
 * items have it as parent. Released slots are chained through their parent field and handed out
 * again under a new generation. Row numbers stored in nodes are only guesses, which RowOf checks
 * and mends. Changes to the child arrays run between Qt's begin and end calls.
 */
#include "platform/afx/tree_model.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include <QGuiApplication>
#include <QPalette>

static_assert(sizeof(void*) == 8, "a handle packs a slot and its generation into a pointer");

namespace {

// A live item's generation never reaches this: its handle stays clear of the TVI_ codes,
// whose high halves are all ones, and a slot that has used every generation is retired.
constexpr std::uint32_t kLastGeneration = 0x7FFFFFFF;

// The order of TVI_SORT: without regard to case first, so that "apple" and "Apple" stand
// together, then by case, so that the order is total.
int CompareLabels(QStringView a, QStringView b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c : a.compare(b, Qt::CaseSensitive);
}

}  // namespace

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    // Slot 0, the invisible root: never live, so no handle names it.
    Allocate();
}

TreeModel::~TreeModel()
{
    // Walks every slot ever handed out, not the tree. Released slots have lost kLive and hold a
    // null child array, while the root is not live but may own an array, hence the free outside
    // the test.
    for (Slot slot = 0; slot < m_nSlots; ++slot) {
        Node& node = NodeAt(slot);
        if (node.flags & kLive)
            DropLabel(node);
        std::free(node.children);
    }
}

void TreeModel::SetHeader(const QString& header)
{
    m_header = header;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

TreeModel::Slot TreeModel::Allocate()
{
    Slot slot;
    if (m_freeHead != kNone) {
        slot = m_freeHead;
        // In a free slot the parent field is the link to the next free one.
        m_freeHead = NodeAt(slot).parent;
    } else {
        if (m_nSlots == 0xFFFFFFFFu)
            return kNone;
        // A new chunk is added only when the next slot number falls beyond the last one. Existing
        // nodes are not copied, so references to them outlast an Allocate.
        if ((m_nSlots >> kChunkShift) >= m_chunks.size()) {
            auto* pChunk = new (std::nothrow) Node[kChunk];
            if (!pChunk)
                return kNone;
            m_chunks.emplace_back(pChunk);
        }
        slot = m_nSlots++;
        Node& node = NodeAt(slot);
        std::memset(static_cast<void*>(&node), 0, sizeof(Node));
        node.generation = 1;
    }
    Node& node = NodeAt(slot);
    // The generation must survive the wipe. If it started again at 1, an old handle to this slot
    // could match the new item.
    const std::uint32_t generation = node.generation;
    Slot* children = node.children;
    std::memset(static_cast<void*>(&node), 0, sizeof(Node));
    node.generation = generation;
    node.children = children;  // kept from the slot's last item, empty
    return slot;
}

void TreeModel::Release(Slot slot)
{
    Node& node = NodeAt(slot);
    DropLabel(node);
    std::free(node.children);
    node.children = nullptr;
    node.nChildren = 0;
    node.flags = 0;
    --m_nLive;
    // A retired slot is not chained, so Allocate never returns it again. Its live flag is already
    // cleared, so its last handle finds nothing.
    if (node.generation >= kLastGeneration)
        return;
    ++node.generation;
    node.parent = m_freeHead;
    m_freeHead = slot;
}

void TreeModel::ReleaseSubtree(Slot slot)
{
    // Iterative: a deep tree must not exhaust the stack.
    std::vector<Slot> stack{slot};
    while (!stack.empty()) {
        const Slot top = stack.back();
        stack.pop_back();
        const Node& node = NodeAt(top);
        // The children are copied to the stack before Release frees the array they are read from.
        stack.insert(stack.end(), node.children, node.children + node.nChildren);
        Release(top);
    }
}

// Overwrites the label fields without freeing an earlier heap text, so the node must hold none
// that it still owns. On failure the node is unchanged.
bool TreeModel::StoreLabel(Node& node, QStringView label)
{
    const auto length = static_cast<std::size_t>(label.size());
    if (length > 0xFFFFFFFFu)
        return false;
    if (length <= kInline) {
        std::copy_n(reinterpret_cast<const char16_t*>(label.utf16()), length, node.inlineText);
    } else {
        auto* pText = static_cast<char16_t*>(std::malloc(length * sizeof(char16_t)));
        if (!pText)
            return false;
        std::copy_n(reinterpret_cast<const char16_t*>(label.utf16()), length, pText);
        node.heapText = pText;
    }
    node.labelLength = static_cast<std::uint32_t>(length);
    return true;
}

void TreeModel::DropLabel(Node& node)
{
    // The length alone tells which storage is in use: above kInline the text is on the heap and
    // owned by the node.
    if (node.labelLength > kInline)
        std::free(node.heapText);
    node.labelLength = 0;
}

// Makes room for one more child. The capacity is not stored but follows from the count: there is
// always room up to the next power of two, so only a count of 0 or a power of two needs a realloc.
// With 4 children the array becomes 8 wide, and the 6th, 7th and 8th then go in without another
// call.
bool TreeModel::Grow(Node& parent)
{
    const std::uint32_t n = parent.nChildren;
    if (n == 0xFFFFFFFFu)
        return false;
    if (n != 0 && !std::has_single_bit(n))
        return true;
    const std::size_t room = n == 0 ? 1 : std::size_t{n} * 2;
    auto* pGrown = static_cast<Slot*>(std::realloc(parent.children, room * sizeof(Slot)));
    if (!pGrown)
        return false;
    parent.children = pGrown;
    return true;
}

// Needs a successful Grow first. Later siblings keep their old row guesses, which RowOf puts right
// when asked.
void TreeModel::InsertChild(Node& parent, int row, Slot child)
{
    const std::uint32_t n = parent.nChildren;
    std::memmove(parent.children + row + 1, parent.children + row,
                 (n - static_cast<std::uint32_t>(row)) * sizeof(Slot));
    parent.children[row] = child;
    parent.nChildren = n + 1;
}

void TreeModel::RemoveChild(Node& parent, int row)
{
    const std::uint32_t n = parent.nChildren;
    std::memmove(parent.children + row, parent.children + row + 1,
                 (n - static_cast<std::uint32_t>(row) - 1) * sizeof(Slot));
    parent.nChildren = n - 1;
}

// Null, an unknown slot, a released item and an outdated generation all give kNone, so a handle
// kept after its item is gone does not reach the slot's next item.
TreeModel::Slot TreeModel::Find(HTREEITEM hItem) const
{
    const auto value = reinterpret_cast<std::uintptr_t>(hItem);
    const auto slot = static_cast<Slot>(value & 0xFFFFFFFFu);
    const auto generation = static_cast<std::uint32_t>(value >> 32);
    if (slot == kNone || slot >= m_nSlots)
        return kNone;
    const Node& node = NodeAt(slot);
    return (node.flags & kLive) && node.generation == generation ? slot : kNone;
}

HTREEITEM TreeModel::Handle(Slot slot) const
{
    if (slot == kNone)
        return nullptr;
    // Slot 5 in generation 2 becomes 0x0000000200000005.
    const std::uintptr_t value = (std::uintptr_t{NodeAt(slot).generation} << 32) | slot;
    return reinterpret_cast<HTREEITEM>(value);
}

void TreeModel::Renumber(const Node& parent) const
{
    for (std::uint32_t i = 0; i < parent.nChildren; ++i)
        NodeAt(parent.children[i]).row = i;
}

int TreeModel::RowOf(Slot slot) const
{
    const Node& node = NodeAt(slot);
    const Node& parent = NodeAt(node.parent);
    // The guess holds only if the parent's array has this slot at that row. After an insertion at
    // row 0, the item formerly there still says 0 but finds the newcomer in its place, so the
    // siblings are renumbered.
    if (node.row < parent.nChildren && parent.children[node.row] == slot)
        return static_cast<int>(node.row);
    // One pass puts every sibling's guess right, so that walking them costs no search each.
    Renumber(parent);
    return static_cast<int>(node.row);
}

bool TreeModel::IsInSubtree(Slot slot, Slot top) const
{
    if (slot == kNone || top == kNone)
        return false;
    for (; slot != kNone; slot = NodeAt(slot).parent) {
        if (slot == top)
            return true;
    }
    return false;
}

TreeModel::Slot TreeModel::Insert(Slot parentSlot, Place place, QStringView label, const Fields& fields)
{
    const Slot slot = Allocate();
    if (slot == kNone)
        return kNone;
    Node& node = NodeAt(slot);
    if (!StoreLabel(node, label)) {
        // The slot was never live and no handle to it was given out, so it goes straight back to
        // the free list. Release would lower m_nLive, which has not been raised yet.
        node.parent = m_freeHead;
        m_freeHead = slot;
        return kNone;
    }
    node.flags = fields.bForceChildren ? kLive | kForceChildren : kLive;
    node.lParam = fields.lParam;
    node.iImage = fields.iImage;
    node.iSelectedImage = fields.iSelectedImage;
    ++m_nLive;
    Node& parent = NodeAt(parentSlot);
    const int count = static_cast<int>(parent.nChildren);
    int row = count;
    switch (place.kind) {
    case Place::First:
        row = 0;
        break;
    // Relies on the siblings already standing in CompareLabels order; equal labels go after those
    // present. For "banana" among "apple", "cherry", "plum", mid 1 gives hi = 1, then mid 0 gives
    // lo = 1, so the row is 1.
    case Place::Sorted: {
        // Binary search among the siblings: filling a folder of many subfolders stays
        // n log n.
        const QStringView mine = Label(slot);
        int lo = 0;
        int hi = count;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (CompareLabels(mine, Label(parent.children[mid])) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        row = lo;
        break;
    }
    case Place::After:
        // If the named sibling is none or belongs to another parent, the row stays at the count
        // and the item goes last.
        if (place.after != kNone && NodeAt(place.after).parent == parentSlot)
            row = RowOf(place.after) + 1;
        break;
    case Place::Last:
        break;
    }
    // Room is made before beginInsertRows, so that a failed allocation returns without an
    // insertion announced to the views.
    if (!Grow(parent)) {
        Release(slot);
        return kNone;
    }
    beginInsertRows(IndexOf(parentSlot), row, row);
    InsertChild(NodeAt(parentSlot), row, slot);
    Node& inserted = NodeAt(slot);
    // Set before endInsertRows, because views may ask for the new item's index and parent as soon
    // as that signals.
    inserted.parent = parentSlot;
    inserted.row = static_cast<std::uint32_t>(row);
    endInsertRows();
    return slot;
}

void TreeModel::Remove(Slot slot)
{
    // Parent and row are read first: Release reuses the parent field for the free list. The slot
    // must be a live item, not the root.
    const Slot parentSlot = NodeAt(slot).parent;
    const int row = RowOf(slot);
    beginRemoveRows(IndexOf(parentSlot), row, row);
    RemoveChild(NodeAt(parentSlot), row);
    ReleaseSubtree(slot);
    endRemoveRows();
}

void TreeModel::Clear()
{
    beginResetModel();
    Node& root = NodeAt(kNone);
    for (std::uint32_t i = 0; i < root.nChildren; ++i)
        ReleaseSubtree(root.children[i]);
    // The root keeps its array for later children; only the count is reset.
    root.nChildren = 0;
    endResetModel();
}

QStringView TreeModel::Label(Slot slot) const
{
    const Node& node = NodeAt(slot);
    const char16_t* pText = node.labelLength > kInline ? node.heapText : node.inlineText;
    return QStringView(pText, static_cast<qsizetype>(node.labelLength));
}

// The new text is stored in a copy of the node first, so a failed allocation leaves the old label
// whole, and the label passed in may even view the node's own text. Views are not told; that takes
// a call to Changed.
bool TreeModel::SetLabel(Slot slot, QStringView label)
{
    Node& node = NodeAt(slot);
    Node changed = node;
    if (!StoreLabel(changed, label))
        return false;
    DropLabel(node);
    node.labelLength = changed.labelLength;
    if (changed.labelLength > kInline)
        node.heapText = changed.heapText;
    else
        std::copy_n(changed.inlineText, changed.labelLength, node.inlineText);
    return true;
}

void TreeModel::Changed(Slot slot)
{
    const QModelIndex index = IndexOf(slot);
    emit dataChanged(index, index);
}

void TreeModel::SetForcesChildren(Slot slot, bool bForce)
{
    Node& node = NodeAt(slot);
    node.flags = bForce ? (node.flags | kForceChildren) : (node.flags & ~kForceChildren);
}

void TreeModel::SetDimmed(Slot slot, bool bDimmed)
{
    Node& node = NodeAt(slot);
    // An unchanged state returns early, which spares the views a repaint.
    if (((node.flags & kDimmed) != 0) == bDimmed)
        return;
    node.flags = bDimmed ? (node.flags | kDimmed) : (node.flags & ~kDimmed);
    Changed(slot);
}

QModelIndex TreeModel::IndexOf(Slot slot) const
{
    if (slot == kNone)
        return QModelIndex();
    return createIndex(RowOf(slot), 0, static_cast<quintptr>(slot));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node& node = NodeAt(SlotOf(parent));
    if (column != 0 || row < 0 || static_cast<std::uint32_t>(row) >= node.nChildren)
        return QModelIndex();
    const Slot slot = node.children[row];
    // The row is known here, so storing it saves RowOf a renumbering later.
    NodeAt(slot).row = static_cast<std::uint32_t>(row);
    return createIndex(row, 0, static_cast<quintptr>(slot));
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    const Slot slot = SlotOf(index);
    // A top-level item's parent is slot 0, for which IndexOf gives the invalid index, as Qt
    // expects.
    return slot == kNone ? QModelIndex() : IndexOf(NodeAt(slot).parent);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return ChildCount(SlotOf(parent));
}

int TreeModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

bool TreeModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return false;
    const Slot slot = SlotOf(parent);
    // An item marked with kForceChildren reports children while it has no rows, so a view can
    // offer to expand it before it is filled.
    return ChildCount(slot) > 0 || (slot != kNone && ForcesChildren(slot));
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    const Slot slot = SlotOf(index);
    if (slot == kNone || index.column() != 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return LabelString(slot);
    case Qt::DecorationRole:
        // Without an icon source the item has no decoration.
        return m_iconSource ? m_iconSource(Image(slot), SelectedImage(slot)) : QVariant();
    case Qt::ForegroundRole:
        // As the palette draws what cannot be used now.
        if (IsDimmed(slot))
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section != 0 || orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QVariant();
    return m_header;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
