// A row that the device cannot reach by its path (folder and name together pass what a
// path can hold) is listed like any other. Copy, Cut and Delete take it along with the
// rest, and the operation that would act on it says why it cannot: it is never left out
// in silence.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/transfer/transfer_support.h"

namespace {

const std::string kFolder = "Folder with a name of some length";
const std::string kLongName(230, 'n');

class UnreachableRow : public TransferTest {
protected:
    void BuildDevice(TempDevice& d) override
    {
        TransferTest::BuildDevice(d);
        d.Folder(kFolder).File(kFolder + "/ok.txt", "ok").File(kFolder + "/" + kLongName, "long");
    }

    void SelectBoth() { OpenFolder(Wide("\\" + kFolder), {u"ok.txt", Wide(kLongName)}); }

    // The boxes since the last call, as "text | reason".
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& box : presenter.boxes)
            texts.push_back(Narrow(box.text) + " | " + Narrow(box.reason));
        presenter.boxes.clear();
        return texts;
    }
};

TEST_F(UnreachableRow, CopyAndCutCarryItAndThePasteSaysWhy)
{
    const std::string why = " | The name or the path is too long.";
    struct Case {
        UINT nTake;
        std::string message;
        bool bOkStays;
    };
    const Case cases[] = {
        {ID_EDIT_COPY, "Cannot copy " + kLongName + " to \\B\\" + kLongName + why, true},
        {ID_EDIT_CUT, "Cannot move " + kLongName + " to \\B\\" + kLongName + why, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTake == ID_EDIT_COPY ? "copy" : "cut");
        std::remove(device.Host("B/ok.txt").c_str());
        device.File(kFolder + "/ok.txt", "ok");
        SelectBoth();
        Command(c.nTake);
        EXPECT_TRUE(TakeBoxes().empty());
        const Bytes block = ClipboardBlock();
        CFileList items(block.data() + Field(block, 12), static_cast<int>(block.size() - Field(block, 12)));
        EXPECT_EQ(items.m_nCount, 2);

        ASSERT_TRUE(SelectFolder(u"\\B"));
        Command(ID_EDIT_PASTE);
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(device.Read("B/ok.txt"), "ok");
        EXPECT_EQ(device.Exists(kFolder + "/ok.txt"), c.bOkStays);
        EXPECT_EQ(device.Read(kFolder + "/" + kLongName), "long");
    }
}

// A row whose file has gone since it was listed is carried too: the paste says so.
TEST_F(UnreachableRow, ARowWhoseFileHasGoneIsCarriedAndReported)
{
    OpenFolder(u"\\B", {u"keep.txt"});
    ASSERT_EQ(std::remove(device.Host("B/keep.txt").c_str()), 0);
    Command(ID_EDIT_COPY);
    EXPECT_TRUE(TakeBoxes().empty());
    ASSERT_TRUE(SelectFolder(u"\\A"));
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{"Cannot copy keep.txt to \\A\\keep.txt | The file or folder was not found."});
    EXPECT_FALSE(device.Exists("A/keep.txt"));
}

TEST_F(UnreachableRow, DeleteAsksForBothAndSaysWhyOneStays)
{
    SelectBoth();
    Command(ID_FILE_DELETE);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{
                               "Are you sure you want to delete these 2 items?\n | ",
                               "Cannot delete \\" + kFolder + "\\" + kLongName + " | The name or the path is too long.",
                           }));
    EXPECT_FALSE(device.Exists(kFolder + "/ok.txt"));
    EXPECT_EQ(device.Read(kFolder + "/" + kLongName), "long");
}

}  // namespace
