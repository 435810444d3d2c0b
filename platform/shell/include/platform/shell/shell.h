// The shell: type names and icon indexes of entries, the system image lists, opening
// files and the web browser, shortcut files and the special folders.
#pragma once

#include "platform/win32/shortcut.h"
#include "platform/win32/window_types.h"

struct SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};

constexpr UINT SHGFI_LARGEICON = 0x0000;
constexpr UINT SHGFI_SMALLICON = 0x0001;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x0010;
constexpr UINT SHGFI_ICON = 0x0100;
constexpr UINT SHGFI_DISPLAYNAME = 0x0200;
constexpr UINT SHGFI_TYPENAME = 0x0400;
constexpr UINT SHGFI_SYSICONINDEX = 0x4000;

// With SHGFI_SYSICONINDEX the result is the handle of the system image list (small with
// SHGFI_SMALLICON, else large) and psfi->iIcon the entry's index in both lists; pszPath may
// then be null. With SHGFI_TYPENAME, szTypeName is the entry's type name: "Folder" for
// every folder, otherwise the desktop's name for the type matched by the file's name.
// With SHGFI_USEFILEATTRIBUTES the entry is not looked up at all: it is a folder when
// dwFileAttributes has FILE_ATTRIBUTE_DIRECTORY (a link to a folder carries it too), else a
// file typed by its name. Returns 0 on failure.
DWORD_PTR SHGetFileInfo(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo, UINT uFlags);

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    void* hkeyClass;
    DWORD dwHotKey;
    HICON hIcon;
    HANDLE hProcess;
};

// The device's web browser; started on its parameter, an http or https address, it opens
// that address in the desktop's default browser.
inline constexpr const WCHAR* kDeviceBrowserPath = u"\\Windows\\iexplore.exe";

// fMask: the shell says nothing of a failure; the caller reports it, or nobody does.
constexpr DWORD SEE_MASK_FLAG_NO_UI = 0x00000400;

// lpVerb "open": opens lpFile, a device path, with the program the desktop associates with
// it; a folder opens in the desktop's file manager. A shortcut (".lnk") opens its target
// instead. No shell sees the name. FALSE (and the last error) when it cannot be opened:
// ERROR_FILE_NOT_FOUND for an entry that is not there, ERROR_NO_ASSOCIATION when the
// desktop has no program for it. Unless fMask holds SEE_MASK_FLAG_NO_UI, either failure is
// told in the application's message box ("Cannot find %s.", "There is no program to open
// %s.", stop icon, OK); a record or verb the shell does not take fails silently.
BOOL ShellExecuteEx(SHELLEXECUTEINFOW* pExecInfo);

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT NOERROR = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// A location in the shell's name space: here always a device path. Made by the shell and
// freed with SHFree.
struct ITEMIDLIST {
    WCHAR szPath[MAX_PATH];
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

constexpr int CSIDL_BITBUCKET = 10;

// The location of a special folder in *ppidl. Only the recycle bin exists on the device,
// at "\Recycled"; nothing is ever moved there, since deleting is final. Any other folder
// fails with E_FAIL and *ppidl null.
HRESULT SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder, LPITEMIDLIST* ppidl);
// The same, for a caller that keeps the location as an opaque pointer.
HRESULT SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder, void** ppidl);
// Copies the location's path into pszPath (MAX_PATH code units). FALSE for a null location.
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPWSTR pszPath);
// Frees what the shell handed out; null is allowed.
void SHFree(void* pv);
