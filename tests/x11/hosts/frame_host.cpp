// The real main frame with both panes on a device of its own, in a process of its own on
// the X display that it is given, so that a test can drag to it and from it with the real
// pointer. It builds "Dest" and "Sub" in its root and answers one command a line on stdin:
//
//   open PATH      both panes in that folder, its rows read       -> "ok"
//   row NAME       the centre of a list row's label on the screen -> "at X Y" or "none"
//   tree PATH      the centre of a tree item's label              -> "at X Y" or "none"
//   below          a point below the list's rows                  -> "at X Y"
//   hilite         the target a drag shows now                    -> "hilite row:NAME",
//                  "hilite tree:LABEL" or "hilite none"
//   rows           the list's rows                                -> "rows NAME/NAME/..."
//   drag           whether a drag of its own runs                 -> "drag on" or "drag off"
//
// At the start it prints "ready ROOT"; every message box it shows (answered at once, as the
// tests' presenter does) it prints as "box TEXT" and, for the lines below it, "details TEXT".
//
//   frame_host X Y WIDTH HEIGHT     (TMPDIR says where the root is made)
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "platform/afx/treectrl.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

// One line of output each, newlines inside a text shown as "|".
std::string OneLine(const std::u16string& text)
{
    std::string line = Narrow(text);
    for (char& c : line) {
        if (c == '\n')
            c = '|';
    }
    return line;
}

class PrintingPresenter : public ScriptedPresenter {
public:
    int ShowMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) override
    {
        const int nAnswer = ScriptedPresenter::ShowMessageBox(lpszText, lpszCaption, nType);
        if (!m_bInOperation)
            std::cout << "box " << OneLine(boxes.back().text) << std::endl;
        return nAnswer;
    }

    int ShowOperationMessage(const OperationMessage& message, LPCWSTR lpszCaption) override
    {
        m_bInOperation = true;
        const int nAnswer = ScriptedPresenter::ShowOperationMessage(message, lpszCaption);
        m_bInOperation = false;
        std::cout << "box " << OneLine(boxes.back().text) << std::endl;
        if (!boxes.back().details.empty())
            std::cout << "details " << OneLine(boxes.back().details) << std::endl;
        return nAnswer;
    }

private:
    bool m_bInOperation = false;
};

class FrameHost : public AppFixture {
public:
    void TestBody() override {}
    std::string Root() const { return device.Host(); }

    bool Open(int x, int y, int cx, int cy)
    {
        SetUp();
        if (!IsOpen())
            return false;
        AfxSetPresenter(&m_printing);
        QWidget* frame = FrameWidget();
        frame->setGeometry(x, y, cx, cy);
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame, 5000))
            return false;
        PumpEvents();
        return true;
    }

    void Answer(const std::string& line)
    {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        std::string arg;
        std::getline(in >> std::ws, arg);
        if (verb == "open") {
            const bool bOpen = SelectFolder(Wide(arg)) && FillList();
            Focus(List());
            std::cout << (bOpen ? "ok" : "failed") << std::endl;
        } else if (verb == "row") {
            PrintRow(Wide(arg));
        } else if (verb == "tree") {
            HTREEITEM hItem = TreeItem(Wide(arg));
            RECT rc{};
            if (hItem && Tree()->GetTreeCtrl().GetItemRect(hItem, &rc, TRUE))
                PrintAt(Tree(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
            else
                std::cout << "none" << std::endl;
        } else if (verb == "below") {
            RECT rc{};
            List()->GetClientRect(&rc);
            PrintAt(List(), POINT{rc.right / 2, rc.bottom - 4});
        } else if (verb == "hilite") {
            PrintHighlight();
        } else if (verb == "rows") {
            std::string rows;
            for (const std::u16string& name : RecordNames(List()))
                rows += (rows.empty() ? "" : "/") + Narrow(name);
            std::cout << "rows " << rows << std::endl;
        } else if (verb == "probe") {
            std::istringstream at(arg);
            POINT pt{};
            at >> pt.x >> pt.y;
            const QPoint q(pt.x, pt.y);
            const QWidget* w = QApplication::widgetAt(q);
            const QWindow* top = QGuiApplication::topLevelAt(q);
            CWnd* pWnd = CWnd::WindowFromPoint(pt);
            std::cout << "probe widget=" << (w ? w->metaObject()->className() : "none")
                      << " top=" << (top ? top->metaObject()->className() : "none") << " pane="
                      << (pWnd == List()   ? "list"
                          : pWnd == Tree() ? "tree"
                          : pWnd           ? "other"
                                           : "none")
                      << std::endl;
        } else if (verb == "drag") {
            std::cout << (Frame()->m_pDragList || Frame()->m_pDragImage ? "drag on" : "drag off") << std::endl;
        } else {
            std::cout << "unknown " << line << std::endl;
        }
    }

private:
    QWidget* FrameWidget() const { return static_cast<QWidget*>(Frame()->GetWidget()); }

    static void PrintAt(CWnd* pWnd, POINT pt)
    {
        pWnd->ClientToScreen(&pt);
        std::cout << "at " << pt.x << " " << pt.y << std::endl;
    }

    void PrintRow(const std::u16string& name)
    {
        const auto names = RecordNames(List());
        for (std::size_t i = 0; i < names.size(); ++i) {
            RECT rc{};
            if (names[i] == name && List()->GetListCtrl().GetItemRect(static_cast<int>(i), &rc, LVIR_LABEL)) {
                PrintAt(List(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
                return;
            }
        }
        std::cout << "none" << std::endl;
    }

    void PrintHighlight()
    {
        const int nRow = List()->GetListCtrl().GetNextItem(-1, LVNI_DROPHILITED);
        if (nRow >= 0) {
            std::cout << "hilite row:" << Narrow(List()->GetItemRecord(nRow)->szName) << std::endl;
            return;
        }
        // With no drag over it, the tree shows its selection as its target.
        const CTreeCtrl& tree = Tree()->GetTreeCtrl();
        HTREEITEM hItem = tree.GetDropHilightItem();
        if (hItem && hItem != tree.GetSelectedItem()) {
            WCHAR szLabel[MAX_PATH] = {};
            tree.GetItemText(hItem, szLabel, MAX_PATH);
            std::cout << "hilite tree:" << Narrow(szLabel) << std::endl;
            return;
        }
        std::cout << "hilite none" << std::endl;
    }

    void BuildDevice(TempDevice& d) override { d.Folder("Dest").Folder("Sub"); }

    PrintingPresenter m_printing;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: frame_host X Y WIDTH HEIGHT" << std::endl;
        return 2;
    }
    FrameHost host;
    if (!host.Open(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]))) {
        std::cout << "failed to start" << std::endl;
        return 1;
    }
    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            // The test has gone: close as the window's close does.
            input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            host.Answer(line);
        }
    });
    std::cout << "ready " << host.Root() << std::endl;
    QApplication::exec();
    return 0;
}
