// The list control's tests share one fixture: a details view with four columns, whose
// notifications are recorded as they reach the view's map.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <string>
#include <vector>

#include "platform/afx/ctrlview.h"
#include "platform/afx/list_widget.h"
#include "platform/afx/listctrl.h"
#include "tests/platform/afx/ctrl_test_support.h"

namespace list_test {

// One recorded notification. Fields that a notification doesn't fill keep the values Record starts
// with, such as iSubItem -2 for label edits, which can't be mistaken for a reported -1.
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
    // Nonzero refuses a label edit before it opens.
    LRESULT m_beginAnswer = 0;
    // Nonzero lets the typed label stand; zero keeps the old one.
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
    // Returns copies in order of arrival and removes nothing, so a test that wants only new
    // notifications clears m_seen first.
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
        // Both structures begin with an NMHDR, so the code alone tells which one p points into.
        // The label edit codes carry an NMLVDISPINFOW, and the other mapped codes are read as
        // NMLISTVIEW.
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

// A row's record as the list pane keeps one: folders sort first.
struct Record {
    bool bFolder;
    std::u16string name;
};

// The item data must point to live Record objects. The folder test returns before lSort is looked
// at, so only names reverse: folder "Zeta" precedes file "a.txt" with lSort 0 and with 1.
inline int CALLBACK_FoldersFirst(LPARAM l1, LPARAM l2, LPARAM lSort)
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
        // Qt gives keyboard focus only within the active window, and the label edit test checks
        // hasFocus.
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
        // The current count is the index just past the last row, so names are appended in the
        // order given.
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
        // The item rectangle is in m_widget's coordinates, but mouse events go to the viewport,
        // hence the mapping. A label with left 20, top 40 and bottom 60 gives (23, 50) before it.
        return v->viewport()->mapFrom(m_widget, QPoint(r.left + 3, (r.top + r.bottom) / 2));
    }

    // Drags the divider after a column of the details view by the mouse, as a person does,
    // until the column is cxPixels wide.
    void DragDivider(int nColumn, int cxPixels)
    {
        QHeaderView* header = m_widget->ReportView()->header();
        QWidget* port = header->viewport();
        // The section's last pixel lies in the grip of the divider after it. For a section at 0
        // that is 140 wide, x is 139, and a cxPixels of 300 moves the mouse to 299.
        const int x = header->sectionViewportPosition(nColumn) + header->sectionSize(nColumn) - 1;
        const int y = port->height() / 2;
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QTest::mouseMove(port, QPoint(x + (cxPixels - header->sectionSize(nColumn)), y));
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier,
                            QPoint(x + (cxPixels - header->sectionSize(nColumn)), y));
        PumpAfxEvents();
    }

    CProbeList m_view;
    ListWidget* m_widget = nullptr;
};

}  // namespace list_test
