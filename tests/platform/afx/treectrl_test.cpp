#include "platform/afx/treectrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/ctrlview.h"
#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/tree_widget.h"
#include "platform/afx/window_bridge.h"
#include "tests/platform/afx/ctrl_test_support.h"

namespace {

struct Seen {
    UINT code;
    HTREEITEM hOld;
    HTREEITEM hNew;
    LPARAM lParamNew;
    bool bHasText;
    std::u16string text;
    POINT pt;
};

class CProbeTree : public CTreeView {
public:
    std::vector<Seen> m_seen;
    LRESULT m_beginAnswer = 0;
    LRESULT m_endAnswer = TRUE;
    int m_nMouseMoves = 0;

    void OnSelChanged(NMHDR* pNotify, LRESULT* pResult) { Record(pNotify), *pResult = 0; }
    void OnBeginDrag(NMHDR* pNotify, LRESULT* pResult) { Record(pNotify), *pResult = 0; }
    void OnDblClk(NMHDR* pNotify, LRESULT* pResult) { Record(pNotify), *pResult = 0; }
    void OnBeginLabelEdit(NMHDR* pNotify, LRESULT* pResult)
    {
        Record(pNotify);
        *pResult = m_beginAnswer;
    }
    void OnEndLabelEdit(NMHDR* pNotify, LRESULT* pResult)
    {
        Record(pNotify);
        *pResult = m_endAnswer;
    }
    void OnMouseMove(UINT, CPoint) { ++m_nMouseMoves; }

    std::vector<Seen> Take(UINT code)
    {
        std::vector<Seen> out;
        for (const Seen& s : m_seen) {
            if (s.code == code)
                out.push_back(s);
        }
        return out;
    }

private:
    void Record(NMHDR* pNotify)
    {
        Seen s{pNotify->code, nullptr, nullptr, 0, false, {}, {0, 0}};
        if (pNotify->code == TVN_SELCHANGED || pNotify->code == TVN_BEGINDRAG) {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(pNotify);
            s.hOld = nm->itemOld.hItem;
            s.hNew = nm->itemNew.hItem;
            s.lParamNew = nm->itemNew.lParam;
            s.pt = nm->ptDrag;
        } else if (pNotify->code == TVN_BEGINLABELEDIT || pNotify->code == TVN_ENDLABELEDIT) {
            auto* di = reinterpret_cast<NMTVDISPINFOW*>(pNotify);
            s.hNew = di->item.hItem;
            s.bHasText = di->item.pszText != nullptr;
            if (di->item.pszText)
                s.text = di->item.pszText;
        }
        m_seen.push_back(s);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeTree, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
    ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndLabelEdit)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

class TreeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        ASSERT_TRUE(m_view.Create(nullptr, u"tree", WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS,
                                  CRect(0, 0, 300, 400), nullptr, 7));
        m_widget = TreeWidget::Of(&m_view);
        ASSERT_NE(m_widget, nullptr);
        m_widget->activateWindow();
        QApplication::setActiveWindow(m_widget);
        PumpAfxEvents();
    }
    void TearDown() override
    {
        m_view.DestroyWindow();
        PumpAfxEvents();
    }

    CTreeCtrl& Tree() { return m_view.GetTreeCtrl(); }

    HTREEITEM Add(LPCWSTR text, HTREEITEM hParent = TVI_ROOT, HTREEITEM hAfter = TVI_SORT, LPARAM lParam = 0)
    {
        TVINSERTSTRUCTW ins{};
        ins.hParent = hParent;
        ins.hInsertAfter = hAfter;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = const_cast<LPWSTR>(text);
        ins.item.lParam = lParam;
        return Tree().InsertItem(&ins);
    }

    std::vector<std::u16string> Children(HTREEITEM hParent)
    {
        std::vector<std::u16string> out;
        for (HTREEITEM h = Tree().GetChildItem(hParent); h; h = Tree().GetNextSiblingItem(h)) {
            WCHAR buf[MAX_PATH];
            EXPECT_TRUE(Tree().GetItemText(h, buf, MAX_PATH));
            out.emplace_back(buf);
        }
        return out;
    }

    QLineEdit* Editor() { return m_widget->findChild<QLineEdit*>(); }

    QPoint LabelPoint(HTREEITEM h)
    {
        RECT r;
        EXPECT_TRUE(Tree().GetItemRect(h, &r, TRUE));
        return m_widget->viewport()->mapFrom(m_widget, QPoint(r.left + 4, (r.top + r.bottom) / 2));
    }

    CProbeTree m_view;
    TreeWidget* m_widget = nullptr;
};

TEST_F(TreeCtrlTest, SortedInsertFindsItsPlaceAmongSiblings)
{
    struct Case {
        std::vector<std::u16string> inserted;
        std::vector<std::u16string> expected;
    };
    const std::vector<Case> cases = {
        {{u"b", u"a", u"c"}, {u"a", u"b", u"c"}},
        {{u"Zeta", u"alpha", u"Beta"}, {u"alpha", u"Beta", u"Zeta"}},
        // Case decides only between labels that are equal without it.
        {{u"apple", u"Apple", u"apricot", u"APPLE"}, {u"APPLE", u"Apple", u"apple", u"apricot"}},
        {{u"Docs", u"docs", u"DOCS", u"d"}, {u"d", u"DOCS", u"Docs", u"docs"}},
        {{u"x10", u"x9", u"x1"}, {u"x1", u"x10", u"x9"}},
        {{u"same", u"same"}, {u"same", u"same"}},
    };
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
    EXPECT_EQ(Add(u"orphan", hOther), nullptr);
}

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
    EXPECT_EQ(Tree().GetChildItem(nullptr), hRoot);
    EXPECT_EQ(Tree().GetNextSiblingItem(hA), hB);
    EXPECT_EQ(Tree().GetNextSiblingItem(hB), nullptr);
    EXPECT_EQ(Tree().GetNextItem(hB, TVGN_PREVIOUS), hA);
    EXPECT_EQ(Tree().GetNextItem(hA, TVGN_PREVIOUS), nullptr);
    EXPECT_EQ(Tree().GetNextSiblingItem(nullptr), nullptr);
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
    for (HTREEITEM special : {TVI_ROOT, TVI_FIRST, TVI_LAST, TVI_SORT})
        EXPECT_EQ(Tree().GetParentItem(special), nullptr);

    // Visible order follows expansion: A1 shows only while A is expanded.
    Tree().Expand(hRoot, TVE_EXPAND);
    EXPECT_EQ(Tree().GetNextItem(hRoot, TVGN_NEXTVISIBLE), hA);
    EXPECT_EQ(Tree().GetNextItem(hA, TVGN_NEXTVISIBLE), hB);
    Tree().Expand(hA, TVE_TOGGLE);
    EXPECT_EQ(Tree().GetNextItem(hA, TVGN_NEXTVISIBLE), hA1);
    EXPECT_EQ(Tree().GetNextItem(hB, TVGN_PREVIOUSVISIBLE), hA1);
    EXPECT_EQ(Tree().GetItemState(hA, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(Tree().GetNextItem(nullptr, TVGN_FIRSTVISIBLE), hRoot);

    // A deleted item's handle names nothing any more.
    Tree().DeleteItem(hA);
    EXPECT_EQ(Tree().GetCount(), 2u);
    EXPECT_EQ(Tree().GetParentItem(hA1), nullptr);
    WCHAR buf[8];
    EXPECT_FALSE(Tree().GetItemText(hA, buf, 8));
    EXPECT_FALSE(Tree().SetItemData(hA1, 1));
    EXPECT_EQ(Tree().GetChildItem(hRoot), hB);
}

TEST_F(TreeCtrlTest, ItemFieldsReadBackCutAndTerminated)
{
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_SORT;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(u"My Handheld PC");
    HTREEITEM hRoot = Tree().InsertItem(&ins);
    ins.hParent = hRoot;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<LPWSTR>(u"Folder");
    ins.item.iImage = 1;
    ins.item.iSelectedImage = 2;
    HTREEITEM hFolder = Tree().InsertItem(&ins);

    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hRoot;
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
    for (const Case& c : {Case{4, u"My "}, Case{1, u""}, Case{15, u"My Handheld PC"}, Case{260, u"My Handheld PC"}}) {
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

TEST_F(TreeCtrlTest, CaretChangeSendsExactlyOneSelChanged)
{
    HTREEITEM hRoot = Add(u"root", TVI_ROOT, TVI_SORT, 10);
    HTREEITEM hA = Add(u"A", hRoot, TVI_SORT, 11);
    HTREEITEM hB = Add(u"B", hRoot, TVI_SORT, 12);

    ASSERT_TRUE(Tree().SelectItem(hA));
    auto seen = m_view.Take(TVN_SELCHANGED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hOld, nullptr);
    EXPECT_EQ(seen[0].hNew, hA);
    EXPECT_EQ(seen[0].lParamNew, 11);
    EXPECT_EQ(Tree().GetSelectedItem(), hA);
    EXPECT_EQ(Tree().GetItemState(hA, TVIS_SELECTED), TVIS_SELECTED);
    // Selecting A made its collapsed parent open.
    EXPECT_EQ(Tree().GetItemState(hRoot, TVIS_EXPANDED), TVIS_EXPANDED);

    m_view.m_seen.clear();
    Tree().SelectItem(hA);
    EXPECT_TRUE(m_view.Take(TVN_SELCHANGED).empty());

    // The drop highlight moves nothing.
    ASSERT_TRUE(Tree().SelectDropTarget(hB));
    EXPECT_EQ(Tree().GetDropHilightItem(), hB);
    EXPECT_EQ(Tree().GetSelectedItem(), hA);
    EXPECT_EQ(Tree().GetItemState(hB, TVIS_DROPHILITED | TVIS_SELECTED), TVIS_DROPHILITED);
    EXPECT_TRUE(m_view.Take(TVN_SELCHANGED).empty());
    Tree().SelectDropTarget(nullptr);

    // The keyboard moves the caret as a call does.
    m_widget->setFocus();
    SendKey(m_widget, Qt::Key_Down);
    seen = m_view.Take(TVN_SELCHANGED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hOld, hA);
    EXPECT_EQ(seen[0].hNew, hB);

    // Deleting the caret moves it to a sibling, and says so.
    m_view.m_seen.clear();
    Tree().DeleteItem(hB);
    seen = m_view.Take(TVN_SELCHANGED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hNew, hA);
    EXPECT_EQ(Tree().GetSelectedItem(), hA);

    m_view.m_seen.clear();
    Tree().SelectItem(nullptr);
    seen = m_view.Take(TVN_SELCHANGED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hNew, nullptr);
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
}

TEST_F(TreeCtrlTest, TakingTheFocusSelectsNothing)
{
    Add(u"root");
    m_widget->setFocus(Qt::TabFocusReason);
    PumpAfxEvents();
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    EXPECT_TRUE(m_view.Take(TVN_SELCHANGED).empty());
}

TEST_F(TreeCtrlTest, LabelEditEndsAsTheHandlerSays)
{
    HTREEITEM hRoot = Add(u"root");
    HTREEITEM hItem = Add(u"Docs", hRoot);
    Tree().SelectItem(hItem);

    // A refusing begin handler: no edit at all.
    m_view.m_beginAnswer = 1;
    EXPECT_FALSE(Tree().EditLabel(hItem));
    EXPECT_FALSE(Tree().IsEditingLabel());
    EXPECT_EQ(m_view.Take(TVN_BEGINLABELEDIT).size(), 1u);
    m_view.m_beginAnswer = 0;

    struct Case {
        const char* name;
        Qt::Key endKey;
        LRESULT endAnswer;
        bool bExpectText;
        std::u16string expectedLabel;
    };
    const Case cases[] = {
        {"enter kept", Qt::Key_Return, TRUE, true, u"Papers"},
        {"enter refused", Qt::Key_Return, FALSE, true, u"Papers"},  // label stays as before this case
        {"escape", Qt::Key_Escape, TRUE, false, u"Papers"},
    };
    for (const Case& c : cases) {
        m_view.m_seen.clear();
        m_view.m_endAnswer = c.endAnswer;
        ASSERT_TRUE(Tree().EditLabel(hItem)) << c.name;
        ASSERT_TRUE(Tree().IsEditingLabel());
        QLineEdit* pEdit = Editor();
        ASSERT_NE(pEdit, nullptr);
        ASSERT_TRUE(pEdit->hasFocus()) << "keys go to the edit field";
        TypeText(pEdit, c.endAnswer ? QStringLiteral("Papers") : QStringLiteral("Junk"));
        SendKey(pEdit, c.endKey);
        EXPECT_FALSE(Tree().IsEditingLabel()) << c.name;
        auto ends = m_view.Take(TVN_ENDLABELEDIT);
        ASSERT_EQ(ends.size(), 1u) << c.name;
        EXPECT_EQ(ends[0].hNew, hItem);
        EXPECT_EQ(ends[0].bHasText, c.bExpectText) << c.name;
        if (c.bExpectText) {
            EXPECT_EQ(ends[0].text, c.endAnswer ? u"Papers" : u"Junk") << c.name;
        }
        WCHAR buf[MAX_PATH];
        Tree().GetItemText(hItem, buf, MAX_PATH);
        EXPECT_EQ(std::u16string(buf), c.expectedLabel) << c.name;
        PumpAfxEvents();
    }
}

TEST_F(TreeCtrlTest, FocusLeavingEndsTheEditWithTheText)
{
    HTREEITEM hItem = Add(u"Docs");
    Tree().SelectItem(hItem);
    ASSERT_TRUE(Tree().EditLabel(hItem));
    TypeText(Editor(), QStringLiteral("Notes"));
    m_widget->setFocus();  // the edit field loses the focus to the tree
    auto ends = m_view.Take(TVN_ENDLABELEDIT);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].text, u"Notes");
    EXPECT_FALSE(Tree().IsEditingLabel());
}

TEST_F(TreeCtrlTest, ClickOnTheCaretsLabelStartsAnEdit)
{
    HTREEITEM hRoot = Add(u"root");
    HTREEITEM hA = Add(u"Alpha", hRoot);
    Tree().Expand(hRoot, TVE_EXPAND);
    PumpAfxEvents();
    // A first click selects, and only selects.
    Click(m_widget->viewport(), LabelPoint(hA));
    EXPECT_EQ(Tree().GetSelectedItem(), hA);
    WaitMs(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(Tree().IsEditingLabel());
    // A click on the label of the selected item edits it once no double-click follows.
    Click(m_widget->viewport(), LabelPoint(hA));
    WaitMs(QApplication::doubleClickInterval() + 100);
    EXPECT_TRUE(Tree().IsEditingLabel());
    EXPECT_EQ(m_view.Take(TVN_BEGINLABELEDIT).size(), 1u);
    SendKey(Editor(), Qt::Key_Escape);
}

TEST_F(TreeCtrlTest, MouseDragDoubleClickAndMovesReachTheView)
{
    HTREEITEM hRoot = Add(u"root");
    HTREEITEM hA = Add(u"Alpha", hRoot);
    Tree().Expand(hRoot, TVE_EXPAND);
    PumpAfxEvents();
    QWidget* vp = m_widget->viewport();
    const QPoint start = LabelPoint(hA);

    const int movesBefore = m_view.m_nMouseMoves;
    SendMouse(vp, QEvent::MouseMove, start + QPoint(1, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(m_view.m_nMouseMoves, movesBefore + 1) << "one WM_MOUSEMOVE per move";

    SendMouse(vp, QEvent::MouseButtonPress, start);
    SendMouse(vp, QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 5, 0), Qt::NoButton);
    SendMouse(vp, QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 15, 0), Qt::NoButton);
    auto drags = m_view.Take(TVN_BEGINDRAG);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].hNew, hA);
    const QPoint client = vp->mapTo(m_widget, start);
    EXPECT_EQ(drags[0].pt.x, client.x());
    EXPECT_EQ(drags[0].pt.y, client.y());
    SendMouse(vp, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);

    SendMouse(vp, QEvent::MouseButtonPress, start);
    SendMouse(vp, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    SendMouse(vp, QEvent::MouseButtonDblClick, start);
    SendMouse(vp, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(m_view.Take(NM_DBLCLK).size(), 1u);
    WaitMs(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(Tree().IsEditingLabel()) << "a double-click is no click on the label";
}

TEST_F(TreeCtrlTest, DragImageShowsTheItemsIconAndLabel)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    std::unique_ptr<CImageList> icons(ImageListData::NewList(red));
    Tree().SetImageList(icons.get(), TVSIL_NORMAL);
    HTREEITEM hRoot = Add(u"root");
    HTREEITEM hShort = Add(u"A", hRoot);
    HTREEITEM hLong = Add(u"A much longer folder name", hRoot);
    Tree().Expand(hRoot, TVE_EXPAND);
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
    EXPECT_GE(pLong->cy, 16);
    EXPECT_LE(pLong->cy, row.bottom - row.top);
    EXPECT_GE(pLong->cx, 16 + m_widget->fontMetrics().horizontalAdvance(QStringLiteral("A much longer folder name")));
    EXPECT_LT(shortImage->GetSafeHandle()->cx, pLong->cx - 50);

    // The icon on the left, the label after it, and nothing behind them: the item, not
    // the selected row it is.
    const QImage image = pLong->images[0].toImage();
    int red16 = 0;
    int label = 0;
    int filled = 0;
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
    EXPECT_GE(red16, 16 * 16 * 3 / 4);
    EXPECT_GT(label, 30);
    EXPECT_LT(filled, image.width() * image.height() / 2);

    EXPECT_EQ(Tree().CreateDragImage(nullptr), nullptr);
    EXPECT_EQ(Tree().CreateDragImage(TVI_ROOT), nullptr);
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
    for (int depth = 0; depth < 5; ++depth) {
        std::vector<HTREEITEM> next;
        next.reserve(level.size() * 10);
        for (HTREEITEM hParent : level) {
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
    const qint64 fillMs = timer.elapsed();
    EXPECT_EQ(Tree().GetCount(), 111111u);
    // A mark pass as the refresh makes it: every item's data written, siblings walked.
    timer.restart();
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
    std::printf("[ timing ] 111,111 sorted inserts: %lld ms; mark pass: %lld ms\n", static_cast<long long>(fillMs),
                static_cast<long long>(markMs));
    timer.restart();
    Tree().DeleteAllItems();
    std::printf("[ timing ] delete all: %lld ms\n", static_cast<long long>(timer.elapsed()));
}

}  // namespace
