// CBrowserView: the left pane, a tree of every folder of the device under one root item,
// "My Handheld PC", which stands for "\". The tree's structure is the path: no item stores
// one. Its members are spread over one source per concern: BrowserView.cpp (life),
// FolderPaths.cpp (items to paths), FolderRefresh.cpp (keeping the tree in line with the
// file system), TreeLoad.cpp (loading the hierarchy beside the UI), TreeWatch.cpp
// (following the file system), TreeCommands.cpp (message map and commands), TreeEdit.cpp
// (rename in place), TreeProperties.cpp (Properties), TreeContextMenu.cpp (the context
// menu), and in transfer/ TreeClipboard.cpp (Cut and Copy) and TreeDrag.cpp (drag and drop).
#pragma once

#include <string>
#include <vector>

#include "platform/afx/ctrlview.h"
#include "platform/afx/geometry.h"
#include "platform/afx/treectrl.h"
#include "transfer/FrameLinks.h"

class CFolderView;
class CFileList;
struct CFolderEntry;
struct CFolderRead;
struct CFolderStamp;
struct CTreeLoad;

class CBrowserView : public CTreeView {
    DECLARE_DYNCREATE(CBrowserView)
public:
    CBrowserView();
    ~CBrowserView() override;

    BOOL RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Creates the control, then loads the whole folder hierarchy under the root item.
    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    BOOL AdjustStyle(CREATESTRUCTW& cs) override;

    // Paths (FolderPaths.cpp); every buffer holds MAX_PATH code units.
    // The root item and none give "\". FALSE only for a path that would not fit, which
    // leaves the buffer empty.
    BOOL GetItemPath(HTREEITEM hItem, LPWSTR pszPath);
    // The caret item's path, or the root's when nothing is selected.
    BOOL GetSelectedPath(LPWSTR pszPath);
    // Selects the child of the caret item (the root item when nothing is selected) whose
    // label is pszName exactly; nonzero when it was selected.
    BOOL SelectChildFolder(LPCWSTR pszName);

    // The refresh (FolderRefresh.cpp). Mode 0 clears the marks of hParent's children, mode
    // 1 marks the child labelled pszName and returns it, mode 2 deletes the unmarked ones.
    HTREEITEM MarkChildren(HTREEITEM hParent, LPCWSTR pszName, int nMode);
    // Brings the subtree below hItem (none: the root item) in line with the file system.
    void RefreshFolder(HTREEITEM hItem);
    // The end of a file operation of this pane: the list pane's own end step, or the
    // refresh alone while there is no list pane.
    void EndFileOperation(HTREEITEM hFolder, BOOL bRefill);
    // The item of a folder's path ("\" the root item); null when the tree holds none.
    HTREEITEM FindFolderItem(LPCWSTR pszPath);

    // The background load (TreeLoad.cpp). Every folder, the root's own level first, is read
    // on the platform's workers after the window shows. An item
    // not read yet shows an expand button and is read at once when selected or expanded.
    BOOL IsLoading() const;
    BOOL IsItemUnread(HTREEITEM hItem);
    // A folder whose read has not come back within a few seconds (TreeMounts.cpp): its item
    // shows dimmed until it does.
    BOOL IsItemNotResponding(HTREEITEM hItem);

    // Drag and drop (TreeDrag.cpp), driven by the main frame while a drag runs. The
    // position is in the tree's client coordinates; the drop uses the key flags of the
    // release.
    void TrackDropTarget(CPoint point);
    void RemoveDropHighlight();
    void DropFiles(UINT nFlags);
    // The folder that a drop here now goes to; FALSE while there is none.
    BOOL GetDropFolder(WCHAR* pszFolder);

    CFolderView* m_pFolderView;  // the list pane; not owned
    WCHAR m_szPath[MAX_PATH];    // the current folder of both panes
    CFileList** m_ppDragList;    // the main frame's m_pDragList
    CFrameLinks m_frame;         // what else the pane has of the main frame
    CPoint m_ptMouse;            // the last pointer position over the tree
    HTREEITEM m_hDropItem;       // the drop target during a drag
    HTREEITEM m_hDragItem;       // the item being dragged
    CTreeLoad* m_pLoad;          // the background load's state

protected:
    void OnGoUp();
    void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFileDelete();
    void OnViewRefresh();
    // The selected folder's Properties (TreeProperties.cpp).
    void OnFileProperties();
    // Rename in place (TreeEdit.cpp).
    void OnFileRename();
    void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnFoldersRead(WPARAM wParam, LPARAM lParam);
    // The context menu of a folder (TreeContextMenu.cpp).
    void OnContextMenu(CWnd* pWnd, CPoint point);
    // Cut and Copy of the selected folder (TreeClipboard.cpp).
    void OnEditCopy();
    void OnEditCut();
    void CutOrCopy(BOOL bCut);
    // The start of a drag and the pointer before it (TreeDrag.cpp).
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnMouseMove(UINT nFlags, CPoint point);

private:
    // How far a reading goes below the item read.
    enum ReadDepth {
        READ_DEEP,     // the whole subtree, now
        READ_LINKED,   // the item's children only, each with an expand button (below a link)
        READ_LEVEL,    // the item's children now; new ones are read by the background load
        READ_CHANGED,  // the item's children now, and below the new ones, all of it now
    };
    // The mark-and-sweep of one item to the given depth; a folder of a remote mount is read
    // on a worker instead, and merged when its reading comes back.
    void RefreshItem(HTREEITEM hItem, ReadDepth nDepth);
    // The same, read here and now whatever the file system.
    void ReadItemNow(HTREEITEM hItem, ReadDepth nDepth);
    // The full walk of the subtree below hItem, every folder read again now.
    void WalkAgain(HTREEITEM hItem);
    // The mark-and-sweep of hItem's children against a reading of its folder.
    // pDeep: a deep read being merged, whose subfolders' items are recorded for the reads
    // its worker went on to, and whose read-on subfolders count as out, not waiting.
    void MergeChildren(HTREEITEM hItem, const std::vector<CFolderEntry>& entries, ReadDepth nDepth,
                       const CFolderRead* pDeep = nullptr);
    // Sets up the background load and its watches; FALSE without memory for it, when the
    // tree is read whole at once instead.
    BOOL StartLoad();
    // Hands waiting items to the workers, a few at a time.
    void IssueReads();
    void ApplyRead(CFolderRead& read);
    // Reads an item that the background load has not reached, at once; FALSE when there
    // was nothing to read.
    BOOL ReadUnreadItem(HTREEITEM hItem);

    // Remote mounts (TreeMounts.cpp). Whether the item's folder lies on one, and which.
    BOOL IsRemoteItem(HTREEITEM hItem, ULONGLONG* pnMount = nullptr);
    // Whether the children of hParent show: the root item's always, others' while expanded.
    BOOL IsShownParent(HTREEITEM hParent);
    // Has the item read again on a worker, and with bSubtree every folder read below it.
    void RequestRead(HTREEITEM hItem, BOOL bSubtree);
    void NoteReadOut(HTREEITEM hItem, BOOL bRemote, ULONGLONG nMount, BOOL bDeep = FALSE);
    void RecordStamp(HTREEITEM hItem, BOOL bStamped, const CFolderStamp& stamp);
    // Whether the folder may have changed since it was read, by its time now.
    BOOL StampMoved(HTREEITEM hItem, BOOL bStamped, const CFolderStamp& now);
    void TakePoll(const CFolderRead& read, BOOL bAgain);
    void PollShownFolders();
    void OnPollTimer();
    void LookForUnanswered();
    // F5: every folder the tree holds is checked against the disk, those of local disks by
    // their times, in batches on the workers, and those that moved are read again.
    void CheckAllFolders();
    // bOnWorkers: the folders found changed are read again on the workers, not here.
    void TakeChecks(const CFolderRead& read, BOOL bOnWorkers);

    // Following the file system (TreeWatch.cpp). Reads again the folders whose watches
    // saw changes since they were last read, and adds each changed folder's path to
    // pChanged; FALSE when the watches cannot tell (there are none, or changes were lost),
    // and a full refresh must do. Folders that could not be watched are the caller's to
    // think of.
    BOOL RefreshChangedFolders(std::vector<std::u16string>* pChanged, BOOL bOnWorkers = FALSE);
    // A local folder read again on a worker, as a remote one always is; one in a link is
    // read here, as only its own level is read.
    void RereadChangedItem(HTREEITEM hItem, BOOL bOnWorkers);
    LRESULT OnFoldersChanged(WPARAM wParam, LPARAM lParam);
    // A folder renamed in place keeps its items, but the watches below it were set under
    // the old paths and went with the rename: they are set again under the new ones.
    LRESULT OnRewatch(WPARAM wParam, LPARAM lParam);
    void WatchSubtree(HTREEITEM hItem);
    void OnTimer(UINT_PTR nIDEvent);
    // Brings both panes in line with what other programs changed, unless the person is
    // editing a label or answering a box: then it waits for them.
    void FollowChanges();
    // Nothing moves under a label being edited or a box being answered: the follows and
    // polls wait while this holds (TreeWatch.cpp).
    BOOL HoldsChanges() const;
    // Whether the item's folder is a link or lies inside one, where the tree loads only on
    // the user's request.
    BOOL IsLinkedFolder(HTREEITEM hItem);

    DECLARE_MESSAGE_MAP()
};
