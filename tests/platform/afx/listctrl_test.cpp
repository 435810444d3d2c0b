#include "platform/afx/listctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/ctrlview.h"
#include "platform/afx/device_units.h"
#include "platform/afx/imagelist.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/list_widget.h"
#include "platform/win32/text.h"
#include "tests/platform/afx/ctrl_test_support.h"

namespace {

struct Seen {
    UINT code;
    int iItem;
    int iSubItem;
    bool bHasText;
    std::u16string text;
};

class CProbeList : public CListView {
public:
    std::vector<Seen> m_seen;
    LRESULT m_beginAnswer = 0;
    LRESULT m_endAnswer = TRUE;

    void OnColumnClick(NMHDR* p, LRESULT* r) { Record(p), *r = 0; }
    void OnDblClk(NMHDR* p, LRESULT* r) { Record(p), *r = 0; }
    void OnBeginDrag(NMHDR* p, LRESULT* r) { Record(p), *r = 0; }
    void OnBeginLabelEdit(NMHDR* p, LRESULT* r)
    {
        Record(p);
        *r = m_beginAnswer;
    }
    void OnEndLabelEdit(NMHDR* p, LRESULT* r)
    {
        Record(p);
        *r = m_endAnswer;
    }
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
    void Record(NMHDR* p)
    {
        Seen s{p->code, -2, -2, false, {}};
        if (p->code == LVN_BEGINLABELEDITW || p->code == LVN_ENDLABELEDITW) {
            auto* di = reinterpret_cast<NMLVDISPINFOW*>(p);
            s.iItem = di->item.iItem;
            s.bHasText = di->item.pszText != nullptr;
            if (di->item.pszText)
                s.text = di->item.pszText;
        } else {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(p);
            s.iItem = nm->iItem;
            s.iSubItem = nm->iSubItem;
        }
        m_seen.push_back(s);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeList, CListView)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITW, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(LVN_ENDLABELEDITW, OnEndLabelEdit)
END_MESSAGE_MAP()

// A row's record as the list pane keeps one: folders sort first.
struct Record {
    bool bFolder;
    std::u16string name;
};

int CALLBACK_FoldersFirst(LPARAM l1, LPARAM l2, LPARAM lSort)
{
    const auto* a = reinterpret_cast<const Record*>(l1);
    const auto* b = reinterpret_cast<const Record*>(l2);
    if (a->bFolder != b->bFolder)
        return a->bFolder ? -1 : 1;
    const int c = a->name.compare(b->name);
    return lSort ? -c : c;
}

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        ASSERT_TRUE(m_view.Create(nullptr, u"list", WS_VISIBLE | LVS_REPORT | LVS_AUTOARRANGE, CRect(0, 0, 500, 400),
                                  nullptr, 8));
        m_widget = ListWidget::Of(&m_view);
        ASSERT_NE(m_widget, nullptr);
        QApplication::setActiveWindow(m_widget);
        List().InsertColumn(0, u"Name", LVCFMT_LEFT, 140);
        List().InsertColumn(1, u"Size", LVCFMT_RIGHT, 37);
        List().InsertColumn(2, u"Type", LVCFMT_LEFT, 66);
        List().InsertColumn(3, u"Modified", LVCFMT_LEFT, 90);
        PumpAfxEvents();
    }
    void TearDown() override
    {
        m_view.DestroyWindow();
        PumpAfxEvents();
    }
    CListCtrl& List() { return m_view.GetListCtrl(); }

    void AddRows(const std::vector<std::u16string>& names)
    {
        for (const auto& n : names)
            List().InsertItem(List().GetItemCount(), n.c_str(), 0);
    }
    std::u16string Text(int row, int sub = 0)
    {
        WCHAR buf[MAX_PATH];
        List().GetItemText(row, sub, buf, MAX_PATH);
        return buf;
    }
    QPoint LabelPoint(int row)
    {
        RECT r;
        EXPECT_TRUE(List().GetItemRect(row, &r, LVIR_LABEL));
        QAbstractItemView* v = m_widget->CurrentView();
        return v->viewport()->mapFrom(m_widget, QPoint(r.left + 3, (r.top + r.bottom) / 2));
    }

    // Drags the divider after a column of the details view by the mouse, as a person does,
    // until the column is cxPixels wide.
    void DragDivider(int nColumn, int cxPixels)
    {
        QHeaderView* header = m_widget->ReportView()->header();
        QWidget* port = header->viewport();
        const int x = header->sectionViewportPosition(nColumn) + header->sectionSize(nColumn) - 1;
        const int y = port->height() / 2;
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QTest::mouseMove(port, QPoint(x + (cxPixels - header->sectionSize(nColumn)), y));
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(x + (cxPixels - header->sectionSize(nColumn)), y));
        PumpAfxEvents();
    }

    CProbeList m_view;
    ListWidget* m_widget = nullptr;
};

TEST_F(ListCtrlTest, ColumnsKeepTheirWidthsAndAlignment)
{
    // Widths are the handheld's; the header shows them in the desktop's pixels.
    const int expected[] = {140, 37, 66, 90};
    QHeaderView* header = m_widget->ReportView()->header();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(List().GetColumnWidth(i), expected[i]);
        EXPECT_EQ(header->sectionSize(i), AfxDeviceToPixels(expected[i]));
    }
    EXPECT_EQ(m_widget->Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Size"));
    EXPECT_TRUE(m_widget->Model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    ASSERT_TRUE(List().SetColumnWidth(2, 120));
    EXPECT_EQ(List().GetColumnWidth(2), 120);
    // A user's drag of the divider is the new width too, in the handheld's pixels.
    DragDivider(0, 300);
    ASSERT_EQ(header->sectionSize(0), 300);
    EXPECT_EQ(List().GetColumnWidth(0), AfxPixelsToDevice(300));
    // Refills and sorts leave the widths alone.
    AddRows({u"b", u"a"});
    List().DeleteAllItems();
    AddRows({u"b", u"a"});
    Record ra{false, u"a"}, rb{false, u"b"};
    List().SetItemData(0, reinterpret_cast<DWORD_PTR>(&rb));
    List().SetItemData(1, reinterpret_cast<DWORD_PTR>(&ra));
    List().SortItems(CALLBACK_FoldersFirst, 0);
    EXPECT_EQ(List().GetColumnWidth(0), AfxPixelsToDevice(300));
    EXPECT_EQ(header->sectionSize(0), 300);
    EXPECT_EQ(header->sectionSize(2), AfxDeviceToPixels(120));
    EXPECT_FALSE(List().SetColumnWidth(4, 10));
}

// The desktop's font for one test, by its pixel size, and the one before it back after.
class ScopedAppFont {
public:
    explicit ScopedAppFont(int nPixelSize) : m_previous(QApplication::font())
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(nPixelSize);
        QApplication::setFont(font);
    }
    ~ScopedAppFont() { QApplication::setFont(m_previous); }

private:
    QFont m_previous;
};

TEST_F(ListCtrlTest, WidthsScaleWithTheFontAndReadBackAsTheyWereSet)
{
    const int widths[] = {0, 1, 2, 3, 5, 7, 11, 37, 66, 89, 90, 125, 141, 1001, 4096};
    QHeaderView* header = m_widget->ReportView()->header();
    struct Font {
        int nPixelSize;
        bool bWider;  // than the handheld's 5 pixels a character
    };
    // A narrow font rounds several widths to the same pixels: each still reads back whole.
    for (const Font font : {Font{6, false}, Font{12, true}, Font{24, true}}) {
        SCOPED_TRACE("font of " + std::to_string(font.nPixelSize) + " pixels");
        const ScopedAppFont scoped(font.nPixelSize);
        EXPECT_EQ(AfxDeviceScale() > 1.0, font.bWider);
        for (const int cx : widths) {
            SCOPED_TRACE(cx);
            ASSERT_TRUE(List().SetColumnWidth(1, cx));
            AddRows({u"x"});
            List().DeleteAllItems();
            PumpAfxEvents();
            EXPECT_EQ(List().GetColumnWidth(1), cx);
            // Narrower than the header's own minimum, a column shows at that (or not at all).
            if (AfxDeviceToPixels(cx) >= header->minimumSectionSize()) {
                EXPECT_EQ(header->sectionSize(1), AfxDeviceToPixels(cx));
            }
        }
        // Dragged, the width is stored as the handheld's pixels that show as wide.
        DragDivider(1, 150);
        ASSERT_EQ(header->sectionSize(1), 150);
        EXPECT_EQ(List().GetColumnWidth(1), AfxPixelsToDevice(150));
        EXPECT_NEAR(List().GetColumnWidth(1) * AfxDeviceScale(), 150, AfxDeviceScale());
    }
}

TEST_F(ListCtrlTest, ItemsStatesAndNextItem)
{
    AddRows({u"r0", u"r1", u"r2", u"r3"});
    ASSERT_TRUE(List().SetItemText(2, 1, u"12K"));
    ASSERT_TRUE(List().SetItemText(2, 3, u"3/7/98 2:05p"));  // sub-item 2 stays empty
    EXPECT_EQ(Text(2, 1), u"12K");
    EXPECT_EQ(Text(2, 2), u"");
    EXPECT_EQ(Text(2, 3), u"3/7/98 2:05p");
    WCHAR small[3];
    EXPECT_EQ(List().GetItemText(2, 3, small, 3), 2);
    EXPECT_EQ(std::u16string(small), u"3/");

    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    List().SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    List().SetItemState(0, LVIS_DROPHILITED, LVIS_DROPHILITED);
    EXPECT_EQ(List().GetSelectedCount(), 2u);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(List().GetNextItem(1, LVNI_SELECTED), 3);
    EXPECT_EQ(List().GetNextItem(3, LVNI_SELECTED), -1);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), 3);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_DROPHILITED), 0);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_ALL), 0);
    EXPECT_EQ(List().GetNextItem(2, LVNI_ALL), 3);
    EXPECT_EQ(List().GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT), LVIS_SELECTED | LVIS_FOCUSED);

    // Rows inserted before and deleted keep the states with their rows.
    List().InsertItem(0, u"new", 0);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), 4);
    List().DeleteItem(2);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(Text(3), u"r3");

    // Qt's selection follows the rows before the user touches the list.
    PumpAfxEvents();
    QItemSelectionModel* sel = m_widget->ReportView()->selectionModel();
    EXPECT_TRUE(sel->isRowSelected(3, QModelIndex()));
    EXPECT_FALSE(sel->isRowSelected(1, QModelIndex()));
    EXPECT_EQ(sel->currentIndex().row(), 3);

    // And a click of the user's is the rows' state.
    Click(m_widget->ReportView()->viewport(), LabelPoint(1));
    EXPECT_EQ(List().GetSelectedCount(), 1u);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), 1);

    List().DeleteAllItems();
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), -1);
    EXPECT_FALSE(List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
}

TEST_F(ListCtrlTest, TakingTheFocusFocusesNoRow)
{
    AddRows({u"a", u"b"});
    m_widget->ReportView()->setFocus(Qt::OtherFocusReason);
    PumpAfxEvents();
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), -1);
    EXPECT_EQ(List().GetSelectedCount(), 0u);
    EXPECT_FALSE(m_widget->ReportView()->currentIndex().isValid());
}

TEST_F(ListCtrlTest, SortItemsUsesTheCallersComparisonAndKeepsState)
{
    std::vector<Record> records = {{false, u"b.txt"}, {true, u"Zeta"}, {false, u"a.txt"}, {true, u"Alpha"}};
    for (std::size_t i = 0; i < records.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = records[i].name.data();
        item.lParam = reinterpret_cast<LPARAM>(&records[i]);
        List().InsertItem(&item);
    }
    List().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // b.txt
    List().SetItemState(1, LVIS_CUT, LVIS_CUT);                                          // Zeta

    ASSERT_TRUE(List().SortItems(CALLBACK_FoldersFirst, 0));
    std::vector<std::u16string> order;
    for (int i = 0; i < List().GetItemCount(); ++i)
        order.push_back(Text(i));
    EXPECT_EQ(order, (std::vector<std::u16string>{u"Alpha", u"Zeta", u"a.txt", u"b.txt"}));
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), 3);
    EXPECT_EQ(List().GetItemState(1, LVIS_CUT), LVIS_CUT);
    EXPECT_EQ(reinterpret_cast<Record*>(List().GetItemData(3))->name, u"b.txt");

    List().SortItems(CALLBACK_FoldersFirst, 1);  // names reversed, folders still first
    EXPECT_EQ(Text(0), u"Zeta");
    EXPECT_EQ(Text(2), u"b.txt");
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 2);
}

TEST_F(ListCtrlTest, TheFourStylesSwitchTheShownView)
{
    AddRows({u"one", u"two"});
    struct Case {
        DWORD type;
        bool bReport;
        QListView::ViewMode mode;
        QListView::Flow flow;
    };
    const Case cases[] = {
        {LVS_ICON, false, QListView::IconMode, QListView::LeftToRight},
        {LVS_SMALLICON, false, QListView::ListMode, QListView::LeftToRight},
        {LVS_LIST, false, QListView::ListMode, QListView::TopToBottom},
        {LVS_REPORT, true, QListView::ListMode, QListView::TopToBottom},
    };
    for (const Case& c : cases) {
        m_view.ModifyStyle(LVS_TYPEMASK, c.type);
        QAbstractItemView* shown = m_widget->CurrentView();
        EXPECT_EQ(m_widget->currentWidget(), shown);
        if (c.bReport) {
            EXPECT_EQ(shown, m_widget->ReportView());
            continue;
        }
        ASSERT_EQ(shown, m_widget->IconView()) << c.type;
        EXPECT_EQ(m_widget->IconView()->viewMode(), c.mode) << c.type;
        EXPECT_EQ(m_widget->IconView()->flow(), c.flow) << c.type;
        EXPECT_EQ(m_widget->IconView()->resizeMode(), QListView::Adjust) << "auto arrange";
        EXPECT_EQ(m_widget->IconView()->iconSize().width(), c.type == LVS_ICON ? 32 : 16);
    }
    m_view.ModifyStyle(LVS_AUTOARRANGE | LVS_TYPEMASK, LVS_ICON);
    EXPECT_EQ(m_widget->IconView()->resizeMode(), QListView::Fixed);
    // Both views show the same rows and the same selection.
    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    PumpAfxEvents();
    EXPECT_EQ(m_widget->IconView()->model(), m_widget->ReportView()->model());
    EXPECT_TRUE(m_widget->IconView()->selectionModel()->isRowSelected(1, QModelIndex()));
}

TEST_F(ListCtrlTest, DragImageIsTheRowsIconAndLabelAtTheirPlace)
{
    QPixmap small(16, 16);
    small.fill(Qt::red);
    QPixmap large(32, 32);
    large.fill(Qt::red);
    std::unique_ptr<CImageList> smallIcons(ImageListData::NewList(small));
    std::unique_ptr<CImageList> largeIcons(ImageListData::NewList(large));
    List().SetImageList(smallIcons.get(), LVSIL_SMALL);
    List().SetImageList(largeIcons.get(), LVSIL_NORMAL);
    AddRows({u"first", u"bb", u"third"});
    List().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    for (DWORD type : {LVS_REPORT, LVS_LIST, LVS_ICON}) {
        m_view.ModifyStyle(LVS_TYPEMASK, type);
        PumpAfxEvents();
        const int iconSize = type == LVS_ICON ? 32 : 16;
        POINT corner{-1, -1};
        std::unique_ptr<CImageList> drag(List().CreateDragImage(1, &corner));
        ASSERT_NE(drag, nullptr) << type;
        EXPECT_EQ(drag->GetImageCount(), 1);
        const ImageListData* pDrag = drag->GetSafeHandle();
        // On the row, and no wider than what the row shows of the item.
        RECT bounds;
        RECT icon;
        ASSERT_TRUE(List().GetItemRect(1, &bounds, LVIR_BOUNDS));
        ASSERT_TRUE(List().GetItemRect(1, &icon, LVIR_ICON));
        EXPECT_TRUE(CRect(bounds).PtInRect(corner)) << type;
        EXPECT_LE(corner.x + pDrag->cx, bounds.right) << type;
        EXPECT_LE(corner.y + pDrag->cy, bounds.bottom) << type;
        EXPECT_GE(pDrag->cy, iconSize) << type;
        if (type == LVS_REPORT) {
            EXPECT_LT(pDrag->cx, List().GetColumnWidth(0) / 2) << "the name, not the column";
        }
        if (type == LVS_ICON) {
            EXPECT_GT(pDrag->cy, iconSize + m_widget->fontMetrics().height() / 2) << "the label below the icon";
        }
        // The row's icon where the row shows it, drawn plain though the row is selected.
        const QImage image = pDrag->images[0].toImage();
        const QPoint iconMiddle((icon.left + icon.right) / 2 - corner.x, (icon.top + icon.bottom) / 2 - corner.y);
        ASSERT_TRUE(image.rect().contains(iconMiddle)) << type;
        EXPECT_EQ(image.pixel(iconMiddle), qRgb(255, 0, 0)) << type;
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, 0)), 0) << "no selection behind the item " << type;
    }
    EXPECT_EQ(List().CreateDragImage(-1, nullptr), nullptr);
    EXPECT_EQ(List().CreateDragImage(3, nullptr), nullptr);
    EXPECT_TRUE(List().Update(2));
    EXPECT_FALSE(List().Update(3));
    List().SetImageList(nullptr, LVSIL_SMALL);
    List().SetImageList(nullptr, LVSIL_NORMAL);
}

TEST_F(ListCtrlTest, HeaderClickReportsTheColumnAndDoesNotSort)
{
    AddRows({u"b", u"a", u"c"});
    QHeaderView* header = m_widget->ReportView()->header();
    const QPoint at(header->sectionViewportPosition(2) + 5, header->height() / 2);
    Click(header->viewport(), at);
    auto clicks = m_view.Take(LVN_COLUMNCLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].iSubItem, 2);
    EXPECT_EQ(clicks[0].iItem, -1);
    EXPECT_EQ(Text(0), u"b");
    EXPECT_EQ(Text(1), u"a");
}

TEST_F(ListCtrlTest, LabelEditEndsAsTheHandlerSays)
{
    AddRows({u"Letter", u"Memo"});
    m_view.m_beginAnswer = 1;
    EXPECT_FALSE(List().EditLabel(1));
    EXPECT_FALSE(List().IsEditingLabel());
    m_view.m_beginAnswer = 0;

    struct Case {
        const char* name;
        Qt::Key key;
        LRESULT answer;
        QString typed;
        bool bText;
        std::u16string label;
    };
    const Case cases[] = {
        {"enter kept", Qt::Key_Return, TRUE, QStringLiteral("Note"), true, u"Note"},
        {"enter refused", Qt::Key_Enter, FALSE, QStringLiteral("Junk"), true, u"Note"},
        {"escape", Qt::Key_Escape, TRUE, QStringLiteral("Junk"), false, u"Note"},
    };
    for (const Case& c : cases) {
        m_view.m_seen.clear();
        m_view.m_endAnswer = c.answer;
        ASSERT_TRUE(List().EditLabel(1)) << c.name;
        auto begins = m_view.Take(LVN_BEGINLABELEDITW);
        ASSERT_EQ(begins.size(), 1u);
        EXPECT_EQ(begins[0].iItem, 1);
        QLineEdit* edit = m_widget->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->hasFocus());
        TypeText(edit, c.typed);
        SendKey(edit, c.key);
        EXPECT_FALSE(List().IsEditingLabel());
        auto ends = m_view.Take(LVN_ENDLABELEDITW);
        ASSERT_EQ(ends.size(), 1u) << c.name;
        EXPECT_EQ(ends[0].iItem, 1);
        EXPECT_EQ(ends[0].bHasText, c.bText) << c.name;
        if (c.bText) {
            EXPECT_EQ(ends[0].text, c.typed.toStdU16String()) << c.name;
        }
        EXPECT_EQ(Text(1), c.label) << c.name;
        PumpAfxEvents();
    }
}

TEST_F(ListCtrlTest, ClickOnTheSelectedLabelEditsAndDoubleClickNotifies)
{
    m_view.ModifyStyle(0, LVS_EDITLABELS);
    AddRows({u"Letter", u"Memo"});
    QWidget* vp = m_widget->ReportView()->viewport();
    Click(vp, LabelPoint(0));
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 0);
    WaitMs(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(List().IsEditingLabel());
    Click(vp, LabelPoint(0));
    WaitMs(QApplication::doubleClickInterval() + 100);
    ASSERT_TRUE(List().IsEditingLabel());
    SendKey(m_widget->findChild<QLineEdit*>(), Qt::Key_Escape);
    PumpAfxEvents();

    m_view.m_seen.clear();
    const QPoint memo = LabelPoint(1);
    SendMouse(vp, QEvent::MouseButtonPress, memo);
    SendMouse(vp, QEvent::MouseButtonRelease, memo, Qt::LeftButton, Qt::NoButton);
    SendMouse(vp, QEvent::MouseButtonDblClick, memo);
    SendMouse(vp, QEvent::MouseButtonRelease, memo, Qt::LeftButton, Qt::NoButton);
    auto dbl = m_view.Take(NM_DBLCLK);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0].iItem, 1);

    SendMouse(vp, QEvent::MouseButtonPress, memo);
    SendMouse(vp, QEvent::MouseMove, memo + QPoint(0, QApplication::startDragDistance() + 4), Qt::NoButton);
    auto drags = m_view.Take(LVN_BEGINDRAG);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].iItem, 1);
    SendMouse(vp, QEvent::MouseButtonRelease, memo, Qt::LeftButton, Qt::NoButton);
}

// A refill of a folder of 100,000 files, as the list pane makes it: redraw off, one insert
// and three texts per row, redraw on.
TEST_F(ListCtrlTest, HundredThousandRowsWithRedrawOff)
{
    for (bool bByMessage : {true, false}) {
        QElapsedTimer timer;
        timer.start();
        if (bByMessage)
            m_view.SendMessage(WM_SETREDRAW, FALSE);
        else
            m_view.SetRedraw(FALSE);
        List().DeleteAllItems();
        WCHAR name[32];
        for (int i = 0; i < 100000; ++i) {
            FormatText(name, u"file%d.txt", i);
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE;
            item.iItem = i;
            item.pszText = name;
            item.iImage = 0;
            List().InsertItem(&item);
            List().SetItemText(i, 1, u"12K");
            List().SetItemText(i, 2, u"Plain text document");
            List().SetItemText(i, 3, u"3/7/98 2:05p");
            List().SetItemData(i, static_cast<DWORD_PTR>(i));
        }
        if (bByMessage)
            m_view.SendMessage(WM_SETREDRAW, TRUE);
        else
            m_view.SetRedraw(TRUE);
        m_widget->repaint();
        const qint64 ms = timer.elapsed();
        std::printf("[ timing ] 100,000 rows, redraw off by %s: %lld ms\n", bByMessage ? "message" : "call",
                    static_cast<long long>(ms));
        PumpAfxEvents();
        EXPECT_EQ(List().GetItemCount(), 100000);
        EXPECT_EQ(m_widget->ReportView()->model()->rowCount(), 100000);
        EXPECT_EQ(Text(99999, 2), u"Plain text document");
        EXPECT_EQ(List().GetColumnWidth(0), 140);
    }
}

}  // namespace
