// Resources: the tables that the system's res/ folder defines and the framework builds
// windows from, by id. Texts are UTF-16; bitmaps and icons are XPM images kept as text.
#pragma once

#include "platform/win32/window_types.h"

// A menu, flattened: each entry with its depth (0 a top-level popup, 1 an item of it, 2 an
// item of a submenu). A popup entry (MF_POPUP) has id 0; its items follow it, deeper.
struct MenuEntry {
    int nDepth;
    UINT nFlags;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    UINT nID;
    LPCWSTR pszText;  // "&File"; a tab separates a key text: "&Undo\tCtrl+Z"
};

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct StringEntry {
    UINT nID;
    LPCWSTR pszText;
};

// CheckBox is a plain check box: a click only sends its command, and the program sets its
// state. An Icon control shows its resource icon (nIconID) at 32 x 32, or, without one, the
// icon that STM_SETIMAGE gives it, scaled into the control's cell.
enum class DialogControlKind {
    Static,
    StaticNoPrefix,
    Icon,
    PushButton,
    DefPushButton,
    CheckBox,
    AutoCheckBox,
    AutoRadioButton,
    GroupBox,
    Edit
};

struct DialogControl {
    DialogControlKind kind;
    UINT nID;  // IDC_STATIC (-1) for none
    LPCWSTR pszText;
    UINT nIconID;      // for Icon controls
    DWORD dwStyle;     // WS_TABSTOP, WS_GROUP, WS_DISABLED
    int x, y, cx, cy;  // dialog units
};

constexpr UINT IDC_STATIC = static_cast<UINT>(-1);

struct DialogTemplate {
    UINT nID;
    LPCWSTR pszCaption;
    DWORD dwStyle;
    DWORD dwExStyle;
    int cx, cy;  // dialog units
    LPCWSTR pszFont;
    int nPointSize;
    const DialogControl* pControls;
    int nControls;
};

struct BitmapResource {
    UINT nID;
    const char* const* ppXpm;
};

// An icon with its two images, 32 x 32 and 16 x 16.
struct IconResource {
    UINT nID;
    const char* const* ppXpm32;
    const char* const* ppXpm16;
};

struct MenuResource {
    UINT nID;
    const MenuEntry* pEntries;
    int nEntries;
};

struct AcceleratorResource {
    UINT nID;
    const ACCEL* pEntries;
    int nEntries;
};

constexpr UINT VS_VERSION_INFO = 1;

// The version resource: one record rather than a table, since there is only ever one. The
// framework takes the program's names from it at start-up.
struct VersionResource {
    UINT nID;
    // The numeric version fields are all zero: the texts carry the version.
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    LPCWSTR pszCompanyName;
    LPCWSTR pszFileDescription;
    LPCWSTR pszFileVersion;
    LPCWSTR pszInternalName;
    LPCWSTR pszOriginalFilename;
    LPCWSTR pszProductName;
    LPCWSTR pszProductVersion;
    WORD wLanguage;  // 0x0409, U.S. English
    WORD wCodePage;  // 1200, UTF-16
};

struct ResourceTable {
    const MenuResource* pMenus;
    int nMenus;
    const AcceleratorResource* pAccelerators;
    int nAccelerators;
    const StringEntry* pStrings;
    int nStrings;
    const DialogTemplate* pDialogs;
    int nDialogs;
    const BitmapResource* pBitmaps;
    int nBitmaps;
    const IconResource* pIcons;
    int nIcons;
    const VersionResource* pVersion;  // null: the program has no names to give
};

// The application's resources; set once at start-up, before the first window.
void AfxSetResources(const ResourceTable* pTable);
const ResourceTable* AfxGetResources();

const MenuResource* AfxFindMenu(UINT nID);
const AcceleratorResource* AfxFindAccelerators(UINT nID);
const DialogTemplate* AfxFindDialog(UINT nID);
const BitmapResource* AfxFindBitmap(UINT nID);
const IconResource* AfxFindIcon(UINT nID);
// Copies string nID into lpBuffer (refusing, as the text helpers do, what does not fit);
// returns its length, 0 when there is no such string.
int LoadStringW(UINT nID, LPWSTR lpBuffer, int cchBufferMax);
LPCWSTR AfxFindString(UINT nID);
// The version record, or null.
const VersionResource* AfxFindVersion();
