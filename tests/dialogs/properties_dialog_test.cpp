// Properties from both panes on the real frame: what the dialog shows (read back from its
// controls), and what a change writes to the disk, the mode bits and the stored attribute
// both. Dialogs are answered by the scripted presenter.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/MainFrame.h"
#include "dialogs/PropertiesDlg.h"
#include "list/FolderView.h"
#include "platform/win32/faults.h"
#include "res/resource.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

struct Shown {
    std::u16string location, name, size, type, modified;
    int bArchive = -1, bHidden = -1, bReadOnly = -1, bSystem = -1;
    bool bIcon = false;
};

class PropertiesTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("Windows")
            .Folder("Windows/Fonts")
            .SizedFile("small.txt", 700)
            .SizedFile("two.doc", 2000)
            .File("both.sys", "s")
            .File("plain.txt", "p")
            .Mode("plain.txt", 0644);
    }

    // Runs Properties from the pane with the focus; the script sees the dialog with its
    // controls filled, reads them back into its members, and answers. An answer changes
    // the controls, as a person does: OK reads them back.
    std::optional<Shown> Run(std::function<INT_PTR(CPropertiesDlg&)> answer = nullptr)
    {
        std::optional<Shown> shown;
        presenter.OnDialog(IDD_PROPERTIES, [&](CDialog& dialog) {
            auto& dlg = static_cast<CPropertiesDlg&>(dialog);
            const HICON hIcon = dlg.m_hIcon;
            dlg.UpdateData(TRUE);  // what the controls show, back into the members
            shown = Shown{std::u16string(dlg.m_strLocation),
                          std::u16string(dlg.m_strFileName),
                          std::u16string(dlg.m_strSize),
                          std::u16string(dlg.m_strType),
                          std::u16string(dlg.m_strModified),
                          dlg.m_bArchive,
                          dlg.m_bHidden,
                          dlg.m_bReadOnly,
                          dlg.m_bSystem,
                          hIcon != nullptr};
            return answer ? answer(dlg) : IDCANCEL;
        });
        presenter.dialogs.clear();
        Command(ID_FILE_PROPERTIES);
        return shown;
    }

    // The list showing a folder, the focus on one row (not selected).
    void FocusRow(const std::u16string& folder, const std::u16string& name)
    {
        ASSERT_TRUE(SelectFolder(folder));
        Focus(List());
        CListCtrl& list = List()->GetListCtrl();
        const auto names = RecordNames(List());
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, names[static_cast<std::size_t>(i)] == name ? LVIS_FOCUSED : 0,
                              LVIS_FOCUSED | LVIS_SELECTED);
        PumpEvents();
    }

    const ListItemData* Record(const std::u16string& name) const
    {
        const auto names = RecordNames(List());
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return List()->GetItemRecord(static_cast<int>(i));
        }
        return nullptr;
    }

    bool HasStoredAttributes(const std::string& rel) const
    {
        return ::getxattr(device.Host(rel).c_str(), "user.DOSATTRIB", nullptr, 0) >= 0;
    }
};

// ---- What the dialog shows --------------------------------------------------------------------

struct ShowCase {
    const char* name;
    bool bTree;
    const char16_t* folder;  // tree: the folder itself; list: the folder listed
    const char16_t* row;     // list only
    int bHideExtensions;
    Shown expected;  // the texts; the date is checked apart
};

void PrintTo(const ShowCase& c, std::ostream* os)
{
    *os << c.name;
}

class PropertiesShow : public PropertiesTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(PropertiesShow, TextsIconAndAttributes)
{
    const ShowCase& c = GetParam();
    List()->m_dlgOptions.m_bHideExtensions = c.bHideExtensions;
    if (c.bTree) {
        ASSERT_TRUE(SelectFolder(c.folder));
        Focus(Tree());
    } else {
        FocusRow(c.folder, c.row);
    }
    const std::optional<Shown> shown = Run();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->location, c.expected.location);
    EXPECT_EQ(shown->name, c.expected.name);
    EXPECT_EQ(shown->size, c.expected.size);
    EXPECT_EQ(shown->type, c.expected.type);
    EXPECT_FALSE(shown->modified.empty());
    EXPECT_TRUE(shown->bIcon);
    EXPECT_EQ(shown->bReadOnly, 0);
    EXPECT_EQ(shown->bHidden, 0);
    EXPECT_EQ(shown->bSystem, 0);
    EXPECT_EQ(shown->bArchive, c.bTree ? 0 : 1);  // a file without stored bits reads as archive
    EXPECT_TRUE(presenter.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertiesShow,
    ::testing::Values(
        ShowCase{"FolderBelowTheRoot", true, u"\\Windows", nullptr, 0, {u"", u"Windows", u"", u"Folder", u""}},
        ShowCase{
            "FolderBelowAFolder", true, u"\\Windows\\Fonts", nullptr, 0, {u"\\Windows", u"Fonts", u"", u"Folder", u""}},
        ShowCase{"FileInTheRoot",
                 false,
                 u"\\",
                 u"small.txt",
                 0,
                 {u"\\", u"small.txt", u"700 (700 bytes)", u"plain text document", u""}},
        ShowCase{
            "FileOfTwoK", false, u"\\", u"two.doc", 0, {u"\\", u"two.doc", u"2K (2000 bytes)", u"Word document", u""}},
        ShowCase{"ExtensionsHidden",
                 false,
                 u"\\",
                 u"small.txt",
                 1,
                 {u"\\", u"small", u"700 (700 bytes)", u"plain text document", u""}}));

// A file of 5 GiB shows its whole size, in K and in bytes (a sparse file, so nothing is
// written).
TEST_F(PropertiesTest, SizesPastFourGiBAreWhole)
{
    device.File("huge.bin");
    ASSERT_EQ(::truncate(device.Host("huge.bin").c_str(), 5LL << 30), 0);
    FocusRow(u"\\", u"huge.bin");
    const std::optional<Shown> shown = Run();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->size, u"5242880K (5368709120 bytes)");
}

// ---- What a change writes ----------------------------------------------------------------------

TEST_F(PropertiesTest, NoChangeWritesNothingAndListsNothingAgain)
{
    FocusRow(u"\\", u"plain.txt");
    const ListItemData* pBefore = Record(u"plain.txt");
    for (INT_PTR answer : {INT_PTR{IDCANCEL}, INT_PTR{IDOK}}) {
        ASSERT_TRUE(Run([answer](CPropertiesDlg&) { return answer; }).has_value());
        EXPECT_EQ(Record(u"plain.txt"), pBefore) << "listed again";
    }
    ASSERT_TRUE(SelectFolder(u"\\Windows"));
    Focus(Tree());
    ASSERT_TRUE(Run([](CPropertiesDlg&) { return IDOK; }).has_value());
    EXPECT_EQ(device.ModeOf("plain.txt"), 0644u);
    EXPECT_FALSE(HasStoredAttributes("plain.txt"));
    EXPECT_FALSE(HasStoredAttributes("Windows"));
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(PropertiesTest, ChangesReachTheDiskAndTheList)
{
    if (!HostSupportsUserXattrs(device.Host()))
        GTEST_SKIP() << "the host file system keeps no user extended attributes";
    ASSERT_TRUE(SetFileAttributesW(u"\\both.sys", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));

    // Hidden off on a hidden system file: System stays, and the row is listed again.
    List()->m_dlgOptions.m_nHidden = 0;
    FocusRow(u"\\", u"both.sys");
    std::optional<Shown> shown = Run([](CPropertiesDlg& dlg) {
        dlg.CheckDlgButton(IDC_PROP_HIDDEN, BST_UNCHECKED);
        return IDOK;
    });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->bHidden, 1);
    EXPECT_EQ(shown->bSystem, 1);
    EXPECT_EQ(GetFileAttributesW(u"\\both.sys"), FILE_ATTRIBUTE_SYSTEM);
    EXPECT_TRUE(HasStoredAttributes("both.sys"));
    ASSERT_NE(Record(u"both.sys"), nullptr);
    EXPECT_EQ(Record(u"both.sys")->dwAttributes, FILE_ATTRIBUTE_SYSTEM);

    // Read-only and Hidden on, with hidden files hidden: the file leaves the list.
    List()->m_dlgOptions.m_nHidden = 1;
    FocusRow(u"\\", u"plain.txt");
    ASSERT_TRUE(Run([](CPropertiesDlg& dlg) {
                    dlg.CheckDlgButton(IDC_PROP_READONLY, BST_CHECKED);
                    dlg.CheckDlgButton(IDC_PROP_HIDDEN, BST_CHECKED);
                    return IDOK;
                }).has_value());
    EXPECT_EQ(device.ModeOf("plain.txt"), 0444u);
    EXPECT_EQ(GetFileAttributesW(u"\\plain.txt"),
              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(Record(u"plain.txt"), nullptr);

    // A folder from the tree; the tree shows no attributes and is not refreshed.
    ASSERT_TRUE(SelectFolder(u"\\Windows\\Fonts"));
    Focus(Tree());
    HTREEITEM hFonts = TreeItem(u"\\Windows\\Fonts");
    ASSERT_TRUE(Run([](CPropertiesDlg& dlg) {
                    dlg.CheckDlgButton(IDC_PROP_ARCHIVE, BST_CHECKED);
                    return IDOK;
                }).has_value());
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\Fonts"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(TreeItem(u"\\Windows\\Fonts"), hFonts);
    EXPECT_TRUE(presenter.boxes.empty());
}

// A change the device refuses is reported with the whole name, and the list, listed again,
// shows what the file really has.
TEST_F(PropertiesTest, RefusedChangesAreReportedAndNothingIsHalfDone)
{
    device.File(".profile", "x");
    List()->m_dlgOptions.m_nHidden = 0;
    List()->m_dlgOptions.m_bHideExtensions = 1;
    struct Case {
        const char* name;
        const char16_t* row;
        bool bNoXattrs;
        std::function<void(CPropertiesDlg&)> change;
        const char16_t* message;
    };
    const Case cases[] = {
        {"no stored attributes on this disk", u"plain.txt", true,
         [](CPropertiesDlg& dlg) { dlg.CheckDlgButton(IDC_PROP_HIDDEN, BST_CHECKED); },
         u"Cannot change attributes for plain.txt"},
        {"hidden by its name", u".profile", false,
         [](CPropertiesDlg& dlg) { dlg.CheckDlgButton(IDC_PROP_HIDDEN, BST_UNCHECKED); },
         u"Cannot change attributes for .profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceFaultSettings().bNoUserXattrs = c.bNoXattrs;
        FocusRow(u"\\", c.row);
        const std::string rel = Narrow(c.row);
        const DWORD dwBefore = GetFileAttributesW((u"\\" + std::u16string(c.row)).c_str());
        const unsigned mode = device.ModeOf(rel);
        ASSERT_TRUE(Run([&](CPropertiesDlg& dlg) {
                        c.change(dlg);
                        return IDOK;
                    }).has_value());
        DeviceFaultSettings().bNoUserXattrs = false;
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].text, c.message);
        EXPECT_EQ(presenter.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND));
        presenter.Clear();
        EXPECT_EQ(device.ModeOf(rel), mode);
        EXPECT_FALSE(HasStoredAttributes(rel));
        ASSERT_NE(Record(c.row), nullptr);
        EXPECT_EQ(Record(c.row)->dwAttributes, dwBefore);
    }
}

}  // namespace
