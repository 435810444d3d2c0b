// CFolderView: the right-hand pane, a list view over the entries of one folder. Its
// members are spread over one source per concern: FolderView.cpp (life and message map),
// FolderColumns.cpp, FolderListing.cpp, FolderSort.cpp, FolderSettings.cpp, FolderOptions.cpp,
// FolderCommands.cpp, FolderProperties.cpp and FolderContextMenu.cpp, and in transfer/
// FolderClipboard.cpp (the clipboard) and FolderDrag.cpp (drag and drop).
#pragma once

#include <memory>

#include "dialogs/OptionsDlg.h"
#include "list/FolderColumns.h"
#include "platform/afx/ctrlview.h"
#include "platform/afx/geometry.h"
#include "platform/afx/imagelist.h"
#include "platform/shell/shell.h"
#include "transfer/FrameLinks.h"

class CBrowserView;
class CFileList;
class CListFill;
struct CListKeep;

// The record attached to every row as its item data. The view owns it. A folder of many
// thousand entries holds as many records, so the texts are not kept inline: the name is
// an exactly sized copy that the record owns, and the type points at the one shared copy
// of that type text, which lives as long as the program (a folder has few distinct types).
struct ListItemData {
    LPCWSTR szName;   // the whole file name, also when the label hides the extension
    LPCWSTR szType;   // the shell's type name, as in the "Type" column
    FILETIME ftTime;  // last-write time, UTC
    DWORD dwAttributes;
    DWORD dwSize;      // low 32 bits of the size
    DWORD dwSizeHigh;  // high 32 bits: a file of 4 GiB or more shows and sorts as large
};

// The whole size of a record's file.
inline ULONGLONG RecordSize(const ListItemData* pRecord)
{
    return static_cast<ULONGLONG>(pRecord->dwSizeHigh) << 32 | pRecord->dwSize;
}

// Gives a record of the view's own a new whole name (a rename), at most MAX_PATH - 1 code
// units. FALSE, with the record unchanged, for a name that does not fit or no memory.
BOOL SetRecordName(ListItemData* pRecord, LPCWSTR pszName);

class CFolderView : public CListView {
    DECLARE_DYNCREATE(CFolderView)
public:
    CFolderView();
    ~CFolderView() override;

    BOOL RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    // Listing (FolderListing.cpp). FillList with no folder lists the current one again.
    // The entries are read beside the UI thread and come into the rows in slices, each
    // merged in the sort order (FolderFill.cpp); a fill that another overtakes is dropped.
    void FillList(LPCWSTR pszFolder = nullptr);
    // Lists the current folder again after another program changed it, keeping the rows
    // the person selected, the focus and what is in view.
    void RefillList();
    // The end of a file operation started from either pane (FolderCommands.cpp): the
    // tree's folders from hFolder down (the whole tree for none) are brought in line with
    // the disk, and the list is filled again unless the caller puts its own rows right.
    void EndFileOperation(HTREEITEM hFolder = nullptr, BOOL bRefill = TRUE);
    void AddItem(int index, const WIN32_FIND_DATAW* pFindData);
    int GetRowText(LPCWSTR pszFolder, const WIN32_FIND_DATAW* pFindData, RowText* pRowText);
    BOOL IsFilteredOut(const WIN32_FIND_DATAW* pFindData);
    // The display filter under the options given, for the worker that lists a folder.
    static BOOL IsFilteredOutBy(const WIN32_FIND_DATAW* pFindData, int nHidden, BOOL bHideROM);
    // Whether a fill has yet to bring in the rest of its entries.
    BOOL IsFilling() const;
    // Whether the fill's folder has given nothing for m_dwFillAnswerMs: the list then shows
    // nothing, without the wait cursor, until it answers.
    BOOL IsNotResponding() const;
    ListItemData* GetItemRecord(int index);
    // The file a row shows, for the list's pictures in the large icons view: the path of
    // the record's entry in the listed folder and its last-write time; FALSE for a folder.
    static BOOL GetRowFile(LPARAM lParamItem, LPWSTR pszPath, int cchPath, FILETIME* pftWrite, LPARAM lParamView);

    // Sort order (FolderSort.cpp).
    void SortList();
    static int CompareFunc(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    int CompareItems(const ListItemData* pFirst, const ListItemData* pSecond);
    // A key of the record that orders as CompareItems does wherever two keys differ.
    static DWORD SortKeyFunc(LPARAM lParam, LPARAM lParamSort);
    DWORD SortKeyOf(const ListItemData* pRecord);
    // Puts the header's sort arrow on the sort column, pointing the sort's way.
    void ShowSortOrder();

    // Settings (FolderSettings.cpp), written once when the main window closes.
    void SaveSettings();

    // The records alive in every list pane together: allocated at insertion, freed at the
    // next refill and when the pane goes. For tests of that ownership.
    static int GetLiveRecordCount();

    // The clipboard (FolderClipboard.cpp): both panes' Cut and Copy end here.
    void PutOnClipboard(CFileList* pFolderList, CFileList* pItemList, BOOL bCut);
    void PasteFiles(BOOL bShortcut);

    // Drag and drop (FolderDrag.cpp), driven by the main frame while a drag runs. The
    // position is in the list's client coordinates; the drop uses the key flags of the
    // release.
    void TrackDropTarget(CPoint point);
    void RemoveDropHighlight();
    void DropFiles(UINT nFlags);
    // The folder that a drop here now goes to; FALSE while there is none.
    BOOL GetDropFolder(WCHAR* pszFolder);

    CImageList m_LargeImageList;
    CBrowserView* m_pBrowserView;  // the tree pane; not owned
    COptionsDlg m_dlgOptions;      // its members are the live display options
    int m_nSortState;              // direction bits, one per sort column
    int m_nSortColumn;             // the sort key of a column (FolderColumns.h)
    CImageList m_SmallImageList;
    WCHAR m_szFolder[MAX_PATH];  // the folder listed; empty is the root
    CFileList** m_ppDragList;    // the main frame's m_pDragList
    CFrameLinks m_frame;         // what else the pane has of the main frame
    int m_nDragItem;
    int m_nDropItem;
    // The few seconds after which a folder that gives nothing counts as not responding, as
    // long as the tree waits before it dims one.
    DWORD m_dwFillAnswerMs = 3000;

protected:
    // View styles and auto arrange (FolderSettings.cpp).
    void OnViewSmallIcons();
    void OnViewLargeIcons();
    void OnViewList();
    void OnViewDetails();
    void OnViewAutoArrange();

    // Arrange commands and header clicks (FolderSort.cpp).
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnViewSortDate();
    void OnViewSortName();
    void OnViewSortSize();
    void OnViewSortType();

    // The Options dialog (FolderOptions.cpp), and Ctrl+H, which switches its hidden files.
    void OnViewOptions();
    void OnViewHiddenFiles();

    // The list commands (FolderCommands.cpp).
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFileDelete();
    void OnEditSelectAll();
    void OnEditInvertSelection();
    void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFileRename();
    void OnFileNewFolder();
    void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFileOpen();

    // The clipboard (FolderClipboard.cpp).
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditPasteShortcut();
    void CutOrCopy(BOOL bCut);

    // The start of a drag (FolderDrag.cpp).
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);

    // The focused row's Properties (FolderProperties.cpp).
    void OnFileProperties();

    // The context menu of the rows or of the folder (FolderContextMenu.cpp).
    void OnContextMenu(CWnd* pWnd, CPoint point);

    // The rows go with the widget, so their records are freed before it goes.
    void OnWidgetDestroyed() override;

    // The fill in flight (FolderFill.cpp): entries waiting, taken in a slice of the UI
    // thread's time.
    LRESULT OnEntriesRead(WPARAM wParam, LPARAM lParam);
    // Looks whether the fill's folder has stopped answering.
    void OnTimer(UINT_PTR nIDEvent);

private:
    // Frees every row's record, last row first, and clears the rows' item data.
    void FreeItemRecords();
    // Deletes every row and its record; those of a large list are freed in parts.
    void ClearRows();
    // Frees the next part of the records waiting (bAll: every one of them).
    void FreeSomeRecords(BOOL bAll);
    std::unique_ptr<ListItemData*[]> m_pRecordsToFree;
    std::size_t m_nRecordsToFree = 0;
    // Adds the whole path of every selected row, in row order, from the tree's current
    // folder and the record's whole name; a row whose path is not found adds nothing.
    void AddSelectedPaths(CFileList* pList);
    // The entry of a row as the row shows it, for one the device cannot look up.
    void AddRowEntry(CFileList* pList, const ListItemData* pRecord);
    // Puts the radio mark on one view command and sets the list's view type.
    void SetViewType(UINT nCommand, DWORD dwViewType);
    // Starts reading m_szFolder beside the UI thread, after dropping any fill in flight.
    // The rows of before stay until the first slice when the folder is the same.
    void StartFill(BOOL bSameFolder, std::unique_ptr<CListKeep> pKeep);
    // The last slice is in: what the fill keeps of the rows before, and the cursor back.
    void EndFill();
    // What the list's empty area says of a folder whose listing failed with dwError;
    // nothing for ERROR_SUCCESS.
    void ShowReadError(DWORD dwError);
    // Drops the fill in flight, if any.
    void StopFill();

    std::shared_ptr<CListFill> m_pFill;

    DECLARE_MESSAGE_MAP()
};
