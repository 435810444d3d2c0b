// The fixture of the tree control's tests: a tree view whose map records the
// notifications it hears.
#pragma once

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

namespace treectrl_test {

// A notification flattened into values, so it stays valid after the control's own structure is
// gone. Fields that a given code does not carry keep the zeros from Record.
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
    // Given back from TVN_BEGINLABELEDIT: 0 lets the edit start, anything else refuses it.
    LRESULT m_beginAnswer = 0;
    // Given back from TVN_ENDLABELEDIT: TRUE accepts the new text, FALSE keeps the old label.
    LRESULT m_endAnswer = TRUE;
    int m_nMouseMoves = 0;

    // Records first and then sets the result to 0; the comma makes both one statement.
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

    // Copies the records with this code in the order they came. Nothing is removed from m_seen, so
    // a test that counts per step has to clear it itself.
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
    // The code decides which structure the header belongs to, so a cast is made only for codes
    // known to carry it. A double click leaves just its code.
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
            // Null text in an end notification means the edit was cancelled, which is not the same
            // as an empty label; the flag keeps the two apart.
            s.bHasText = di->item.pszText != nullptr;
            if (di->item.pszText)
                s.text = di->item.pszText;
        }
        m_seen.push_back(s);
    }

    DECLARE_MESSAGE_MAP()
};

class TreeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        ASSERT_TRUE(m_view.Create(nullptr, u"tree", WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS,
                                  CRect(0, 0, 300, 400), nullptr, 7));
        // The widget exists only once Create has succeeded.
        m_widget = TreeWidget::Of(&m_view);
        ASSERT_NE(m_widget, nullptr);
        // The in-place editor can take the focus, and with it the keys, only in an active window.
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

    // Inserts under the root and in sorted order unless told otherwise. The mask names the two
    // members that are filled in, and the const_cast is there because the structure's text pointer
    // is not const.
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

    // Follows the first child and then its siblings, so the labels come back in display order; the
    // handle turns null after the last one.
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

    // Null when no label is being edited.
    QLineEdit* Editor() { return m_widget->findChild<QLineEdit*>(); }

    // A point on the label, 4 pixels in from its left edge and at half height: top 20 and bottom
    // 36 give y 28. The rectangle is in the widget's coordinates, while mouse events go to the
    // viewport, hence the mapping.
    QPoint LabelPoint(HTREEITEM h)
    {
        RECT r;
        EXPECT_TRUE(Tree().GetItemRect(h, &r, TRUE));
        return m_widget->viewport()->mapFrom(m_widget, QPoint(r.left + 4, (r.top + r.bottom) / 2));
    }

    CProbeTree m_view;
    TreeWidget* m_widget = nullptr;
};

}  // namespace treectrl_test
