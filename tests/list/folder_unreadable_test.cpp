// A folder that cannot be read: the list's empty area says so and why, until rows come or
// another folder is listed, and the tree's item for it has no expand button. The host's
// permissions do not bind the superuser the tests run as, so the device refuses the reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "list/FolderView.h"
#include "platform/afx/tree_model.h"
#include "platform/afx/tree_widget.h"
#include "platform/win32/faults.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

constexpr char16_t kDenied[] = u"This folder cannot be read: Access is denied.";

struct RefusalCase {
    const char* name;
    int nErrno;
    bool bNoLookup;
    const char16_t* pszText;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnreadableFolder : public AppFixture, public ::testing::WithParamInterface<RefusalCase> {
protected:
    ~UnreadableFolder() override { ResetDeviceFaults(); }

    // The tree loads with Box refused already, as it would find a folder it may not read.
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("Box").Folder("Box/Inner").File("Box/a.txt").Folder("Open").Folder("Open/Sub").File("Open/b.txt");
        d.Folder("Empty");
        Refuse();
    }
    void Refuse() { DeviceFaultSettings().folderRefusal.Refuse(u"\\Box", GetParam().nErrno, GetParam().bNoLookup); }

    std::u16string EmptyText() const
    {
        WCHAR szText[MAX_PATH];
        List()->GetListCtrl().GetEmptyText(szText, MAX_PATH);
        return szText;
    }
    int Rows() const { return List()->GetListCtrl().GetItemCount(); }

    // What the person sees: an expand button beside the item.
    bool ShowsExpandButton(const std::u16string& path) const
    {
        TreeWidget* pTree = TreeWidget::Of(Tree());
        const TreeModel& model = pTree->Model();
        return model.hasChildren(model.IndexOf(model.Find(TreeItem(path))));
    }
};

TEST_P(UnreadableFolder, TheListSaysWhyAndTheTreeOffersNothingToExpand)
{
    const RefusalCase& c = GetParam();
    ASSERT_NE(TreeItem(u"\\Box"), nullptr);
    EXPECT_FALSE(ShowsExpandButton(u"\\Box"));
    EXPECT_TRUE(ShowsExpandButton(u"\\Open"));

    ASSERT_TRUE(SelectFolder(u"\\Box"));
    ASSERT_TRUE(WaitForList());
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(EmptyText(), c.pszText);

    // Readable again: the same folder listed anew brings its rows, and the text goes.
    ResetDeviceFaults();
    ASSERT_TRUE(FillList(u"\\Box"));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(EmptyText(), u"");

    // Another folder listed, even one that holds nothing, says nothing of the one before.
    Refuse();
    ASSERT_TRUE(FillList(u"\\Box"));
    EXPECT_EQ(Rows(), 0) << "the rows of before stay only until the listing answers";
    EXPECT_EQ(EmptyText(), c.pszText);
    ASSERT_TRUE(SelectFolder(u"\\Empty"));
    ASSERT_TRUE(WaitForList());
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(EmptyText(), u"");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableFolder,
                         ::testing::Values(RefusalCase{"Mode000", EACCES, false, kDenied},
                                           RefusalCase{"NoExecute", 0, true, kDenied},
                                           RefusalCase{"GoneSinceTheTreeReadIt", ENOENT, false,
                                                       u"This folder cannot be read: The file or folder was not "
                                                       u"found."}));

}  // namespace
