// The resources as the framework reads them: through g_folvaneResources, by id.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/afx/resources.h"
#include "platform/afx/view.h"
#include "res/resource.h"
#include "res/resources.h"

namespace {

// The texts are ASCII; this keeps failure messages readable.
std::string Narrow(LPCWSTR psz)
{
    // A null pointer gives the same empty result as an empty text, so a missing string shows up as
    // a failed comparison and not a crash. A test that must tell the two apart checks the pointer
    // first. Each unit is cut to its low byte, so 0x0141 would read as 'A': good enough for ASCII
    // texts only.
    std::string s;
    for (; psz != nullptr && *psz != 0; ++psz)
        s += static_cast<char>(*psz);
    return s;
}

// The framework's own look-ups, over the table the application hands it.
[[maybe_unused]] const bool g_bResourcesSet = (AfxSetResources(&g_folvaneResources), true);

const char* const* XpmOf(const BitmapResource* pBitmap)
{
    // A bitmap that was not found becomes a null image, which ReadXpm reports as a failure. That
    // lets the look-up, this call and ReadXpm be nested without a check between them.
    return pBitmap != nullptr ? pBitmap->ppXpm : nullptr;
}

TEST(Resources, EveryResourceIdIsUniqueWithinItsKind)
{
    // One set per kind, because an id may be shared across kinds: IDR_MAINFRAME alone names a
    // menu, an accelerator table, a string, a bitmap and an icon. Within a kind, insert() returns
    // false in its second member when the id is already there.
    std::set<UINT> strings, dialogs, bitmaps;
    for (int i = 0; i < g_folvaneResources.nStrings; ++i) {
        const StringEntry& e = g_folvaneResources.pStrings[i];
        EXPECT_TRUE(strings.insert(e.nID).second) << "string " << e.nID << " twice";
        // Fatal, unlike the checks around it, since the next line reads through this pointer.
        ASSERT_NE(e.pszText, nullptr) << "string " << e.nID;
        EXPECT_NE(e.pszText[0], 0) << "string " << e.nID;
    }
    for (int i = 0; i < g_folvaneResources.nDialogs; ++i)
        EXPECT_TRUE(dialogs.insert(g_folvaneResources.pDialogs[i].nID).second);
    for (int i = 0; i < g_folvaneResources.nBitmaps; ++i)
        EXPECT_TRUE(bitmaps.insert(g_folvaneResources.pBitmaps[i].nID).second);
    // These three kinds are pinned by their number, so adding a menu, an accelerator table or an
    // icon means changing the count here too.
    EXPECT_EQ(g_folvaneResources.nMenus, 2);
    EXPECT_EQ(g_folvaneResources.nAccelerators, 1);
    EXPECT_EQ(g_folvaneResources.nIcons, 1);
}

// ---- Menu ----

TEST(Resources, MainMenuHasTheDocumentedEntriesInOrder)
{
    struct Entry {
        int nDepth;
        UINT nFlags;
        UINT nID;
        std::string text;
    };
    // The nesting is carried by depth and order alone: a row belongs to the nearest popup above it
    // that is one level shallower. "by &Name" at depth 2 hangs under "Arrange &Icons" at 1, which
    // hangs under "&View" at 0. Moving a row can therefore change its parent. Popups and
    // separators have id 0, and the tab in a text divides the label from the key shown beside it.
    const std::vector<Entry> expected = {
        {0, MF_POPUP, 0, "&File"},
        {1, 0, ID_FILE_OPEN, "&Open"},
        {1, 0, ID_FILE_NEW, "&New Folder"},
        {1, MF_SEPARATOR, 0, ""},
        {1, 0, ID_FILE_DELETE, "&Delete"},
        {1, 0, ID_FILE_RENAME, "Rena&me"},
        {1, 0, ID_FILE_PROPERTIES, "P&roperties"},
        {1, MF_SEPARATOR, 0, ""},
        {1, 0, ID_APP_ABOUT, "&About..."},
        {1, MF_SEPARATOR, 0, ""},
        {1, 0, ID_APP_EXIT, "&Close"},
        {0, MF_POPUP, 0, "&Edit"},
        {1, MF_GRAYED, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
        {1, MF_SEPARATOR, 0, ""},
        {1, 0, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
        {1, 0, ID_EDIT_COPY, "&Copy\tCtrl+C"},
        {1, 0, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
        {1, 0, ID_EDIT_PASTE_SHORTCUT, "Paste &Shortcut"},
        {1, MF_SEPARATOR, 0, ""},
        {1, 0, ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A"},
        {1, 0, ID_EDIT_INVERT_SELECTION, "&Invert Selection"},
        {0, MF_POPUP, 0, "&View"},
        {1, 0, ID_VIEW_LARGE_ICONS, "Lar&ge Icons"},
        {1, 0, ID_VIEW_SMALL_ICONS, "S&mall Icons"},
        {1, 0, ID_VIEW_LIST, "&List"},
        {1, 0, ID_VIEW_DETAILS, "&Details"},
        {1, MF_SEPARATOR, 0, ""},
        {1, MF_POPUP, 0, "Arrange &Icons"},
        {2, 0, ID_VIEW_SORT_NAME, "by &Name"},
        {2, 0, ID_VIEW_SORT_TYPE, "by &Type"},
        {2, 0, ID_VIEW_SORT_SIZE, "by Si&ze"},
        {2, 0, ID_VIEW_SORT_DATE, "by &Date"},
        {2, MF_SEPARATOR, 0, ""},
        {2, 0, ID_VIEW_AUTO_ARRANGE, "&Auto"},
        {1, MF_SEPARATOR, 0, ""},
        {1, 0, ID_VIEW_REFRESH, "&Refresh"},
        {1, 0, ID_VIEW_OPTIONS, "&Options..."},
    };
    const MenuResource* pMenu = AfxFindMenu(IDR_MAINFRAME);
    ASSERT_NE(pMenu, nullptr);
    // Must stop the test on a mismatch: the loop indexes the expected rows with the menu's own
    // count.
    ASSERT_EQ(pMenu->nEntries, static_cast<int>(expected.size()));
    for (int i = 0; i < pMenu->nEntries; ++i) {
        const MenuEntry& e = pMenu->pEntries[i];
        SCOPED_TRACE("entry " + std::to_string(i) + " " + expected[i].text);
        EXPECT_EQ(e.nDepth, expected[i].nDepth);
        EXPECT_EQ(e.nFlags, expected[i].nFlags);
        EXPECT_EQ(e.nID, expected[i].nID);
        EXPECT_EQ(Narrow(e.pszText), expected[i].text);
    }
}

TEST(Resources, MainMenuNestsSoundly)
{
    // What the framework relies on to rebuild the tree from the flat list: the first entry
    // is a top-level popup, depth rises only by one and only under a popup, and items with
    // a command carry no popup flag.
    const MenuResource* pMenu = AfxFindMenu(IDR_MAINFRAME);
    ASSERT_NE(pMenu, nullptr);
    ASSERT_GT(pMenu->nEntries, 0);
    EXPECT_EQ(pMenu->pEntries[0].nDepth, 0);
    // Holds only ids of real commands; popups and separators share the id 0 and are kept out of it
    // below.
    std::set<UINT> commands;
    for (int i = 0; i < pMenu->nEntries; ++i) {
        const MenuEntry& e = pMenu->pEntries[i];
        SCOPED_TRACE("entry " + std::to_string(i));
        if (e.nDepth == 0) {
            EXPECT_TRUE(e.nFlags & MF_POPUP);
        }
        if (i > 0) {
            const MenuEntry& prev = pMenu->pEntries[i - 1];
            // Only a rise is limited; a fall may be of any size. From "Arrange &Icons" at 1 the
            // next row may be at 2, and from "&Auto" at 2 the list may drop back to 1, or straight
            // to 0.
            EXPECT_LE(e.nDepth, prev.nDepth + 1);
            if (e.nDepth == prev.nDepth + 1) {
                EXPECT_TRUE(prev.nFlags & MF_POPUP);
            }
        }
        // Id 0 marks exactly the rows that cannot be chosen. A command with id 0, or a separator
        // with an id, fails here.
        if (e.nFlags & (MF_POPUP | MF_SEPARATOR)) {
            EXPECT_EQ(e.nID, 0u);
        } else {
            EXPECT_NE(e.nID, 0u);
            EXPECT_TRUE(commands.insert(e.nID).second) << "command " << e.nID << " twice in the menu";
        }
        if (i + 1 < pMenu->nEntries && (e.nFlags & MF_POPUP)) {
            // The row straight after a popup has to be its first child, so a popup followed by a
            // row of its own depth is caught as empty.
            EXPECT_EQ(pMenu->pEntries[i + 1].nDepth, e.nDepth + 1) << "empty popup";
        }
    }
}

// ---- Accelerators ----

TEST(Resources, AcceleratorsAreTheDocumentedKeysInOrder)
{
    // Each row holds only Ctrl, Alt or Shift; the flags common to all keys are added at the
    // comparison. Letters are written as capitals because a letter's virtual key code is its
    // capital's ASCII code. Several keys may lead to one command, as Ctrl+C and Ctrl+Insert both
    // copy.
    const std::vector<std::tuple<BYTE, WORD, WORD>> expected = {
        {FCONTROL, 'A', ID_EDIT_SELECT_ALL},
        {FCONTROL, 'C', ID_EDIT_COPY},
        {FCONTROL, 'V', ID_EDIT_PASTE},
        {FALT, VK_BACK, ID_EDIT_UNDO},
        {0, VK_DELETE, ID_FILE_DELETE},
        {FSHIFT, VK_DELETE, ID_EDIT_CUT},
        {0, VK_F1, ID_HELP},
        {0, VK_F2, ID_FILE_RENAME},
        {0, VK_F5, ID_VIEW_REFRESH},
        {FCONTROL, VK_INSERT, ID_EDIT_COPY},
        {FSHIFT, VK_INSERT, ID_EDIT_PASTE},
        {0, VK_RETURN, ID_FILE_OPEN},
        {0, VK_TAB, ID_NEXT_PANE},
        {FCONTROL, 'X', ID_EDIT_CUT},
        {FCONTROL, 'Z', ID_EDIT_UNDO},
        // Then the desktop's keys for Up and Properties.
        {0, VK_BACK, ID_GO_UP},
        {FALT, VK_UP, ID_GO_UP},
        {FALT, VK_RETURN, ID_FILE_PROPERTIES},
        // And the desktop's key for hidden files, which no documented key takes.
        {FCONTROL, 'H', ID_VIEW_HIDDEN_FILES},
    };
    const AcceleratorResource* pAccel = AfxFindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(pAccel, nullptr);
    ASSERT_EQ(pAccel->nEntries, static_cast<int>(expected.size()));
    // The modifiers are part of the identity: Delete alone and Shift+Delete are two different keys
    // and may carry different commands.
    std::set<std::pair<BYTE, WORD>> keys;
    for (int i = 0; i < pAccel->nEntries; ++i) {
        const ACCEL& a = pAccel->pEntries[i];
        const auto& [fModifiers, key, cmd] = expected[i];
        SCOPED_TRACE("accelerator " + std::to_string(i));
        // An exact comparison, so a missing FVIRTKEY or FNOINVERT fails just as a wrong modifier
        // does.
        EXPECT_EQ(a.fVirt, FVIRTKEY | FNOINVERT | fModifiers);
        EXPECT_EQ(a.key, key);
        EXPECT_EQ(a.cmd, cmd);
        // One key, one command: a second binding would never fire.
        EXPECT_TRUE(keys.insert({a.fVirt, a.key}).second);
    }
}

// ---- Strings ----

TEST(Resources, FrameTitleIsTheFirstFieldOfStringMainframe)
{
    LPCWSTR psz = AfxFindString(IDR_MAINFRAME);
    ASSERT_NE(psz, nullptr);
    const std::string text = Narrow(psz);
    // Six newlines make seven fields, and the empty ones count: the second, fourth and fifth are
    // blank. Dropping a newline would shift every later field to a wrong position.
    EXPECT_EQ(text, "Folvane\n\nFolvane\n\n\nFolvane.Document\nFolvane Document");
    EXPECT_EQ(text.substr(0, text.find('\n')), "Folvane");
}

TEST(Resources, CommandPromptsCarryTheirShortNames)
{
    // The newline parts the prompt from the short name. The two AFX_IDS messages have no short
    // name and so no newline.
    const std::map<UINT, std::string> documented = {
        {AFX_IDS_IDLEMESSAGE, "For Help, press F1"},
        {AFX_IDS_HELPMODEMESSAGE, "Select an object on which to get Help"},
        {ID_FILE_NEW, "Create a new folder\nNew"},
        {ID_FILE_OPEN, "Open an existing file or folder\nOpen"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_APP_EXIT, "Quit the application\nExit"},
        {ID_HELP, "Display help for current task or command\nHelp"},
    };
    // An id missing from the table comes back from Narrow as an empty text and fails the
    // comparison under its own number, and the loop goes on to the rest.
    for (const auto& [nID, text] : documented)
        EXPECT_EQ(Narrow(AfxFindString(nID)), text) << "string " << nID;
    // The framework's own prompts: a prompt and a short name, as every command string has.
    for (UINT nID : {ID_EDIT_FIND, ID_EDIT_REDO, AFX_IDS_SCCLOSE, AFX_IDS_SCTASKLIST}) {
        // For these ids only the shape is checked, not the wording.
        const std::string text = Narrow(AfxFindString(nID));
        const auto nl = text.find('\n');
        // Fatal because both checks below calculate with the position found.
        ASSERT_NE(nl, std::string::npos) << "string " << nID << ": " << text;
        EXPECT_GT(nl, 0u) << "string " << nID;
        // Something must follow the newline: "Find\n" has its newline at 4 and a size of 5, and 5
        // < 5 fails.
        EXPECT_LT(nl + 1, text.size()) << "string " << nID;
    }
}

// ---- Dialogs ----

struct ExpectedControl {
    DialogControlKind kind;
    UINT nID;
    // Not compared for an icon control, which is known by its icon id and not by a text.
    std::string text;
    DWORD dwStyle;
    // A cx or cy of 0 means that the size is not compared with a fixed value; it must still be
    // positive and fit the dialog.
    int x, y, cx, cy;
};

void ExpectDialog(UINT nID, const std::string& caption, int cx, int cy, const std::vector<ExpectedControl>& controls)
{
    // A fatal check in here ends only this function, not the test that called it. A caller that
    // goes on to use the template has to look it up and check it again.
    SCOPED_TRACE("dialog " + std::to_string(nID));
    const DialogTemplate* pDlg = AfxFindDialog(nID);
    ASSERT_NE(pDlg, nullptr);
    EXPECT_EQ(Narrow(pDlg->pszCaption), caption);
    // Style, extended style and font are fixed here for every dialog passed in; a dialog that
    // differs in one of them needs a further parameter.
    EXPECT_EQ(pDlg->dwStyle, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    EXPECT_EQ(pDlg->dwExStyle, WS_EX_CAPTIONOKBTN);
    EXPECT_EQ(pDlg->cx, cx);
    EXPECT_EQ(pDlg->cy, cy);
    EXPECT_EQ(Narrow(pDlg->pszFont), "System");
    EXPECT_EQ(pDlg->nPointSize, 8);
    // The controls are compared by position, so their order in the template is part of what is
    // tested, and equal counts are needed before the two lists are walked together.
    ASSERT_EQ(pDlg->nControls, static_cast<int>(controls.size()));
    for (int i = 0; i < pDlg->nControls; ++i) {
        const DialogControl& c = pDlg->pControls[i];
        const ExpectedControl& e = controls[i];
        SCOPED_TRACE("control " + std::to_string(i) + " " + e.text);
        EXPECT_EQ(c.kind, e.kind);
        EXPECT_EQ(c.nID, e.nID);
        if (e.kind != DialogControlKind::Icon) {
            EXPECT_EQ(Narrow(c.pszText), e.text);
        }
        EXPECT_EQ(c.dwStyle, e.dwStyle);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        if (e.cx != 0) {
            EXPECT_EQ(c.cx, e.cx);
        }
        if (e.cy != 0) {
            EXPECT_EQ(c.cy, e.cy);
        }
        // Every control must lie inside the dialog, or part of it is never seen.
        EXPECT_GT(c.cx, 0);
        EXPECT_GT(c.cy, 0);
        // The far edge may touch the dialog's edge but not cross it. The "Home page" button
        // reaches 50 + 54 = 104 of 154 across and 36 + 14 = 50 of 57 down.
        EXPECT_LE(c.x + c.cx, pDlg->cx);
        EXPECT_LE(c.y + c.cy, pDlg->cy);
    }
}

TEST(Resources, AboutBoxTemplate)
{
    // The second line's text and the icon's size are ours to choose: only checked to fit.
    ExpectDialog(
        IDD_ABOUTBOX, "About Folvane", 154, 57,
        {
            {DialogControlKind::StaticNoPrefix, IDC_STATIC, "Folvane Version 1.02 (Build 3)", 0, 33, 7, 114, 8},
            {DialogControlKind::Static, IDC_STATIC, "A two-pane file manager", 0, 33, 20, 114, 10},
            {DialogControlKind::Icon, IDC_STATIC, "", 0, 5, 7, 0, 0},
            {DialogControlKind::PushButton, IDC_HOME_PAGE, "Home page", WS_TABSTOP, 50, 36, 54, 14},
        });
    const DialogTemplate* pDlg = AfxFindDialog(IDD_ABOUTBOX);
    ASSERT_NE(pDlg, nullptr);
    // Index 2 is the icon's place in the list above; moving the controls means changing it here as
    // well. The next check makes sure that the id leads to an icon that exists.
    EXPECT_EQ(pDlg->pControls[2].nIconID, static_cast<UINT>(IDR_MAINFRAME));
    EXPECT_NE(AfxFindIcon(pDlg->pControls[2].nIconID), nullptr);
}

TEST(Resources, OptionsDialogTemplate)
{
    // Only the first radio button has WS_GROUP, which keeps both in one group where choosing one
    // clears the other. The group box spans 4 to 136 across and 2 to 39 down, so it encloses both
    // radio buttons, the lower ending at 34, and leaves out the check boxes, which start at 47.
    ExpectDialog(
        IDD_OPTIONS, "Options", 140, 76,
        {
            {DialogControlKind::AutoRadioButton, IDC_SHOW_ALL, "&Show all files", WS_GROUP | WS_TABSTOP, 10, 12, 57,
             10},
            {DialogControlKind::AutoRadioButton, IDC_HIDE_HIDDEN, "Hi&de Hidden, .DLL and .CPL files", WS_TABSTOP, 10,
             24, 120, 10},
            {DialogControlKind::AutoCheckBox, IDC_HIDE_EXTENSIONS, "Hide file &extensions", WS_TABSTOP, 4, 47, 77, 10},
            {DialogControlKind::AutoCheckBox, IDC_HIDE_ROM, "Hide ROM files", WS_TABSTOP, 4, 60, 63, 10},
            {DialogControlKind::GroupBox, IDC_STATIC, "Hidden files:", 0, 4, 2, 132, 37},
        });
}

// ---- Bitmaps and icon ----

// An XPM image read back from its strings, as the framework reads it.
struct Xpm {
    // cpp is the number of characters that encode one pixel, so a row is width * cpp characters
    // long.
    int width = 0, height = 0, colours = 0, cpp = 0;
    std::map<std::string, std::string> colourOf;  // key -> "None" or "#RRGGBB"
    std::vector<std::string> rows;

    // With two characters per pixel, x = 3 reads characters 6 and 7. The row index is not checked,
    // so callers first make sure that the rows were read.
    std::string Pixel(int x, int y) const { return colourOf.at(rows[y].substr(x * cpp, cpp)); }
};

// Checks the image's shape on the way: header, colour lines, rows of the right length
// holding only defined keys.
Xpm ReadXpm(const char* const* ppXpm)
{
    // Returns a value, so the fatal ASSERT forms cannot be used here: each check is an EXPECT,
    // followed by an early return where going on makes no sense. The caller then gets an image
    // with no rows.
    Xpm xpm;
    EXPECT_NE(ppXpm, nullptr);
    if (ppXpm == nullptr)
        return xpm;
    // String 0 is the header, then come the colour lines, then the pixel rows. The array has no
    // length of its own, so the header's colour count and height must match the strings that
    // follow.
    EXPECT_EQ(std::sscanf(ppXpm[0], "%d %d %d %d", &xpm.width, &xpm.height, &xpm.colours, &xpm.cpp), 4) << ppXpm[0];
    EXPECT_GE(xpm.cpp, 1);
    if (xpm.cpp < 1)
        return xpm;
    for (int i = 0; i < xpm.colours; ++i) {
        const std::string line = ppXpm[1 + i];
        const std::string key = line.substr(0, xpm.cpp);
        // Starting at the key's last character keeps the earlier characters of a longer key from
        // being taken for the marker. In ". c #FF00FF" with one character per pixel the marker is
        // at 1 and the value begins at 4.
        const auto c = line.find(" c ", xpm.cpp - 1);
        EXPECT_NE(c, std::string::npos) << line;
        if (c == std::string::npos)
            continue;
        std::string value = line.substr(c + 3);
        // Cuts off whatever follows the colour on the line; with no further space the whole rest
        // is kept.
        value = value.substr(0, value.find(' '));
        EXPECT_TRUE(xpm.colourOf.emplace(key, value).second) << "key defined twice: " << line;
    }
    for (int y = 0; y < xpm.height; ++y) {
        // With 16 colours, row 0 is string 17: one header, then the 16 colour lines.
        const std::string row = ppXpm[1 + xpm.colours + y];
        EXPECT_EQ(static_cast<int>(row.size()), xpm.width * xpm.cpp) << "row " << y;
        // Steps by whole keys and stops before an incomplete one, so a row of the wrong length is
        // reported above and still read within its bounds.
        for (std::size_t x = 0; x + xpm.cpp <= row.size(); x += xpm.cpp)
            EXPECT_TRUE(xpm.colourOf.count(row.substr(x, xpm.cpp))) << "row " << y << " column " << x / xpm.cpp;
        xpm.rows.push_back(row);
    }
    return xpm;
}

bool IsTransparent(const std::string& colour)
{
    // Background has two spellings, and the comparison is exact: "#ff00ff" in small letters would
    // count as drawn.
    return colour == "None" || colour == "#FF00FF";
}

TEST(Resources, ImagesHaveTheirDocumentedSizesAndAtMostSixteenColours)
{
    const IconResource* pIcon = AfxFindIcon(IDR_MAINFRAME);
    ASSERT_NE(pIcon, nullptr);
    // The strips are rows of cells 16 wide: 7 * 16 = 112 for the command bar and 3 * 16 = 48 for
    // the tree.
    const struct {
        const char* name;
        const char* const* ppXpm;
        int width, height;
    } images[] = {
        {"command bar", XpmOf(AfxFindBitmap(IDR_MAINFRAME)), 112, 16},
        {"tree images", XpmOf(AfxFindBitmap(IDB_FOLDER_IMAGES)), 48, 15},
        {"icon 32", pIcon->ppXpm32, 32, 32},
        {"icon 16", pIcon->ppXpm16, 16, 16},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        const Xpm xpm = ReadXpm(image.ppXpm);
        EXPECT_EQ(xpm.width, image.width);
        EXPECT_EQ(xpm.height, image.height);
        EXPECT_GE(xpm.colours, 2);
        // The transparent entry is one of the sixteen, as the header counts it like any other
        // colour.
        EXPECT_LE(xpm.colours, 16);
        // The corners are background, so each image sits on whatever is behind it.
        if (xpm.rows.size() == static_cast<std::size_t>(xpm.height) && xpm.height > 0) {
            EXPECT_TRUE(IsTransparent(xpm.Pixel(0, 0))) << xpm.Pixel(0, 0);
        }
    }
}

TEST(Resources, TreeImagesAreThreeCellsOnMagenta)
{
    const Xpm xpm = ReadXpm(XpmOf(AfxFindBitmap(IDB_FOLDER_IMAGES)));
    // The size checks are fatal because the loops below read pixels at fixed positions.
    ASSERT_EQ(xpm.width, 48);
    ASSERT_EQ(static_cast<int>(xpm.rows.size()), 15);
    // The tree masks exactly 0xFF00FF: no "None" here, which the mask would not see.
    for (const auto& [key, colour] : xpm.colourOf)
        EXPECT_NE(colour, "None") << key;
    for (int cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        EXPECT_EQ(xpm.Pixel(cell * 16, 0), "#FF00FF");
        int drawn = 0;
        // Cell 2 covers columns 32 to 47. Each cell has 16 * 15 = 240 pixels, and more than 40 of
        // them must differ from the mask colour.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += xpm.Pixel(cell * 16 + x, y) != "#FF00FF";
        EXPECT_GT(drawn, 40) << "an empty cell";
    }
}

TEST(Resources, CommandBarHasSevenDrawnButtons)
{
    const Xpm xpm = ReadXpm(XpmOf(AfxFindBitmap(IDR_MAINFRAME)));
    ASSERT_EQ(xpm.width, 112);
    ASSERT_EQ(static_cast<int>(xpm.rows.size()), 16);
    // Image 6 covers columns 96 to 111. Unlike in the tree's strip, "None" is accepted as
    // background here, so both spellings are left out of the count.
    for (int image = 0; image < 7; ++image) {
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += !IsTransparent(xpm.Pixel(image * 16 + x, y));
        EXPECT_GT(drawn, 30) << "image " << image << " is empty";
    }
}

// ---- Help ----

// The help file's keyboard table must name every key that the accelerators bind.
TEST(Resources, HelpFileNamesEveryAcceleratorKey)
{
    const std::string source = __FILE__;
    // The help file is read from the source tree at run time, so the tree must still be where it
    // was when this was compiled. Everything from the last "tests/app/" on is replaced:
    // "/x/tests/app/resources_test.cpp" leads to "/x/res/Folvane.htc".
    const std::string path = source.substr(0, source.rfind("tests/app/")) + "res/Folvane.htc";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    const std::string help{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Needed for each bound key that is not a letter. Without an entry the key's code would be
    // taken for a character: VK_F3 is 0x72 and would be looked for as "r".
    const std::map<WORD, std::string> names = {
        {VK_BACK, "Backspace"}, {VK_DELETE, "Delete"}, {VK_F1, "F1"},   {VK_F2, "F2"}, {VK_F5, "F5"},
        {VK_INSERT, "Insert"},  {VK_RETURN, "Enter"},  {VK_TAB, "Tab"}, {VK_UP, "Up"},
    };
    const AcceleratorResource* pAccel = AfxFindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(pAccel, nullptr);
    for (int i = 0; i < pAccel->nEntries; ++i) {
        const ACCEL& a = pAccel->pEntries[i];
        std::string key;
        // The order is fixed as Ctrl, Alt, Shift, and the help has to write its keys the same way:
        // FALT with VK_UP becomes "Alt+Up".
        if (a.fVirt & FCONTROL)
            key += "Ctrl+";
        if (a.fVirt & FALT)
            key += "Alt+";
        if (a.fVirt & FSHIFT)
            key += "Shift+";
        key += names.count(a.key) ? names.at(a.key) : std::string(1, static_cast<char>(a.key));
        // A key counts only as a whole item of a table cell, opened by the cell or a comma and
        // closed by a tag or a comma. "<td>Ctrl+C, Ctrl+Insert</td>" names both keys, while
        // "Shift+Delete" does not pass for "Delete".
        bool found = false;
        for (const char* before : {"<td>", ", "})
            for (const char* after : {"<", ","})
                found = found || help.find(before + key + after) != std::string::npos;
        EXPECT_TRUE(found) << key << " is missing from the help's keyboard table";
    }
}

// ---- Version ----

TEST(Resources, VersionRecord)
{
    EXPECT_EQ(g_folvaneVersion.nID, VS_VERSION_INFO);
    EXPECT_EQ(Narrow(g_folvaneVersion.pszCompanyName), "Tenmoor");
    EXPECT_EQ(Narrow(g_folvaneVersion.pszFileDescription), "Folvane WCE 2.0 Application");
    // The file version carries the build number and the product version does not. The About box
    // spells out the same "1.02 (Build 3)", so a new version changes all three texts and their
    // tests.
    EXPECT_EQ(Narrow(g_folvaneVersion.pszFileVersion), "1.02.3");
    EXPECT_EQ(Narrow(g_folvaneVersion.pszInternalName), "Folvane.EXE");
    EXPECT_EQ(Narrow(g_folvaneVersion.pszOriginalFilename), "Folvane.EXE");
    EXPECT_EQ(Narrow(g_folvaneVersion.pszProductName), "Tenmoor Folvane");
    EXPECT_EQ(Narrow(g_folvaneVersion.pszProductVersion), "1.02");
    EXPECT_EQ(g_folvaneVersion.wLanguage, 0x0409);
    EXPECT_EQ(g_folvaneVersion.wCodePage, 1200);
    // The four numbers are joined by OR, so the result is 0 only when each of them is 0: the
    // version is given by the texts alone.
    EXPECT_EQ(g_folvaneVersion.dwFileVersionMS | g_folvaneVersion.dwFileVersionLS |
                  g_folvaneVersion.dwProductVersionMS | g_folvaneVersion.dwProductVersionLS,
              0u);
}

}  // namespace
