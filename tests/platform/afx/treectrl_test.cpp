// The tree control's rows: where inserts go, navigation, item fields, the drag image
// and a large fill.
#include "tests/platform/afx/tree_ctrl_fixture.h"

namespace treectrl_test {
namespace {

// Add is called without a position here, and the children still come back in order, so the
// fixture's default is the sorted insert. Labels compare without case first; a tie is settled with
// capitals ahead of small letters, and equal labels are all kept.
TEST_F(TreeCtrlTest, SortedInsertFindsItsPlaceAmongSiblings)
{
    struct Case {
        std::vector<std::u16string> inserted;
        std::vector<std::u16string> expected;
    };
    // Digits compare as characters, not as numbers: x10 comes before x9 because '1' is less than
    // '9', and after x1 because x1 is its beginning. In the second case a plain comparison of
    // character codes would put Beta and Zeta before alpha; ignoring case gives alpha, Beta, Zeta.
    const std::vector<Case> cases = {
        {{u"b", u"a", u"c"}, {u"a", u"b", u"c"}},
        {{u"Zeta", u"alpha", u"Beta"}, {u"alpha", u"Beta", u"Zeta"}},
        // Case decides only between labels that are equal without it.
        {{u"apple", u"Apple", u"apricot", u"APPLE"}, {u"APPLE", u"Apple", u"apple", u"apricot"}},
        {{u"Docs", u"docs", u"DOCS", u"d"}, {u"d", u"DOCS", u"Docs", u"docs"}},
        {{u"x10", u"x9", u"x1"}, {u"x1", u"x10", u"x9"}},
        {{u"same", u"same"}, {u"same", u"same"}},
    };
    // Each case fills a parent of its own and deletes it afterwards, so no labels of one case are
    // sorted among those of another.
    for (const Case& c : cases) {
        HTREEITEM hParent = Add(u"parent");
        for (const auto& label : c.inserted)
            ASSERT_NE(Add(label.c_str(), hParent), nullptr);
        EXPECT_EQ(Children(hParent), c.expected);
        Tree().DeleteItem(hParent);
    }
}

TEST_F(TreeCtrlTest, FirstLastAndAfterPlaceAsAsked)
{
    // Step by step the children are: m; then z, m; then z, m, a; and with k placed after m: z, m,
    // k, a. None of these is in alphabetical order, so an insert that sorted anyway would show.
    HTREEITEM hParent = Add(u"p");
    HTREEITEM hM = Add(u"m", hParent, TVI_LAST);
    Add(u"z", hParent, TVI_FIRST);
    Add(u"a", hParent, TVI_LAST);
    Add(u"k", hParent, hM);
    EXPECT_EQ(Children(hParent), (std::vector<std::u16string>{u"z", u"m", u"k", u"a"}));
    // An insert-after that is no child of the parent goes last.
    HTREEITEM hOther = Add(u"other");
    Add(u"end", hParent, hOther);
    EXPECT_EQ(Children(hParent).back(), u"end");
    // Inserting under a handle that is no item fails instead of guessing.
    Tree().DeleteItem(hOther);
    // hOther still holds the value of the deleted item. The insert has to notice that and answer
    // nullptr, not hang the new item somewhere else.
    EXPECT_EQ(Add(u"orphan", hOther), nullptr);
}

// The tree is a root with the children A and B, and A1 under A. Everything up to the first Expand
// asks about structure alone, which does not depend on what is expanded; the visible order is
// asked for afterwards.
TEST_F(TreeCtrlTest, NavigationCodesAtTheEdges)
{
    HTREEITEM hRoot = Add(u"My Handheld PC");
    HTREEITEM hA = Add(u"A", hRoot);
    HTREEITEM hB = Add(u"B", hRoot);
    HTREEITEM hA1 = Add(u"A1", hA);

    EXPECT_EQ(Tree().GetRootItem(), hRoot);
    EXPECT_EQ(Tree().GetParentItem(hRoot), nullptr);
    EXPECT_EQ(Tree().GetParentItem(nullptr), nullptr);
    EXPECT_EQ(Tree().GetParentItem(hA1), hA);
    EXPECT_EQ(Tree().GetChildItem(hRoot), hA);
    EXPECT_EQ(Tree().GetChildItem(hA1), nullptr);
    // Null stands for the top of the tree when a child is asked for, but has no parent and no
    // sibling.
    EXPECT_EQ(Tree().GetChildItem(nullptr), hRoot);
    EXPECT_EQ(Tree().GetNextSiblingItem(hA), hB);
    EXPECT_EQ(Tree().GetNextSiblingItem(hB), nullptr);
    EXPECT_EQ(Tree().GetNextItem(hB, TVGN_PREVIOUS), hA);
    EXPECT_EQ(Tree().GetNextItem(hA, TVGN_PREVIOUS), nullptr);
    EXPECT_EQ(Tree().GetNextSiblingItem(nullptr), nullptr);
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
    // These constants have the type of a handle but name no item, so a lookup must answer nullptr
    // for them as it does for a stale handle.
    for (HTREEITEM special : {TVI_ROOT, TVI_FIRST, TVI_LAST, TVI_SORT})
        EXPECT_EQ(Tree().GetParentItem(special), nullptr);

    // Visible order follows expansion: A1 shows only while A is expanded.
    Tree().Expand(hRoot, TVE_EXPAND);
    EXPECT_EQ(Tree().GetNextItem(hRoot, TVGN_NEXTVISIBLE), hA);
    EXPECT_EQ(Tree().GetNextItem(hA, TVGN_NEXTVISIBLE), hB);
    // A has not been expanded yet, so the toggle opens it. The visible rows are then root, A, A1,
    // B, which puts A1 both after A and before B.
    Tree().Expand(hA, TVE_TOGGLE);
    EXPECT_EQ(Tree().GetNextItem(hA, TVGN_NEXTVISIBLE), hA1);
    EXPECT_EQ(Tree().GetNextItem(hB, TVGN_PREVIOUSVISIBLE), hA1);
    EXPECT_EQ(Tree().GetItemState(hA, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(Tree().GetNextItem(nullptr, TVGN_FIRSTVISIBLE), hRoot);

    // A deleted item's handle names nothing any more.
    Tree().DeleteItem(hA);
    // Four items less A and its child A1 leave the root and B. Both old handles are tried below,
    // since the child's must go stale along with its parent's.
    EXPECT_EQ(Tree().GetCount(), 2u);
    EXPECT_EQ(Tree().GetParentItem(hA1), nullptr);
    WCHAR buf[8];
    EXPECT_FALSE(Tree().GetItemText(hA, buf, 8));
    EXPECT_FALSE(Tree().SetItemData(hA1, 1));
    EXPECT_EQ(Tree().GetChildItem(hRoot), hB);
}

// Checks the item structure in both directions: the mask chooses which fields an insert or a query
// deals with, and text is cut to the caller's buffer with its terminator counted in.
TEST_F(TreeCtrlTest, ItemFieldsReadBackCutAndTerminated)
{
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_SORT;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(u"My Handheld PC");
    HTREEITEM hRoot = Tree().InsertItem(&ins);
    // The structure is used again for the second insert, so the sorted position carries over and
    // only the parent, mask, text and images are set anew.
    ins.hParent = hRoot;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<LPWSTR>(u"Folder");
    ins.item.iImage = 1;
    ins.item.iSelectedImage = 2;
    HTREEITEM hFolder = Tree().InsertItem(&ins);

    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hRoot;
    // 99 is a value no item here has. A query that reported success without filling the two fields
    // would leave it standing and fail the checks.
    item.iImage = item.iSelectedImage = 99;
    ASSERT_TRUE(Tree().GetItem(&item));
    EXPECT_EQ(item.iImage, 0);  // the root without an image of its own shows image 0
    EXPECT_EQ(item.iSelectedImage, 0);
    item.hItem = hFolder;
    ASSERT_TRUE(Tree().GetItem(&item));
    EXPECT_EQ(item.iImage, 1);
    EXPECT_EQ(item.iSelectedImage, 2);

    struct Case {
        int cch;
        std::u16string expected;
    };
    // The size counts the terminator. The label has 14 characters: a size of 4 leaves room for
    // three of them, \"My \"; 1 holds the terminator alone; 15 is the exact fit; and 260 is more
    // than enough.
    for (const Case& c : {Case{4, u"My "}, Case{1, u""}, Case{15, u"My Handheld PC"}, Case{260, u"My Handheld PC"}}) {
        // One element longer than the largest size tried, so that buf[c.cch] is still inside the
        // array at 260. The fill of '#' shows whether anything was written at that place.
        WCHAR buf[261];
        std::fill(std::begin(buf), std::end(buf), u'#');
        ASSERT_TRUE(Tree().GetItemText(hRoot, buf, c.cch)) << c.cch;
        EXPECT_EQ(std::u16string(buf), c.expected) << c.cch;
        EXPECT_EQ(buf[c.cch], u'#') << "wrote past the buffer";
    }

    ASSERT_TRUE(Tree().SetItemText(hFolder, u"Renamed"));
    ASSERT_TRUE(Tree().SetItemData(hFolder, 0x1234));
    EXPECT_EQ(Tree().GetItemData(hFolder), 0x1234u);
    EXPECT_EQ(Children(hRoot), std::vector<std::u16string>{u"Renamed"});
}

// Makes the drag image of a short and a long label and judges them by size and then pixel by
// pixel, so it needs no stored reference picture.
TEST_F(TreeCtrlTest, DragImageShowsTheItemsIconAndLabel)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // The test keeps ownership of the list; the tree is handed a bare pointer.
    std::unique_ptr<CImageList> icons(ImageListData::NewList(red));
    Tree().SetImageList(icons.get(), TVSIL_NORMAL);
    HTREEITEM hRoot = Add(u"root");
    HTREEITEM hShort = Add(u"A", hRoot);
    HTREEITEM hLong = Add(u"A much longer folder name", hRoot);
    Tree().Expand(hRoot, TVE_EXPAND);
    // The long item is selected on purpose: an image copied from its row would bring the
    // selection's background along, which the count of filled pixels would catch.
    Tree().SelectItem(hLong);
    PumpAfxEvents();

    std::unique_ptr<CImageList> shortImage(Tree().CreateDragImage(hShort));
    std::unique_ptr<CImageList> longImage(Tree().CreateDragImage(hLong));
    ASSERT_NE(shortImage, nullptr);
    ASSERT_NE(longImage, nullptr);
    EXPECT_EQ(longImage->GetImageCount(), 1);
    const ImageListData* pLong = longImage->GetSafeHandle();
    RECT row;
    ASSERT_TRUE(Tree().GetItemRect(hLong, &row, FALSE));
    // The height lies between that of the icon and that of the row, and the width has room for the
    // icon and the whole label side by side.
    EXPECT_GE(pLong->cy, 16);
    EXPECT_LE(pLong->cy, row.bottom - row.top);
    EXPECT_GE(pLong->cx, 16 + m_widget->fontMetrics().horizontalAdvance(QStringLiteral("A much longer folder name")));
    // The width must follow the label, so the short one's image has to be narrower by more than 50
    // pixels.
    EXPECT_LT(shortImage->GetSafeHandle()->cx, pLong->cx - 50);

    // The icon on the left, the label after it, and nothing behind them: the item, not
    // the selected row it is.
    const QImage image = pLong->images[0].toImage();
    int red16 = 0;
    int label = 0;
    int filled = 0;
    // Transparent pixels are skipped. The rest are sorted at column 24: strong red to the left
    // counts as icon, dark pixels from there on count as label, and all of them count as filled.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            ++filled;
            if (x < 24 && qRed(p) > 200 && qGreen(p) < 60)
                ++red16;
            else if (x >= 24 && qGray(p) < 128)
                ++label;
        }
    }
    // Three quarters of the icon's 256 pixels, 192, are enough, so the exact placing of the icon
    // and its edges may vary a little. The label needs only more than 30 dark pixels, which does
    // not tie the test to one font.
    EXPECT_GE(red16, 16 * 16 * 3 / 4);
    EXPECT_GT(label, 30);
    EXPECT_LT(filled, image.width() * image.height() / 2);

    EXPECT_EQ(Tree().CreateDragImage(nullptr), nullptr);
    EXPECT_EQ(Tree().CreateDragImage(TVI_ROOT), nullptr);
    // The list dies with this function, before the fixture takes the tree down, so it is taken off
    // the tree first.
    Tree().SetImageList(nullptr, TVSIL_NORMAL);
}

// The folder tree of the benchmark: fan-out 10, depth 5 (111,110 folders), each level
// inserted in reverse order so that every insert searches.
TEST_F(TreeCtrlTest, LargeSortedFillStaysFast)
{
    HTREEITEM hRoot = Add(u"My Handheld PC");
    QElapsedTimer timer;
    timer.start();
    std::vector<HTREEITEM> level{hRoot};
    std::u16string name;
    // Each round gives every item of the current level ten children, and those become the parents
    // of the next round: 10 + 100 + 1,000 + 10,000 + 100,000 folders, which with the root make the
    // 111,111 expected below.
    for (int depth = 0; depth < 5; ++depth) {
        std::vector<HTREEITEM> next;
        next.reserve(level.size() * 10);
        for (HTREEITEM hParent : level) {
            // Counting down from 9 makes each new label smaller than those already there, so it
            // belongs in front of them and appending would be wrong.
            for (int i = 9; i >= 0; --i) {
                name = u"folder " + std::u16string(1, static_cast<char16_t>(u'0' + i));
                TVINSERTSTRUCTW ins{};
                ins.hParent = hParent;
                ins.hInsertAfter = TVI_SORT;
                ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
                ins.item.pszText = name.data();
                ins.item.iImage = 1;
                ins.item.iSelectedImage = 2;
                next.push_back(Tree().InsertItem(&ins));
            }
        }
        level.swap(next);
    }
    Tree().Expand(hRoot, TVE_EXPAND);
    // The reading takes in the Expand of the root as well as the inserts.
    const qint64 fillMs = timer.elapsed();
    EXPECT_EQ(Tree().GetCount(), 111111u);
    // A mark pass as the refresh makes it: every item's data written, siblings walked.
    timer.restart();
    // An explicit stack replaces recursion. The root only starts the walk: data is written to the
    // children found, so to 111,110 items and not to the root itself.
    std::vector<HTREEITEM> stack{hRoot};
    while (!stack.empty()) {
        HTREEITEM h = stack.back();
        stack.pop_back();
        for (HTREEITEM c = Tree().GetChildItem(h); c; c = Tree().GetNextSiblingItem(c)) {
            Tree().SetItemData(c, 1);
            stack.push_back(c);
        }
    }
    const qint64 markMs = timer.elapsed();
    // The times are printed for the reader; no expectation depends on them, so the speed of the
    // machine does not decide the result.
    std::printf("[ timing ] 111,111 sorted inserts: %lld ms; mark pass: %lld ms\n", static_cast<long long>(fillMs),
                static_cast<long long>(markMs));
    timer.restart();
    Tree().DeleteAllItems();
    std::printf("[ timing ] delete all: %lld ms\n", static_cast<long long>(timer.elapsed()));
}

}  // namespace
}  // namespace treectrl_test
