// Helpers of the transfer tests: a frame on a small device with rows to select, what the
// clipboard holds, and the texts of the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <set>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "fileops/FileList.h"
#include "list/FolderView.h"
#include "platform/afx/clipboard.h"
#include "platform/afx/drag_image.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

using Bytes = std::vector<unsigned char>;
using Texts = std::vector<std::u16string>;

inline UINT BlockFormat()
{
    return RegisterClipboardFormatW(u"Shell IDList Array");
}

class TransferTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The clipboard outlives a test: each one starts without files on it.
        QGuiApplication::clipboard()->clear();
        PumpEvents();
    }

    void BuildDevice(TempDevice& d) override
    {
        d.Folder("A")
            .File("A/a.txt", "alpha")
            .File("A/b.txt", "beta")
            .Folder("A/Sub")
            .File("A/Sub/s.txt", "sub")
            .Folder("B")
            .File("B/keep.txt", "keep");
    }

    CListCtrl& ListCtrl() const { return List()->GetListCtrl(); }

    // Both panes in a folder, the list with exactly these rows selected.
    void OpenFolder(const std::u16string& path, const std::set<std::u16string>& rows = {})
    {
        ASSERT_TRUE(SelectFolder(path));
        Focus(List());
        for (int i = 0; i < ListCtrl().GetItemCount(); ++i) {
            const bool bSelected = rows.count(List()->GetItemRecord(i)->szName) != 0;
            ListCtrl().SetItemState(i, bSelected ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
        PumpEvents();
    }

    int Row(const std::u16string& name) const
    {
        const auto names = RecordNames(List());
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The texts of the boxes shown since the last call; every one must be an error box.
    Texts TakeMessages()
    {
        Texts texts;
        for (const MessageBoxRecord& box : presenter.boxes) {
            EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONHAND)) << Narrow(box.text);
            EXPECT_EQ(box.caption, u"Folvane");
            texts.push_back(box.text);
        }
        presenter.boxes.clear();
        return texts;
    }

    // The bytes of the block on the clipboard; empty when there is none.
    static Bytes ClipboardBlock()
    {
        Bytes bytes;
        if (!OpenClipboard(nullptr))
            return bytes;
        if (HANDLE hBlock = GetClipboardData(BlockFormat())) {
            const auto* p = static_cast<const unsigned char*>(hBlock);
            bytes.assign(p, p + LocalSize(hBlock));
        }
        CloseClipboard();
        return bytes;
    }

    // Puts bytes on the clipboard as another program of ours would.
    static void PutBlock(const Bytes& bytes)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        HLOCAL hBlock = LocalAlloc(LPTR, static_cast<UINT>(bytes.size()));
        ASSERT_NE(hBlock, nullptr);
        std::copy(bytes.begin(), bytes.end(), static_cast<unsigned char*>(hBlock));
        ASSERT_NE(SetClipboardData(BlockFormat(), hBlock), nullptr);
        ASSERT_TRUE(CloseClipboard());
    }

    // The paths of a packed sequence inside a block, from its offset.
    static Texts BlockPaths(const Bytes& block, std::size_t at)
    {
        Texts paths;
        if (at >= block.size())
            return paths;
        CFileList list(block.data() + at, static_cast<int>(block.size() - at));
        WCHAR szPath[MAX_PATH];
        for (int i = 0; i < list.m_nCount; ++i) {
            if (list.GetPath(i, szPath))
                paths.push_back(szPath);
        }
        return paths;
    }

    static DWORD Field(const Bytes& block, std::size_t at)
    {
        return block.size() < at + 4
                   ? 0xFFFFFFFF
                   : block[at] | block[at + 1] << 8 | block[at + 2] << 16 | static_cast<DWORD>(block[at + 3]) << 24;
    }
};

// Where the pointer goes in the frame: points of rows and tree items, and the state of a
// drag, which must be gone however it ended.
class PointerTest : public TransferTest {
protected:
    QWidget* FrameWidget() const { return static_cast<QWidget*>(Frame()->GetWidget()); }
    // The mouse goes through the window system, so that the capture decides where it lands.
    QWindow* FrameWindow() const { return FrameWidget()->windowHandle(); }

    // A point of a window's client area in the frame widget's coordinates.
    QPoint InFrame(CWnd* pWnd, POINT pt) const
    {
        pWnd->ClientToScreen(&pt);
        return FrameWidget()->mapFromGlobal(QPoint(pt.x, pt.y));
    }

    QPoint RowPoint(const std::u16string& name)
    {
        const int nRow = Row(name);
        EXPECT_GE(nRow, 0) << Narrow(name);
        RECT rc{};
        EXPECT_TRUE(ListCtrl().GetItemRect(nRow, &rc, LVIR_LABEL));
        return InFrame(List(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    }

    QPoint TreePoint(const std::u16string& path)
    {
        HTREEITEM hItem = TreeItem(path);
        EXPECT_NE(hItem, nullptr) << Narrow(path);
        RECT rc{};
        EXPECT_TRUE(Tree()->GetTreeCtrl().GetItemRect(hItem, &rc, TRUE));
        return InFrame(Tree(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    }

    // Below the last row of the list.
    QPoint BelowRows()
    {
        RECT rc{};
        List()->GetClientRect(&rc);
        return InFrame(List(), POINT{rc.right / 2, rc.bottom - 4});
    }

    void ExpectNoDrag()
    {
        EXPECT_EQ(Frame()->m_pDragList, nullptr);
        EXPECT_EQ(Frame()->m_pDragView, nullptr);
        EXPECT_EQ(Frame()->m_pDragImage, nullptr);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        EXPECT_FALSE(AfxGetDragImageInfo().bRunning);
    }
};
