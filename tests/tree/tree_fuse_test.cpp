// The tree on a real FUSE mount inside the root (slowfs): the device knows it for remote by
// itself, reads only what is shown there while the local folders load whole, and its polls
// find what was made on the backing side, which no watch of this kernel ever sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "list/FolderView.h"
#include "platform/win32/mounts.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"
#include "tests/support/slow_mount.h"
#include "tree/BrowserView.h"
#include "tree/FolderReads.h"

namespace {

class TreeFuseTest : public AppFixture {
protected:
    ~TreeFuseTest() override
    {
        Close();
        mount.Unmount();
        if (!backing.empty())
            RemoveHostTree(backing);
    }

    void BuildDevice(TempDevice& d) override
    {
        d.Folder("L").Folder("L/L1").Folder("L/L1/L2").Folder("mnt");
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/folvane-backing-XXXXXX";
        if (!mkdtemp(templ.data()))
            return;
        backing = templ;
        for (const char* folder : {"/S1", "/S1/S1a", "/S1/S1a/S1b", "/S2"})
            ::mkdir((backing + folder).c_str(), 0755);
        // Old times, to be trusted, as a share's folders that nobody touched today.
        for (const char* folder : {"", "/S1", "/S1/S1a", "/S1/S1a/S1b", "/S2"}) {
            const struct utimbuf times = {1'600'000'000, 1'600'000'000};
            ::utime((backing + folder).c_str(), &times);
        }
        bMounted = mount.Mount(backing, d.Host("mnt"), 0, &why);
    }

    bool Unread(const std::u16string& path) const { return Tree()->IsItemUnread(TreeItem(path)); }
    bool ListHas(const std::u16string& name) const
    {
        const auto names = RecordNames(List());
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    std::string backing;
    SlowMount mount;
    bool bMounted = false;
    std::string why = "no backing folder";
};

TEST_F(TreeFuseTest, AFuseMountIsReadAsShownAndPolled)
{
    if (!bMounted)
        GTEST_SKIP() << why;
    DWORD dwKind = FILE_SYSTEM_LOCAL;
    ULONGLONG nMount = 0;
    ASSERT_TRUE(GetFolderFileSystem(u"\\mnt\\S1", &dwKind, &nMount));
    EXPECT_EQ(dwKind, FILE_SYSTEM_REMOTE);
    ASSERT_TRUE(GetFolderFileSystem(u"\\L\\L1", &dwKind, &nMount));
    EXPECT_EQ(dwKind, FILE_SYSTEM_LOCAL);

    // The local folders are there whole; of the mount, its first level, read for its buttons.
    EXPECT_NE(TreeItem(u"\\L\\L1\\L2"), nullptr);
    EXPECT_FALSE(Unread(u"\\mnt"));
    EXPECT_EQ(ChildLabels(TreeItem(u"\\mnt")), (std::vector<std::u16string>{u"S1", u"S2"}));
    EXPECT_TRUE(Unread(u"\\mnt\\S1"));
    const std::uint64_t nCallsIdle = mount.Control().nCalls.load();

    // Selected and expanded, as a person opens it: its children are read one level ahead.
    ASSERT_TRUE(SelectFolder(u"\\mnt"));
    Focus(Tree());
    Key(Qt::Key_Right);
    ASSERT_TRUE(WaitFor([&] { return !Unread(u"\\mnt\\S1"); }));
    EXPECT_EQ(ChildLabels(TreeItem(u"\\mnt\\S1")), std::vector<std::u16string>{u"S1a"});
    ASSERT_TRUE(WaitForTreeLoad());
    EXPECT_TRUE(Unread(u"\\mnt\\S1\\S1a"));
    EXPECT_GT(mount.Control().nCalls.load(), nCallsIdle);

    // Made on the server's side: this kernel tells no watch of it; the poll finds it.
    ASSERT_EQ(::mkdir((backing + "/Made").c_str(), 0755), 0);
    ASSERT_EQ(::close(::creat((backing + "/made.txt").c_str(), 0644)), 0);
    Tree()->SendMessage(WM_TIMER, TIMER_POLL, 0);
    ASSERT_TRUE(WaitFor([&] { return TreeItem(u"\\mnt\\Made") && ListHas(u"made.txt"); }));
}

}  // namespace
