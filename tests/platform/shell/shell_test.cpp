/*
 * Runs the shell's file information and open calls against a temporary folder tree and checks the
 * type names, icon indexes, URLs, error codes and messages they produce. SetUp builds the tree and
 * makes it the device root, and Info turns a device path into a filled record for the lookup
 * tests. The tests that open something install an opener of their own in place of the desktop,
 * which TearDown removes. The failure test also swaps the message box sink, which it has to put
 * back itself.
 */
#include "platform/shell/shell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QUrl>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/icon_data.h"
#include "platform/afx/imagelist.h"
#include "platform/shell/shell_internal.h"
#include "platform/win32/device.h"
#include "platform/win32/errors.h"
#include "platform/win32/message_box.h"
#include "tests/support/temp_device.h"

namespace {

// Makes the one QApplication that the process may have, or keeps the one already there. It is not
// deleted, and argc and argv are static because Qt refers to them for as long as the application
// lives.
void EnsureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        // The names are chosen for the tests: two extensions that differ only in case, a third
        // that is distinct, a name without an extension, and links to a folder, to nothing and to
        // a place outside the root.
        m_device.Folder("Docs")
            .Folder("Docs/Deep")
            .File("Letter.txt", "hello")
            .File("a.xyzq1")
            .File("b.XYZQ1")
            .File("c.xyzq2")
            .File("README")
            .Link("DocsLink", "Docs")
            .Link("Dangling", "missing")
            .Link("Out", "/usr");
        ASSERT_TRUE(DeviceSetRoot(m_device.Host()));
    }
    void TearDown() override { shell::SetUrlOpenerForTest(nullptr); }

    // The record starts zeroed, so a field that the call leaves alone reads as zero or an empty
    // string. The call's result goes out through pResult only when a caller wants it: zero means
    // failure, otherwise it is the handle of the large image list.
    SHFILEINFOW Info(LPCWSTR path, DWORD_PTR* pResult = nullptr)
    {
        SHFILEINFOW sfi{};
        DWORD_PTR r = SHGetFileInfo(path, 0, &sfi, sizeof(sfi), SHGFI_SYSICONINDEX | SHGFI_TYPENAME);
        if (pResult)
            *pResult = r;
        return sfi;
    }

    TempDevice m_device;
};

TEST_F(ShellTest, FoldersAndLinksToFoldersAreFolders)
{
    for (LPCWSTR path : {u"\\Docs", u"\\Docs\\Deep", u"\\DocsLink", u"\\"}) {
        DWORD_PTR result = 0;
        SHFILEINFOW sfi = Info(path, &result);
        EXPECT_NE(result, 0u);
        EXPECT_EQ(std::u16string(sfi.szTypeName), u"Folder") << QString::fromUtf16(path).toStdString();
        EXPECT_EQ(sfi.iIcon, shell::kFolderIcon);
    }
    // A link to nothing is an entry, but no folder.
    SHFILEINFOW dangling = Info(u"\\Dangling");
    EXPECT_NE(std::u16string(dangling.szTypeName), u"Folder");
}

TEST_F(ShellTest, FilesGetTheDesktopsTypeByName)
{
    SHFILEINFOW text = Info(u"\\Letter.txt");
    const std::u16string type = text.szTypeName;
    EXPECT_FALSE(type.empty());
    EXPECT_NE(type, u"Folder");
    EXPECT_NE(Info(u"\\README").szTypeName[0], 0);
    // A missing entry fails, and the record says nothing.
    DWORD_PTR result = 1;
    SHFILEINFOW missing = Info(u"\\nothing.txt", &result);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(missing.szTypeName[0], 0);
}

TEST_F(ShellTest, OneLookupPerDistinctExtension)
{
    // The counter is compared with its value at this point, so lookups made before the test do not
    // matter. The expected steps are +1 for xyzq1, +0 for XYZQ1, +1 for xyzq2 and +0 for the
    // folder.
    const int before = shell::TypeLookupCount();
    SHFILEINFOW a = Info(u"\\a.xyzq1");
    EXPECT_EQ(shell::TypeLookupCount(), before + 1);
    SHFILEINFOW b = Info(u"\\b.XYZQ1");  // the extension's case does not make a new type
    EXPECT_EQ(shell::TypeLookupCount(), before + 1);
    EXPECT_EQ(std::u16string(a.szTypeName), std::u16string(b.szTypeName));
    EXPECT_EQ(a.iIcon, b.iIcon);
    Info(u"\\c.xyzq2");
    EXPECT_EQ(shell::TypeLookupCount(), before + 2);
    Info(u"\\Docs");  // folders never ask the database
    EXPECT_EQ(shell::TypeLookupCount(), before + 2);
}

// With SHGFI_USEFILEATTRIBUTES the caller's attributes decide between folder and file, and the
// path need not exist. The row for \Docs with attributes 0 shows it best: the entry on disk is a
// folder, yet the answer must be a file type.
TEST_F(ShellTest, GivenAttributesTakeThePlaceOfTheLookup)
{
    const DWORD kDir = FILE_ATTRIBUTE_DIRECTORY;
    const struct {
        LPCWSTR path;
        DWORD dwAttributes;
        bool bFolder;
    } cases[] = {
        {u"\\Docs", kDir, true},
        {u"\\DocsLink", kDir | FILE_ATTRIBUTE_REPARSE_POINT, true},
        {u"\\Docs", 0, false},  // the attributes say file: no look at the disk
        {u"\\gone\\Folder.d", kDir | FILE_ATTRIBUTE_READONLY, true},
        {u"\\gone\\Letter.txt", FILE_ATTRIBUTE_ARCHIVE, false},
    };
    // Taken from the real file by the ordinary lookup, to be compared below with the type of a
    // file of the same name in a folder that does not exist.
    const std::u16string textType = Info(u"\\Letter.txt").szTypeName;
    for (const auto& c : cases) {
        SHFILEINFOW sfi{};
        const DWORD_PTR result = SHGetFileInfo(c.path, c.dwAttributes, &sfi, sizeof(sfi),
                                               SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
        const std::string label = QString::fromUtf16(c.path).toStdString();
        EXPECT_NE(result, 0u) << label;
        // Both sides are booleans, so a file row fails if it is called a folder just as a folder
        // row fails if it is not.
        EXPECT_EQ(std::u16string(sfi.szTypeName) == u"Folder", c.bFolder) << label;
        EXPECT_EQ(sfi.iIcon == shell::kFolderIcon, c.bFolder) << label;
    }
    SHFILEINFOW missing{};
    SHGetFileInfo(u"\\gone\\Letter.txt", 0, &missing, sizeof(missing), SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    EXPECT_EQ(std::u16string(missing.szTypeName), textType) << "a file is typed by its name alone";

    // An extension beyond ASCII is one type in any case too.
    const int before = shell::TypeLookupCount();
    // The extensions differ in the case of both letters, one of them outside ASCII. The first call
    // adds one lookup and the second must find that result, so the count rises by one and not two.
    SHFILEINFOW upper{}, lower{};
    SHGetFileInfo(u"\\x.\u00C4q9", 0, &upper, sizeof(upper), SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    SHGetFileInfo(u"\\y.\u00E4Q9", 0, &lower, sizeof(lower), SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    EXPECT_EQ(shell::TypeLookupCount(), before + 1);
    EXPECT_EQ(std::u16string(upper.szTypeName), std::u16string(lower.szTypeName));
}

TEST_F(ShellTest, EveryIconIndexIsValidInBothLists)
{
    SHFILEINFOW sfi{};
    // With no path the call still returns an image list. The lists are told apart by their image
    // sizes below, 16 for the small one and 32 for the large one.
    auto* small = reinterpret_cast<ImageListData*>(SHGetFileInfo(nullptr, 0, &sfi, sizeof(sfi), 0x105));
    auto* large = reinterpret_cast<ImageListData*>(SHGetFileInfo(nullptr, 0, &sfi, sizeof(sfi), 0x104));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(small, large);
    EXPECT_EQ(SHGetFileInfo(nullptr, 0, &sfi, sizeof(sfi), SHGFI_SYSICONINDEX | SHGFI_SMALLICON),
              reinterpret_cast<DWORD_PTR>(small));
    EXPECT_EQ(small->cx, 16);
    EXPECT_EQ(large->cx, 32);

    std::set<int> folderAndFile;
    for (LPCWSTR path : {u"\\Docs", u"\\Letter.txt", u"\\a.xyzq1", u"\\README", u"\\DocsLink", u"\\Dangling"}) {
        const int icon = Info(path).iIcon;
        ASSERT_NE(small->Image(icon), nullptr) << icon;
        ASSERT_NE(large->Image(icon), nullptr) << icon;
        EXPECT_EQ(small->Image(icon)->size(), QSize(16, 16));
        EXPECT_EQ(large->Image(icon)->size(), QSize(32, 32));
        // An index handed out for a path is used in either list, so the two must have the same
        // length after each lookup.
        EXPECT_EQ(small->Count(), large->Count());
    }
    // Without a theme the built-in images still tell folders from files.
    EXPECT_NE(Info(u"\\Docs").iIcon, Info(u"\\README").iIcon);
    // Compares pixels, because two different indexes could still hold the same picture.
    EXPECT_NE(small->Image(shell::kFolderIcon)->toImage(), small->Image(shell::kFileIcon)->toImage());
}

TEST_F(ShellTest, IconsOfTheLargeListAreTheImagesOfTheIndexesHandedOut)
{
    DWORD_PTR list = 0;
    for (LPCWSTR path : {u"\\Docs", u"\\Letter.txt", u"\\README"}) {
        // Info does not ask for small icons, so the result it passes back is the large list in
        // which this index is valid.
        const int icon = Info(path, &list).iIcon;
        auto* large = reinterpret_cast<HIMAGELIST>(list);
        ASSERT_NE(large, nullptr);
        HICON hIcon = ImageList_GetIcon(large, icon, ILD_NORMAL);
        ASSERT_NE(hIcon, nullptr) << icon;
        EXPECT_EQ(hIcon->image.size(), QSize(32, 32));
        EXPECT_EQ(hIcon->image.toImage(), large->Image(icon)->toImage());
        // ImageList_GetIcon hands out an icon that the caller has to destroy.
        EXPECT_TRUE(DestroyIcon(hIcon));
        // Valid indexes end at Count() - 1, so Count() itself is the first one that must give
        // null.
        EXPECT_EQ(ImageList_GetIcon(large, large->Count(), ILD_NORMAL), nullptr);
    }
}

TEST_F(ShellTest, ShellExecuteOpensOnlyWebAddressesAndExistingFiles)
{
    std::vector<QUrl> opened;
    // The opener holds a reference to the local vector, so it must not be called once the test
    // body has returned. TearDown removes it.
    shell::SetUrlOpenerForTest([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    auto run = [](LPCWSTR file, LPCWSTR params) {
        SHELLEXECUTEINFOW sei{};
        sei.cbSize = sizeof(sei);
        sei.lpVerb = u"open";
        sei.lpFile = file;
        sei.lpParameters = params;
        SetLastError(0);
        return ShellExecuteEx(&sei);
    };
    struct Case {
        LPCWSTR params;
        bool bOpens;
    };
    // The scheme may be in either case, but it has to be http or https and stand at the very
    // start: an option in front of a good address makes the whole parameter invalid.
    const Case browser[] = {
        {u"http://www.example.com/folvane", true},
        {u"HTTPS://example.com", true},
        {u"file:///etc/passwd", false},
        {u"javascript:alert(1)", false},
        {u"--new-window http://example.com", false},
        {u"", false},
        {nullptr, false},
    };
    for (const Case& c : browser) {
        opened.clear();
        const BOOL ok = run(kDeviceBrowserPath, c.params);
        EXPECT_EQ(ok != FALSE, c.bOpens) << (c.params ? QString::fromUtf16(c.params).toStdString() : "null");
        EXPECT_EQ(opened.size(), c.bOpens ? 1u : 0u);
        if (!c.bOpens) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
    }

    opened.clear();
    EXPECT_FALSE(run(u"\\nothing.txt", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(opened.empty());

    // The path would lead to a file that exists, but it is refused for its parent step. The size
    // check below covers this call too, since the vector is not cleared in between.
    ASSERT_TRUE(run(u"\\Docs\\..\\Letter.txt", nullptr) == FALSE) << "no path leaves its folder";
    ASSERT_TRUE(run(u"\\Letter.txt", nullptr));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(m_device.Host("Letter.txt"))));
}

// What the message box was asked to show, in the sink's place of the application's box.
std::vector<std::pair<std::u16string, UINT>> g_boxes;

// The sink is a plain function pointer and cannot carry captures, which is why the record is a
// global. The text is copied, so it can be checked after the call has returned.
int RecordBox(LPCWSTR lpszText, UINT nType)
{
    g_boxes.emplace_back(lpszText, nType);
    return IDOK;
}

// One call and its expected outcome. A null file marks the row for the unknown verb, and
// ERROR_SUCCESS in dwError marks the row that must succeed.
struct FailureCase {
    const char* name;
    LPCWSTR file;
    LPCWSTR params;
    bool bDesktopTakesIt;  // what the desktop answers when it is asked at all
    DWORD dwError;
    std::uintptr_t nInstApp;
    LPCWSTR told;  // the message, or null for none
};

TEST_F(ShellTest, AFailureIsToldUnlessTheCallerAsksForSilence)
{
    const AppMessageBoxSink pfnPrevious = SetAppMessageBoxSink(&RecordBox);
    bool bDesktopTakesIt = true;
    shell::SetUrlOpenerForTest([&](const QUrl&) { return bDesktopTakesIt; });
    // The message names what the user wanted opened, so for the browser it holds the address and
    // not the browser's path. Both ERROR_FILE_NOT_FOUND and ERROR_ACCESS_DENIED come with 2 in
    // hInstApp, and invalid parameters give 31 without a message.
    const FailureCase cases[] = {
        {"NoProgramForTheFile", u"\\Letter.txt", nullptr, false, ERROR_NO_ASSOCIATION, 31,
         u"There is no program to open \\Letter.txt."},
        {"NoBrowser", kDeviceBrowserPath, u"https://folvane.example.org/", false, ERROR_NO_ASSOCIATION, 31,
         u"There is no program to open https://folvane.example.org/."},
        {"MissingFile", u"\\Docs\\Gone.txt", nullptr, true, ERROR_FILE_NOT_FOUND, 2, u"Cannot find \\Docs\\Gone.txt."},
        {"ALinkOutOfTheRoot", u"\\Out", nullptr, true, ERROR_ACCESS_DENIED, 2, u"Cannot open \\Out."},
        {"AnAddressTheBrowserDoesNotTake", kDeviceBrowserPath, u"file:///etc/passwd", true, ERROR_INVALID_PARAMETER, 31,
         nullptr},
        {"AVerbTheShellDoesNotKnow", nullptr, nullptr, true, ERROR_INVALID_PARAMETER, 31, nullptr},
        {"Opened", u"\\Letter.txt", nullptr, true, ERROR_SUCCESS, 42, nullptr},
    };
    for (const FailureCase& c : cases) {
        // Each row runs twice. The silent run must give the same result, error and hInstApp, and
        // differ only in showing no box.
        for (const DWORD fMask : {DWORD{0}, SEE_MASK_FLAG_NO_UI}) {
            SCOPED_TRACE(std::string(c.name) + (fMask ? " silent" : ""));
            g_boxes.clear();
            bDesktopTakesIt = c.bDesktopTakesIt;
            SHELLEXECUTEINFOW sei{};
            sei.cbSize = sizeof(sei);
            sei.fMask = fMask;
            // The row without a file uses an existing one with the verb print, so the verb is the
            // only thing that can make it fail.
            sei.lpVerb = c.file ? u"open" : u"print";
            sei.lpFile = c.file ? c.file : u"\\Letter.txt";
            sei.lpParameters = c.params;
            SetLastError(0);
            const BOOL bOk = ShellExecuteEx(&sei);
            EXPECT_EQ(bOk != FALSE, c.dwError == ERROR_SUCCESS);
            if (c.dwError != ERROR_SUCCESS) {
                EXPECT_EQ(GetLastError(), c.dwError);
            }
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sei.hInstApp), c.nInstApp);
            if (c.told && !fMask) {
                ASSERT_EQ(g_boxes.size(), 1u);
                EXPECT_EQ(g_boxes[0].first, c.told);
                EXPECT_EQ(g_boxes[0].second, static_cast<UINT>(MB_OK | MB_ICONHAND));
            } else {
                EXPECT_TRUE(g_boxes.empty());
            }
        }
    }
    // The sink outlives this test, so the previous one is put back for whatever runs next.
    SetAppMessageBoxSink(pfnPrevious);
}

}  // namespace
