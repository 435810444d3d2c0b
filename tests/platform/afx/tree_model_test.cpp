// The tree's item store: handles that stay dead once their item is gone, labels of every
// length, and the size of an item.
#include "platform/afx/tree_model.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

namespace {

using Slot = TreeModel::Slot;
constexpr TreeModel::Place kLast{};
// kNone here means that no sibling is named; the label decides the position.
constexpr TreeModel::Place kSorted{TreeModel::Place::Sorted, TreeModel::kNone};

TEST(TreeModelTest, ADeletedItemsHandleStaysDeadWhenItsSlotIsReused)
{
    TreeModel model(nullptr);
    const Slot parent = model.Insert(TreeModel::kNone, kLast, u"parent", {});
    const Slot child = model.Insert(parent, kLast, u"child", {});
    const HTREEITEM hParent = model.Handle(parent);
    const HTREEITEM hChild = model.Handle(child);
    ASSERT_EQ(model.Find(hParent), parent);
    ASSERT_EQ(model.Find(hChild), child);

    // Removing the parent takes the child too, which frees two slots with one call.
    model.Remove(parent);
    EXPECT_EQ(model.Find(hParent), TreeModel::kNone);
    EXPECT_EQ(model.Find(hChild), TreeModel::kNone) << "a child goes with its parent";
    EXPECT_EQ(model.Count(), 0u);

    // The freed slots are taken again, under new handles; the old ones still name nothing.
    std::vector<HTREEITEM> later;
    // Four inserts are more than the two freed slots, so both can be taken again and new ones are
    // needed as well.
    for (int i = 0; i < 4; ++i)
        later.push_back(model.Handle(model.Insert(TreeModel::kNone, kLast, u"later", {})));
    for (HTREEITEM h : later) {
        EXPECT_NE(model.Find(h), TreeModel::kNone);
        EXPECT_NE(h, hParent);
        EXPECT_NE(h, hChild);
    }
    EXPECT_EQ(model.Find(hParent), TreeModel::kNone);
    EXPECT_EQ(model.Find(hChild), TreeModel::kNone);

    // Clearing must kill handles just as Remove does, and the insert after it must not hand out
    // one of the old values.
    model.Clear();
    for (HTREEITEM h : later)
        EXPECT_EQ(model.Find(h), TreeModel::kNone);
    const HTREEITEM hAfterClear = model.Handle(model.Insert(TreeModel::kNone, kLast, u"again", {}));
    for (HTREEITEM h : later)
        EXPECT_NE(h, hAfterClear);
}

TEST(TreeModelTest, NoCodeOrForgedValueNamesAnItem)
{
    TreeModel model(nullptr);
    const Slot slot = model.Insert(TreeModel::kNone, kLast, u"item", {});
    const HTREEITEM h = model.Handle(slot);
    // A handle carries the slot in its low 32 bits and a generation above them, so a reused slot
    // gets a different handle. The shifts and masks below need a 64-bit uintptr_t.
    const auto value = reinterpret_cast<std::uintptr_t>(h);
    for (HTREEITEM forged : {static_cast<HTREEITEM>(nullptr), TVI_ROOT, TVI_FIRST, TVI_LAST, TVI_SORT,
                             reinterpret_cast<HTREEITEM>(value & 0xFFFFFFFFu),                // the slot alone
                             reinterpret_cast<HTREEITEM>(value + (std::uintptr_t{1} << 32)),  // a later generation
                             reinterpret_cast<HTREEITEM>(value + 1),                          // a slot never used
                             reinterpret_cast<HTREEITEM>(value & ~std::uintptr_t{0xFFFFFFFFu})}) {  // the root's
        EXPECT_EQ(model.Find(forged), TreeModel::kNone) << reinterpret_cast<std::uintptr_t>(forged);
    }
    // The genuine handle still works after all the failed lookups.
    EXPECT_EQ(model.Find(h), slot);
}

TEST(TreeModelTest, LabelsOfEveryLengthAreKeptWhole)
{
    TreeModel model(nullptr);
    // Around the length that still fits in the item itself.
    const std::vector<std::u16string> labels = {u"", u"a", std::u16string(12, u'x'), std::u16string(13, u'y'),
                                                std::u16string(300, u'z')};
    // Five labels against five give 25 pairs, so a label is replaced by a shorter, a longer and an
    // equal one, on both sides of the step from 12 to 13 characters.
    for (const auto& first : labels) {
        for (const auto& second : labels) {
            const Slot slot = model.Insert(TreeModel::kNone, kLast, first, {});
            ASSERT_NE(slot, TreeModel::kNone);
            EXPECT_EQ(model.Label(slot).toString().toStdU16String(), first);
            ASSERT_TRUE(model.SetLabel(slot, second));
            EXPECT_EQ(model.Label(slot).toString().toStdU16String(), second);
            model.Remove(slot);
        }
    }
}

TEST(TreeModelTest, SortedInsertsKeepRowsRightForEveryIndex)
{
    TreeModel model(nullptr);
    const Slot parent = model.Insert(TreeModel::kNone, kLast, u"p", {});
    std::vector<Slot> inserted;
    for (int i = 0; i < 200; ++i) {
        // Both letters depend on i modulo 26 alone, so 200 inserts use 26 labels and repeat them:
        // i = 1 gives "nlb", and i = 26 gives "naa" again like i = 0. Since 37 % 26 is 11, the
        // first letter jumps about and inserts land in the middle as well as at the end.
        const std::u16string label = u"n" + std::u16string(1, static_cast<char16_t>(u'a' + (i * 37) % 26)) +
                                     std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
        inserted.push_back(model.Insert(parent, kSorted, label, {}));
    }
    const QModelIndex parentIndex = model.IndexOf(parent);
    ASSERT_EQ(model.rowCount(parentIndex), 200);
    for (Slot slot : inserted) {
        // Asked for after all inserts, because a sorted insert shifts the rows behind it while the
        // slot stays the same.
        const QModelIndex index = model.IndexOf(slot);
        // Row to index and back must agree, or a view would show one item and act on another.
        EXPECT_EQ(model.index(index.row(), 0, parentIndex), index);
        EXPECT_EQ(model.parent(index), parentIndex);
    }
    for (int row = 1; row < 200; ++row) {
        const QString a = model.index(row - 1, 0, parentIndex).data().toString();
        const QString b = model.index(row, 0, parentIndex).data().toString();
        // Neighbours may be equal, as labels repeat; upper and lower case count as the same.
        EXPECT_LE(QString::compare(a, b, Qt::CaseInsensitive), 0);
    }
}

// A folder tree of half a million items must fit in a small share of the machine.
TEST(TreeModelTest, AnItemWithATypicalLabelTakesFewBytes)
{
    TreeModel model(nullptr);
    const Slot parent = model.Insert(TreeModel::kNone, kLast, u"p", {});
    constexpr int kItems = 100000;
    // Bytes in use according to glibc's allocator, taken after the parent exists so that just the
    // items are measured.
    const std::size_t before = mallinfo2().uordblks;
    char16_t label[] = u"folder 0000";
    for (int i = 0; i < kItems; ++i) {
        // Writes the last four digits of i from right to left: 1234 gives "folder 1234" and 12345
        // gives "folder 2345". The label has 11 characters, so it stays below the 12 tried in the
        // label test.
        for (int d = 0, n = i; d < 4; ++d, n /= 10)
            label[10 - d] = static_cast<char16_t>(u'0' + n % 10);
        ASSERT_NE(model.Insert(parent, kLast, label, {}), TreeModel::kNone);
    }
    const std::size_t after = mallinfo2().uordblks;
    // Both values are unsigned, so a difference below zero would wrap to a huge number.
    if (after <= before)
        GTEST_SKIP() << "the allocator does not report its use here";
    const double perItem = static_cast<double>(after - before) / kItems;
    std::printf("[ memory ] %.1f bytes per item\n", perItem);
    // At 100 bytes an item, half a million items come to 50 million bytes.
    EXPECT_LT(perItem, 100.0);
}

}  // namespace
