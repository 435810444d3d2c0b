// Helpers of the transfer tests: a frame on a small device with rows to select, what the
// clipboard holds, and the texts of the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <set>
#include <string>
#include <vector>

#include "fileops/FileList.h"
#include "list/FolderView.h"
#include "platform/afx/clipboard.h"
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
