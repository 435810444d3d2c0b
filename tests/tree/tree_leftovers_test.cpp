// Both panes agree on the leftovers of copies and moves cut short: neither shows one, the
// tree's background load clears those of ended processes, and a person's lookalikes show.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "list/FolderView.h"
#include "platform/win32/leftovers.h"
#include "tests/list/list_support.h"
#include "tests/support/app/app_fixture.h"
#include "tests/support/leftovers.h"

namespace {

class TreeLeftoversTest : public AppFixture {
protected:
    ~TreeLeftoversTest() override { WaitForLeftoverRemovals(10000); }

    void BuildDevice(TempDevice& d) override
    {
        d.Folder("A").Folder("A/Sub").File("A/one.txt");
        // A move across file systems killed half-way, and a copy of ours still under way.
        d.Folder("A/" + ended).Folder("A/" + ended + "/Half").File("A/" + ended + "/Half/done.txt");
        d.Folder("A/" + live).File("A/" + live + "/a.txt");
        d.Folder("A/.partial-move-12-x").File("A/.partial-notes");
    }

    static bool Has(const std::vector<std::u16string>& names, const std::string& name)
    {
        return std::find(names.begin(), names.end(), Wide(name)) != names.end();
    }

    const std::string ended = TempNameOf("move", EndedProcessId());
    const std::string live = TempNameOf("move", ::getpid());
};

TEST_F(TreeLeftoversTest, NeitherPaneShowsThemAndTheEndedOnesGo)
{
    const std::vector<std::u16string> tree = ChildLabels(TreeItem(u"\\A"));
    EXPECT_TRUE(Has(tree, "Sub") && Has(tree, ".partial-move-12-x"));
    EXPECT_FALSE(Has(tree, ended) || Has(tree, live));

    ASSERT_TRUE(SelectFolder(u"\\A"));
    List()->m_dlgOptions.m_nHidden = 0;  // dot names shown
    ASSERT_TRUE(FillList());
    const std::vector<std::u16string> list = RecordNames(List());
    EXPECT_TRUE(Has(list, "Sub") && Has(list, "one.txt") && Has(list, ".partial-move-12-x") &&
                Has(list, ".partial-notes"));
    EXPECT_FALSE(Has(list, ended) || Has(list, live));

    ASSERT_TRUE(WaitForLeftoverRemovals(10000));
    EXPECT_FALSE(device.Exists("A/" + ended));
    EXPECT_EQ(device.Read("A/" + live + "/a.txt"), "");
    EXPECT_TRUE(device.Exists("A/.partial-move-12-x") && device.Exists("A/.partial-notes"));

    // One that another of our operations starts while the panes follow the folder.
    const std::string started = TempNameOf("move", ::getpid(), 1, 99);
    device.Folder("A/" + started).Folder("A/Made");
    ASSERT_TRUE(WaitFor([&] { return TreeItem(u"\\A\\Made") && Has(RecordNames(List()), "Made"); }));
    EXPECT_FALSE(Has(ChildLabels(TreeItem(u"\\A")), started));
    EXPECT_FALSE(Has(RecordNames(List()), started));
    EXPECT_TRUE(device.Exists("A/" + started));
}

}  // namespace
