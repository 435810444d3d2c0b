// The recycle bin's location and opening shortcuts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QUrl>

#include <string>
#include <vector>

#include "platform/shell/shell.h"
#include "platform/shell/shell_internal.h"
#include "platform/win32/errors.h"
#include "tests/support/temp_device.h"

namespace {

// The location call is tried with three kinds of receiver: an item list pointer, a plain void
// pointer and null. The first two get an allocation that the caller releases with SHFree.
TEST(SpecialFolders, OnlyTheRecycleBinIsThereAtRecycled)
{
    TempDevice dev;
    LPITEMIDLIST pidl = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &pidl), S_OK);
    ASSERT_NE(pidl, nullptr);
    WCHAR sz[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(pidl, sz));
    EXPECT_EQ(std::u16string(sz), u"\\Recycled");
    SHFree(pidl);
    EXPECT_EQ(dev.CountEntries(), 0) << "asking makes nothing";

    void* pv = nullptr;
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &pv), NOERROR);
    EXPECT_NE(pv, nullptr);
    SHFree(pv);

    for (int nFolder : {0, 5, 11, 0x26, -1}) {
        // The pointer starts with a non-null address, so the null check below shows that a failing
        // call clears its receiver.
        pidl = reinterpret_cast<LPITEMIDLIST>(&sz);
        EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, nFolder, &pidl), E_FAIL) << nFolder;
        EXPECT_NE(E_FAIL, S_OK);
        EXPECT_EQ(pidl, nullptr);
    }
    EXPECT_NE(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, static_cast<LPITEMIDLIST*>(nullptr)), S_OK);
    EXPECT_FALSE(SHGetPathFromIDList(nullptr, sz));
    SHFree(nullptr);
}

class OpenShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            // QApplication keeps a reference to argc and the argv array, so both are static. The
            // object is left alive, and later tests find it through instance().
            static int argc = 1;
            static char name[] = "test_shell";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // The opener captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        shell::SetUrlOpenerForTest([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        dev.Folder("Docs").File("Docs/Letter.txt", "hello").File("-rf.txt", "dash").Folder("--help");
    }
    void TearDown() override { shell::SetUrlOpenerForTest(nullptr); }

    // Clears the last error first, so an error read afterwards comes from this call.
    BOOL Open(LPCWSTR file)
    {
        SHELLEXECUTEINFOW sei{};
        sei.cbSize = sizeof(sei);
        sei.lpVerb = u"open";
        sei.lpFile = file;
        SetLastError(0);
        return ShellExecuteEx(&sei);
    }
    QUrl Local(const std::string& rel) const { return QUrl::fromLocalFile(QString::fromStdString(dev.Host(rel))); }

    TempDevice dev;
    std::vector<QUrl> opened;
};

TEST_F(OpenShortcutTest, AShortcutOpensItsTargetFileOrFolder)
{
    ASSERT_TRUE(SHCreateShortcut(u"\\Letter.lnk", u"\"\\Docs\\Letter.txt\""));
    ASSERT_TRUE(SHCreateShortcut(u"\\Docs.LNK", u"\"\\Docs\""));
    // Written by hand to test a target without quotes: the path after # has 16 characters, the
    // same as the number before it, and ?icon is not part of the target expected below.
    dev.File("Unquoted.lnk", "16#\\Docs\\Letter.txt?icon");
    ASSERT_TRUE(SHCreateShortcut(u"\\Again.lnk", u"\"\\Letter.lnk\""));

    struct Case {
        const char16_t* pszFile;
        const char* pszOpened;
    };
    const Case cases[] = {
        {u"\\Letter.lnk", "Docs/Letter.txt"},
        {u"\\Docs.LNK", "Docs"},  // the desktop's file manager takes a folder URL
        {u"\\Unquoted.lnk", "Docs/Letter.txt"},
        {u"\\Again.lnk", "Docs/Letter.txt"},  // a shortcut to a shortcut
    };
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_TRUE(Open(c.pszFile)) << c.pszOpened;
        // Comparing the whole vector also shows that a chain such as Again.lnk to Letter.lnk to
        // Letter.txt reaches the opener once, with the final target.
        EXPECT_EQ(opened, std::vector<QUrl>{Local(c.pszOpened)});
    }
}

TEST_F(OpenShortcutTest, ABrokenShortcutOpensNothing)
{
    ASSERT_TRUE(SHCreateShortcut(u"\\Gone.lnk", u"\"\\Docs\\Gone.txt\""));
    ASSERT_TRUE(SHCreateShortcut(u"\\Relative.lnk", u"\"Docs\\Letter.txt\""));
    ASSERT_TRUE(SHCreateShortcut(u"\\Up.lnk", u"\"\\Docs\\..\\..\\etc\\passwd\""));
    // These two point at each other, so following them has to end in failure. A.lnk can be made
    // first because creating a shortcut does not need its target to exist.
    ASSERT_TRUE(SHCreateShortcut(u"\\A.lnk", u"\"\\B.lnk\""));
    ASSERT_TRUE(SHCreateShortcut(u"\\B.lnk", u"\"\\A.lnk\""));
    dev.File("Garbage.lnk", "not a shortcut");
    for (const char16_t* file : {u"\\Gone.lnk", u"\\Relative.lnk", u"\\Up.lnk", u"\\A.lnk", u"\\Garbage.lnk"}) {
        EXPECT_FALSE(Open(file));
        EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    }
    EXPECT_TRUE(opened.empty());
}

// The desktop gets an absolute file URL, which no program can take for an option.
TEST_F(OpenShortcutTest, NamesThatLookLikeOptionsStayNames)
{
    ASSERT_TRUE(SHCreateShortcut(u"\\-x.lnk", u"\"\\-rf.txt\""));
    for (const char16_t* file : {u"\\-rf.txt", u"\\-x.lnk", u"\\--help"}) {
        opened.clear();
        ASSERT_TRUE(Open(file));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].isLocalFile());
        EXPECT_TRUE(opened[0].toLocalFile().startsWith(QLatin1Char('/')));
        EXPECT_TRUE(opened[0].toString().startsWith(QLatin1String("file:///")));
    }
    // The vector is cleared on each pass, so this is the URL of the last name, the folder.
    EXPECT_EQ(opened[0], Local("--help"));
}

}  // namespace
