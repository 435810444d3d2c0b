// The list pane's side of the clipboard: Cut and Copy of the selected rows, and the paste
// that carries out whatever Cut or Copy, in either pane or in another program, put there.
// The clipboard is opened for the list's window also when the command came from the tree.
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "list/FolderView.h"
#include "platform/afx/clipboard.h"
#include "platform/afx/winapp.h"
#include "platform/win32/text.h"
#include "transfer/ClipboardBlock.h"
#include "transfer/ForeignFiles.h"
#include "tree/BrowserView.h"

namespace {

constexpr WCHAR kFormatName[] = u"Shell IDList Array";

}  // namespace

void CFolderView::OnEditCut()
{
    CutOrCopy(TRUE);
}

void CFolderView::OnEditCopy()
{
    CutOrCopy(FALSE);
}

void CFolderView::OnEditPaste()
{
    PasteFiles(FALSE);
}

void CFolderView::OnEditPasteShortcut()
{
    PasteFiles(TRUE);
}

void CFolderView::CutOrCopy(BOOL bCut)
{
    CListCtrl& list = GetListCtrl();
    if (list.GetNextItem(-1, LVNI_SELECTED) < 0 || !m_pBrowserView)
        return;

    CFileList folderList;
    if (!folderList.AddPath(m_pBrowserView->m_szPath))
        return;

    CFileList itemList;
    AddSelectedPaths(&itemList);
    PutOnClipboard(&folderList, &itemList, bCut);
}

void CFolderView::PutOnClipboard(CFileList* pFolderList, CFileList* pItemList, BOOL bCut)
{
    // A block whose item list is not a terminated sequence is one that no paste can read:
    // with nothing found, the clipboard keeps what it has.
    if (!pFolderList || !pItemList || pItemList->m_nCount == 0)
        return;

    if (!OpenClipboard(GetSafeHwnd())) {
        AfxMessageBox(u"Cannot open the Clipboard", MB_OK | MB_ICONHAND);
        return;
    }
    if (!EmptyClipboard()) {
        CloseClipboard();
        AfxMessageBox(u"Cannot empty the Clipboard", MB_OK | MB_ICONHAND);
        return;
    }
    const UINT uFormat = RegisterClipboardFormatW(kFormatName);
    HLOCAL hBlock = MakeClipboardBlock(pFolderList, pItemList, bCut);
    // Once set, the block is the clipboard's; a block it refused is still ours to free.
    if (!hBlock || !SetClipboardData(uFormat, hBlock)) {
        LocalFree(hBlock);
        AfxMessageBox(u"Unable to set Clipboard data", MB_OK | MB_ICONHAND);
    }
    CloseClipboard();
}

void CFolderView::PasteFiles(BOOL bShortcut)
{
    if (!m_pBrowserView)
        return;
    if (!OpenClipboard(GetSafeHwnd())) {
        AfxMessageBox(u"Cannot open the Clipboard", MB_OK | MB_ICONHAND);
        return;
    }

    // The block is read only while the clipboard is open, and never changed: the same
    // block pastes again and again. One that does not hold together pastes nothing.
    HANDLE hBlock = GetClipboardData(RegisterClipboardFormatW(kFormatName));
    // Another program's files that lie beyond the device are named before the rest is pasted.
    std::vector<ForeignItem> leftOut;
    if (GetClipboardLeftOut(leftOut))
        ReportLeftOut(leftOut);
    const BYTE* pItems = nullptr;
    int cbItems = 0;
    BOOL bCut = FALSE;
    if (hBlock && FindClipboardItems(hBlock, LocalSize(hBlock), &pItems, &cbItems, &bCut)) {
        CFileList fileList(pItems, cbItems);
        WCHAR szFolder[MAX_PATH];
        CopyText(szFolder, m_pBrowserView->m_szPath);

        // The cut mark decides first: Paste Shortcut after a Cut moves.
        CFileOps ops;
        ops.RecordChange(m_frame.pLastChange);
        if (bCut)
            ops.MoveFiles(&fileList, szFolder);
        else if (bShortcut)
            ops.CreateShortcuts(&fileList, szFolder);
        else
            ops.CopyFiles(&fileList, szFolder);

        EndFileOperation();
    }
    CloseClipboard();
}
