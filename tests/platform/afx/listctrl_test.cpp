#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/afx/device_units.h"
#include "platform/win32/text.h"

#include "tests/platform/afx/listctrl_fixture.h"

namespace list_test {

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

// A text its column cuts short shows whole in a tooltip; one that fits shows none.
TEST_F(ListCtrlTest, ACutTextShowsWholeInATooltip)
{
    AddRows({u"a.txt", u"b.txt"});
    List().SetItemText(0, 2, u"a type name much too long for the narrow Type column");
    List().SetItemText(1, 2, u"Text");
    PumpAfxEvents();
    QTreeView* view = m_widget->ReportView();
    auto tipAt = [&](int row) {
        QToolTip::hideText();
        const QRect cell = view->visualRect(m_widget->Model()->index(row, 2));
        QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The one that fits first: a tip once shown goes only after a moment.
    EXPECT_EQ(tipAt(1), QString());
    EXPECT_EQ(tipAt(0), QStringLiteral("a type name much too long for the narrow Type column"));
    QToolTip::hideText();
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

// The header's sort mark is Qt's sort indicator, on one column at a most, and it stays
// through what resets the model: refills, sorts and a batch with redraw off.
TEST_F(ListCtrlTest, TheHeadersSortMarkIsTheIndicatorAndOutlivesResets)
{
    CHeaderCtrl* pHeader = List().GetHeaderCtrl();
    QHeaderView* header = m_widget->ReportView()->header();
    ASSERT_EQ(pHeader->GetItemCount(), 4);
    auto formatOf = [&](int nCol) {
        HDITEMW item{HDI_FORMAT, -1};
        EXPECT_TRUE(pHeader->GetItem(nCol, &item));
        return item.fmt;
    };
    auto setFormat = [&](int nCol, int fmt) {
        const HDITEMW item{HDI_FORMAT, fmt};
        return pHeader->SetItem(nCol, &item);
    };
    EXPECT_FALSE(header->isSortIndicatorShown());
    EXPECT_EQ(formatOf(1), HDF_RIGHT);

    ASSERT_TRUE(setFormat(1, HDF_RIGHT | HDF_SORTUP));
    EXPECT_EQ(formatOf(1), HDF_RIGHT | HDF_SORTUP);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(m_widget->Model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);

    // A mark on another column moves it there.
    ASSERT_TRUE(setFormat(3, HDF_LEFT | HDF_SORTDOWN));
    EXPECT_EQ(formatOf(1), HDF_RIGHT);
    EXPECT_EQ(formatOf(3), HDF_SORTDOWN);
    EXPECT_EQ(header->sortIndicatorSection(), 3);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    std::vector<Record> records = {{false, u"b"}, {false, u"a"}};
    auto refill = [&] {
        List().DeleteAllItems();
        AddRows({u"b", u"a"});
        for (int i = 0; i < 2; ++i)
            List().SetItemData(i, reinterpret_cast<DWORD_PTR>(&records[static_cast<std::size_t>(i)]));
        List().SortItems(CALLBACK_FoldersFirst, 0);
    };
    refill();
    m_view.SetRedraw(FALSE);
    refill();
    m_view.SetRedraw(TRUE);
    PumpAfxEvents();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 3);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    ASSERT_TRUE(setFormat(3, HDF_LEFT));
    EXPECT_FALSE(header->isSortIndicatorShown());
    EXPECT_FALSE(setFormat(4, HDF_SORTUP));
    HDITEMW item{HDI_FORMAT, 0};
    EXPECT_FALSE(pHeader->GetItem(-1, &item));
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

// A row's texts are kept as bytes while they can be: set in any order, wider characters
// among them or not, each reads back exactly as set, in the control and in the view.
TEST_F(ListCtrlTest, RowTextsReadBackAsSetWhateverTheirCharacters)
{
    struct Step {
        int nSubItem;
        std::u16string text;
    };
    struct Case {
        std::u16string label;
        std::vector<Step> steps;
        std::vector<std::u16string> expected;  // sub-items 0 to 3
    };
    const std::vector<Case> cases = {
        {u"plain.txt",
         {{3, u"3/7/98 2:05p"}, {1, u"12K"}, {2, u"Text"}},
         {u"plain.txt", u"12K", u"Text", u"3/7/98 2:05p"}},
        {u"caf\u00e9 \u00ff.txt", {{1, u"1K"}}, {u"caf\u00e9 \u00ff.txt", u"1K", u"", u""}},
        {u"na\u20acve", {{2, u"Euro"}}, {u"na\u20acve", u"", u"Euro", u""}},
        {u"a",
         {{1, u"9"}, {2, u"\u65e5\u672c"}, {3, u"d"}, {2, u"Text"}, {0, u"longer label"}},
         {u"longer label", u"9", u"Text", u"d"}},
        {std::u16string{u'x', 0xdc80, u'y'},
         {{1, u""}, {3, u"z"}, {0, u"\U0001F600"}},
         {u"\U0001F600", u"", u"", u"z"}},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        List().DeleteAllItems();
        AddRows({c.label});
        for (const Step& step : c.steps) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = 0;
            item.iSubItem = step.nSubItem;
            item.pszText = const_cast<LPWSTR>(step.text.c_str());
            ASSERT_TRUE(List().SetItem(&item)) << "case " << n;
        }
        for (int sub = 0; sub < 4; ++sub) {
            EXPECT_EQ(Text(0, sub), c.expected[static_cast<std::size_t>(sub)]) << "case " << n << ", sub-item " << sub;
            EXPECT_EQ(m_widget->Model()->m_rows[0].Text(sub).toStdU16String(),
                      c.expected[static_cast<std::size_t>(sub)])
                << "case " << n << ", sub-item " << sub;
        }
        // The same texts given at once with the row, an empty one as null or as "": they
        // read back alike, and a text set later replaces its own alone.
        List().DeleteAllItems();
        LPCWSTR subTexts[3];
        for (int sub = 1; sub < 4; ++sub) {
            const std::u16string& text = c.expected[static_cast<std::size_t>(sub)];
            subTexts[sub - 1] = text.empty() && sub == 2 ? nullptr : text.c_str();
        }
        LVITEMW row{};
        row.mask = LVIF_TEXT | LVIF_PARAM;
        row.pszText = const_cast<LPWSTR>(c.expected[0].c_str());
        row.lParam = 7;
        ASSERT_EQ(List().InsertItem(&row, subTexts, 3), 0) << "case " << n;
        EXPECT_EQ(List().GetItemData(0), 7u) << "case " << n;
        for (int sub = 0; sub < 4; ++sub)
            EXPECT_EQ(Text(0, sub), c.expected[static_cast<std::size_t>(sub)]) << "at once, case " << n << ", " << sub;
        ASSERT_TRUE(List().SetItemText(0, 2, u"later"));
        for (int sub = 0; sub < 4; ++sub)
            EXPECT_EQ(Text(0, sub), sub == 2 ? u"later" : c.expected[static_cast<std::size_t>(sub)])
                << "set after, case " << n << ", " << sub;
    }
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

// The empty area's text shows in every view while the list has no rows, and never over
// rows; it reads back as set, and whole or not at all.
TEST_F(ListCtrlTest, TheEmptyTextShowsOnlyWhileThereAreNoRows)
{
    const auto shot = [this] {
        PumpAfxEvents();
        return m_widget->CurrentView()->viewport()->grab().toImage();
    };
    for (const DWORD type : {LVS_REPORT, LVS_ICON, LVS_LIST}) {
        SCOPED_TRACE(type);
        m_view.ModifyStyle(LVS_TYPEMASK, type);
        ASSERT_TRUE(List().SetEmptyText(nullptr));
        const QImage blank = shot();
        ASSERT_TRUE(List().SetEmptyText(u"This folder cannot be read: Access is denied."));
        EXPECT_NE(shot(), blank) << "no rows: the text shows";
        AddRows({u"row"});
        const QImage withText = shot();
        List().SetEmptyText(u"");
        EXPECT_EQ(withText, shot()) << "a row: the text does not show";
        List().DeleteAllItems();
        EXPECT_EQ(shot(), blank);
    }

    List().SetEmptyText(u"Why");
    WCHAR szText[8];
    EXPECT_EQ(List().GetEmptyText(szText, 8), 3);
    EXPECT_EQ(std::u16string(szText), u"Why");
    EXPECT_EQ(List().GetEmptyText(szText, 3), 0) << "cut short, it would say something else";
    EXPECT_EQ(szText[0], 0);
}

}  // namespace list_test
