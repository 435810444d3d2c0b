// Inside the platform only: the items of a tree control and the Qt model over them. A tree
// may hold every folder of a large device, so an item is a small node in slot storage, and
// an HTREEITEM is its slot with the slot's generation: a handle is checked without a lookup
// table, and the handle of a deleted item never names a later one.
#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/afx/treectrl.h"

class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // An item's slot; 0 is the invisible root above the top-level items and names no item.
    using Slot = std::uint32_t;
    static constexpr Slot kNone = 0;

    // Where an inserted item goes among its siblings.
    struct Place {
        enum Kind { First, Last, Sorted, After } kind = Last;
        Slot after = kNone;
    };

    // The view's icon for an item's images, so that the model stays free of image lists.
    using IconSource = std::function<QVariant(int iImage, int iSelectedImage)>;

    explicit TreeModel(QObject* parent);
    ~TreeModel() override;

    void SetIconSource(IconSource source) { m_iconSource = std::move(source); }
    void SetHeader(const QString& header);

    // kNone for a handle that names no live item (null and the TVI_ codes among them).
    Slot Find(HTREEITEM hItem) const;
    HTREEITEM Handle(Slot slot) const;

    // What an item holds besides its label.
    struct Fields {
        LPARAM lParam = 0;
        int iImage = 0;
        int iSelectedImage = 0;
        bool bForceChildren = false;
    };

    // kNone when memory runs out.
    Slot Insert(Slot parent, Place place, QStringView label, const Fields& fields);
    void Remove(Slot slot);
    void Clear();
    std::size_t Count() const { return m_nLive; }

    Slot Parent(Slot slot) const { return NodeAt(slot).parent; }
    int ChildCount(Slot slot) const { return static_cast<int>(NodeAt(slot).nChildren); }
    Slot Child(Slot slot, int row) const { return NodeAt(slot).children[row]; }
    int RowOf(Slot slot) const;
    bool IsInSubtree(Slot slot, Slot top) const;

    QStringView Label(Slot slot) const;
    QString LabelString(Slot slot) const { return Label(slot).toString(); }
    // False when memory runs out; the label is then unchanged.
    bool SetLabel(Slot slot, QStringView label);
    LPARAM Param(Slot slot) const { return NodeAt(slot).lParam; }
    void SetParam(Slot slot, LPARAM lParam) { NodeAt(slot).lParam = lParam; }
    int Image(Slot slot) const { return NodeAt(slot).iImage; }
    int SelectedImage(Slot slot) const { return NodeAt(slot).iSelectedImage; }
    void SetImage(Slot slot, int iImage) { NodeAt(slot).iImage = iImage; }
    void SetSelectedImage(Slot slot, int iSelectedImage) { NodeAt(slot).iSelectedImage = iSelectedImage; }
    // Repaints the item after a change of its label or images.
    void Changed(Slot slot);
    // A button before the item although it has no children yet: the owner fills it when it opens.
    bool ForcesChildren(Slot slot) const { return (NodeAt(slot).flags & kForceChildren) != 0; }
    void SetForcesChildren(Slot slot, bool bForce);
    bool IsDimmed(Slot slot) const { return (NodeAt(slot).flags & kDimmed) != 0; }
    void SetDimmed(Slot slot, bool bDimmed);

    QModelIndex IndexOf(Slot slot) const;
    static Slot SlotOf(const QModelIndex& index)
    {
        return index.isValid() ? static_cast<Slot>(index.internalId()) : kNone;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // 72 bytes: a label of up to kInline code units is kept in the node itself, a longer
    // one in an allocation of its own.
    static constexpr std::uint32_t kInline = 12;
    static constexpr std::uint8_t kLive = 0x01;
    static constexpr std::uint8_t kForceChildren = 0x02;
    static constexpr std::uint8_t kDimmed = 0x04;
    struct Node {
        LPARAM lParam;
        Slot* children;  // room for nChildren rounded up to a power of two
        Slot parent;     // the next free slot while the slot is free
        std::uint32_t generation;
        mutable std::uint32_t row;  // a guess, checked before use
        std::uint32_t nChildren;
        int iImage;
        int iSelectedImage;
        std::uint32_t labelLength;
        std::uint8_t flags;
        union {
            char16_t inlineText[kInline];
            char16_t* heapText;
        };
    };
    static constexpr std::size_t kChunkShift = 10;
    static constexpr std::size_t kChunk = std::size_t{1} << kChunkShift;

    Node& NodeAt(Slot slot) { return m_chunks[slot >> kChunkShift][slot & (kChunk - 1)]; }
    const Node& NodeAt(Slot slot) const { return m_chunks[slot >> kChunkShift][slot & (kChunk - 1)]; }
    Slot Allocate();
    void Release(Slot slot);
    void ReleaseSubtree(Slot slot);
    static bool StoreLabel(Node& node, QStringView label);
    static void DropLabel(Node& node);
    static bool Grow(Node& parent);
    static void InsertChild(Node& parent, int row, Slot child);
    static void RemoveChild(Node& parent, int row);
    void Renumber(const Node& parent) const;

    std::vector<std::unique_ptr<Node[]>> m_chunks;
    Slot m_nSlots = 0;
    Slot m_freeHead = kNone;
    std::size_t m_nLive = 0;
    IconSource m_iconSource;
    QString m_header;
};
