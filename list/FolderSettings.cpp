// The list pane's set-up and settings: columns, image lists, options, view style and sort
// state from the profile at creation, the view-style commands, and saving at close.
#include "list/FolderView.h"
#include "platform/afx/winapp.h"
#include "res/resource.h"

namespace {

constexpr const WCHAR* kSection = u"FolderView";

// SHGetFileInfo without a path: the shell's image list of small icons, and of large ones.
constexpr UINT kSmallImageListFlags = 0x105;
constexpr UINT kLargeImageListFlags = 0x104;

constexpr int kMaxColumnWidth = 4096;

// An entry missing from the profile yields the caller's default, and so does a program that has no
// application object.
int ReadSetting(LPCWSTR pszEntry, int nDefault)
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->GetProfileInt(kSection, pszEntry, nDefault) : nDefault;
}

void WriteSetting(LPCWSTR pszEntry, int nValue)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(kSection, pszEntry, nValue);
}

HIMAGELIST GetShellImageList(UINT uFlags)
{
    // The image list handle is the call's return value, hence the cast; info is only the buffer
    // that the call takes.
    SHFILEINFOW info{};
    return reinterpret_cast<HIMAGELIST>(SHGetFileInfo(nullptr, 0, &info, sizeof info, uFlags));
}

}  // namespace

BOOL CFolderView::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // Without a window there is nothing to set up.
    if (!CListView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;

    if (pContext && pContext->m_pCurrentFrame)
        pContext->m_pLastView = this;

    CListCtrl& list = GetListCtrl();
    for (int i = 0; i < kColumnCount; ++i) {
        const FolderColumn& column = kFolderColumns[i];
        int nWidth = ReadSetting(column.pszWidthEntry, column.nDefaultWidth);
        // No column is narrower than nothing, and none wider than any screen: such a width
        // is not a setting, and would be written back at every close.
        if (nWidth < 0 || nWidth > kMaxColumnWidth)
            nWidth = column.nDefaultWidth;
        list.InsertColumn(i, column.pszHeading, column.nFormat, nWidth);
    }

    m_SmallImageList.Attach(GetShellImageList(kSmallImageListFlags));
    list.SetImageList(&m_SmallImageList, LVSIL_SMALL);
    m_LargeImageList.Attach(GetShellImageList(kLargeImageListFlags));
    list.SetImageList(&m_LargeImageList, LVSIL_NORMAL);
    list.SetFileSource(&CFolderView::GetRowFile, reinterpret_cast<LPARAM>(this));

    m_dlgOptions.m_nHidden = ReadSetting(u"Hidden", 1);
    m_dlgOptions.m_bHideROM = ReadSetting(u"HideROM", 1);
    m_dlgOptions.m_bHideExtensions = ReadSetting(u"HideExtensions", 1);

    ModifyStyle(0, LVS_EDITLABELS);

    // The default is the details view with auto arrange, given as the whole word this pane
    // writes back at close: so a close that changed nothing writes nothing over what
    // another window saved meanwhile. Only bits 0-1 and 8 are read.
    const DWORD dwDefault = (GetStyle() & ~static_cast<DWORD>(LVS_TYPEMASK | LVS_AUTOARRANGE)) | LVS_AUTOARRANGE |
                            LVS_REPORT;
    const DWORD dwStored = static_cast<DWORD>(ReadSetting(u"Style", static_cast<int>(dwDefault)));
    switch (dwStored & LVS_TYPEMASK) {
    case LVS_ICON:
        OnViewLargeIcons();
        break;
    case LVS_REPORT:
        OnViewDetails();
        break;
    case LVS_SMALLICON:
        OnViewSmallIcons();
        break;
    default:
        OnViewList();
        break;
    }
    if (dwStored & LVS_AUTOARRANGE) {
        CFrameWnd* pFrame = pContext && pContext->m_pCurrentFrame ? pContext->m_pCurrentFrame : GetParentFrame();
        if (CMenu* pMenu = pFrame ? pFrame->GetMenu() : nullptr)
            pMenu->CheckMenuItem(ID_VIEW_AUTO_ARRANGE, MF_BYCOMMAND | MF_CHECKED);
        ModifyStyle(0, LVS_AUTOARRANGE);
    }

    m_nSortState = ReadSetting(u"SortState", 0);
    m_nSortColumn = ReadSetting(u"SortColumn", 0);
    ShowSortOrder();

    FillList();
    return TRUE;
}

void CFolderView::SetViewType(UINT nCommand, DWORD dwViewType)
{
    CFrameWnd* pFrame = GetParentFrame();
    // The radio mark is cleared from every command in the ID range before nCommand gets it, so the
    // IDs of the four view commands must lie between these two.
    if (CMenu* pMenu = pFrame ? pFrame->GetMenu() : nullptr)
        pMenu->CheckMenuRadioItem(ID_VIEW_LARGE_ICONS, ID_VIEW_DETAILS, nCommand, MF_BYCOMMAND);
    // View types are values of a two-bit field, not separate flags, so the old one is removed
    // first. Adding LVS_REPORT (1) to LVS_LIST (3) would leave 3, still the list view.
    ModifyStyle(LVS_TYPEMASK, dwViewType);
}

void CFolderView::OnViewLargeIcons()
{
    SetViewType(ID_VIEW_LARGE_ICONS, LVS_ICON);
}
void CFolderView::OnViewSmallIcons()
{
    SetViewType(ID_VIEW_SMALL_ICONS, LVS_SMALLICON);
}
void CFolderView::OnViewList()
{
    SetViewType(ID_VIEW_LIST, LVS_LIST);
}
void CFolderView::OnViewDetails()
{
    SetViewType(ID_VIEW_DETAILS, LVS_REPORT);
}

void CFolderView::OnViewAutoArrange()
{
    CFrameWnd* pFrame = GetParentFrame();
    CMenu* pMenu = pFrame ? pFrame->GetMenu() : nullptr;
    if (GetStyle() & LVS_AUTOARRANGE) {
        if (pMenu)
            pMenu->CheckMenuItem(ID_VIEW_AUTO_ARRANGE, MF_BYCOMMAND | MF_UNCHECKED);
        ModifyStyle(LVS_AUTOARRANGE, 0);
    } else {
        if (pMenu)
            pMenu->CheckMenuItem(ID_VIEW_AUTO_ARRANGE, MF_BYCOMMAND | MF_CHECKED);
        ModifyStyle(0, LVS_AUTOARRANGE);
    }
}

void CFolderView::SaveSettings()
{
    const DWORD dwStyle = GetStyle();
    WriteSetting(u"Style", static_cast<int>(dwStyle));
    if ((dwStyle & LVS_TYPEMASK) == LVS_REPORT) {
        const CListCtrl& list = GetListCtrl();
        for (int i = 0; i < kColumnCount; ++i)
            WriteSetting(kFolderColumns[i].pszWidthEntry, list.GetColumnWidth(i));
    }
    WriteSetting(u"Hidden", m_dlgOptions.m_nHidden);
    WriteSetting(u"HideROM", m_dlgOptions.m_bHideROM);
    WriteSetting(u"HideExtensions", m_dlgOptions.m_bHideExtensions);
    WriteSetting(u"SortState", m_nSortState);
    WriteSetting(u"SortColumn", m_nSortColumn);
}
