#include <string>

#include "tests/fileops/ops_fixture.h"

namespace {

using Boxes = std::vector<ShownBox>;
using Picture_t = std::map<std::string, std::string>;

class DeleteTest : public OpsTest {
protected:
    void SetUp() override
    {
        OpsTest::SetUp();
        dev.Folder("Temp")
            .File("Temp/a.txt", "A")
            .File("Temp/b.txt", "B")
            .Folder("Temp/Old")
            .File("Temp/Old/o.txt", "O")
            .Folder("Temp/Old/Sub")
            .File("Temp/Old/Sub/s.txt", "S")
            .Folder("Temp/Two")
            .File("Temp/Two/t.txt", "T");
    }
};

TEST_F(DeleteTest, AnEmptyListAsksNothing)
{
    CFileList list;
    CFileOps ops;
    EXPECT_EQ(ops.DeleteFiles(&list, TRUE), -1);
    EXPECT_TRUE(boxes.empty());
}

struct QuestionCase {
    std::vector<const char16_t*> paths;
    const char16_t* pszQuestion;
};

// One question for the whole list, naming the entry by its name part; No keeps
// everything, Yes takes everything, folders with their contents.
TEST_F(DeleteTest, OneQuestionThenNoKeepsAndYesDeletes)
{
    const QuestionCase cases[] = {
        {{u"\\Temp\\a.txt"}, u"Are you sure you want to delete 'a.txt'?\n"},
        // A link to a folder goes alone, so it is asked about as a file.
        {{u"\\Temp\\ToOld"}, u"Are you sure you want to delete 'ToOld'?\n"},
        {{u"\\Temp\\Old"}, u"Are you sure you want to delete the folder 'Old' and all its contents?\n"},
        {{u"\\Temp\\Two", u"\\Temp\\b.txt", u"\\Temp\\Three"}, u"Are you sure you want to delete these 3 items?\n"},
    };
    dev.Folder("Temp/Three").Folder("Temp/Three/In").File("Temp/Three/In/x.txt", "X").Link("Temp/ToOld", "Old");
    CFileOps ops;
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(&c - cases);
        CFileList list;
        for (const char16_t* path : c.paths)
            ASSERT_TRUE(list.AddPath(path));

        const auto before = Picture();
        boxes.clear();
        answers = {IDNO};
        EXPECT_EQ(ops.DeleteFiles(&list, TRUE), -1);
        EXPECT_EQ(boxes, (Boxes{{c.pszQuestion, kQuestion}}));
        EXPECT_EQ(Picture(), before);

        boxes.clear();
        EXPECT_EQ(ops.DeleteFiles(&list, TRUE), 0);
        EXPECT_EQ(boxes, (Boxes{{c.pszQuestion, kQuestion}}));
        for (const char16_t* path : c.paths) {
            const std::u16string wide(path + 1);
            std::string rel;
            for (char16_t ch : wide)
                rel += ch == u'\\' ? '/' : static_cast<char>(ch);
            EXPECT_FALSE(dev.Exists(rel)) << rel;
        }
    }
    EXPECT_EQ(Picture(), (Picture_t{{"Temp", "D"}}));
}

TEST_F(DeleteTest, AReadOnlyTopLevelFileIsReportedByItsFullPathAndTheRestGoes)
{
    dev.Mode("Temp/a.txt", 0444);
    CFileList list;
    Fill(list, {u"\\Temp\\a.txt", u"\\Temp\\b.txt", u"\\Temp\\Old"});
    CFileOps ops;
    EXPECT_EQ(ops.DeleteFiles(&list, TRUE), 0);
    EXPECT_EQ(boxes, (Boxes{{u"Are you sure you want to delete these 3 items?\n", kQuestion},
                            {u"Cannot delete \\Temp\\a.txt", kError}}));
    EXPECT_EQ(Picture(),
              (Picture_t{{"Temp", "D"}, {"Temp/Two", "D"}, {"Temp/Two/t.txt", "F:T"}, {"Temp/a.txt", "F:A"}}));
}

// Failures inside are silent; they keep every folder above them, and the only message
// names the folder of the top-level list.
TEST_F(DeleteTest, AnUndeletableFileDeepInsideKeepsItsFoldersWithOneMessage)
{
    dev.Mode("Temp/Old/Sub/s.txt", 0444).File("Temp/Old/Sub/gone.txt", "G");
    CFileList list;
    Fill(list, {u"\\Temp\\Old"});
    CFileOps ops;
    EXPECT_EQ(ops.DeleteFiles(&list, TRUE), 0);
    EXPECT_EQ(boxes, (Boxes{{u"Are you sure you want to delete the folder 'Old' and all its contents?\n", kQuestion},
                            {u"Cannot remove \\Temp\\Old", kError}}));
    EXPECT_EQ(Picture("Temp/Old"), (Picture_t{{"Temp/Old/Sub", "D"}, {"Temp/Old/Sub/s.txt", "F:S"}}));
}

TEST_F(DeleteTest, FiveLevelsGoBottomUp)
{
    dev.Folder("Deep")
        .Folder("Deep/1")
        .Folder("Deep/1/2")
        .Folder("Deep/1/2/3")
        .Folder("Deep/1/2/3/4")
        .File("Deep/1/2/3/4/leaf.txt", "L")
        .File("Deep/1/mid.txt", "M");
    CFileList list;
    Fill(list, {u"\\Deep"});
    CFileOps ops;
    EXPECT_EQ(ops.DeleteFiles(&list, TRUE), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(dev.Exists("Deep"));
    EXPECT_TRUE(dev.Exists("Temp/Old/Sub/s.txt"));
}

TEST_F(DeleteTest, WithoutInteractionNothingIsAskedOrReported)
{
    dev.Mode("Temp/a.txt", 0444);
    CFileList list;
    Fill(list, {u"\\Temp\\a.txt", u"\\Temp\\b.txt"});
    CFileOps ops;
    EXPECT_EQ(ops.DeleteFiles(&list, FALSE), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(dev.Exists("Temp/a.txt"));
    EXPECT_FALSE(dev.Exists("Temp/b.txt"));
}

// The root is the device: never deleted, never listed for deleting, whatever else is
// in the list.
TEST_F(DeleteTest, TheRootIsNeverDeletedNorDeletedThrough)
{
    const auto before = Picture();
    CFileOps ops;
    {
        CFileList list;
        Fill(list, {u"\\"});
        EXPECT_EQ(ops.DeleteFiles(&list, TRUE), -1);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(ops.DeleteFiles(&list, FALSE), -1);
        EXPECT_EQ(Picture(), before);
    }
    {
        // An entry with an empty path reads as the root as well.
        WIN32_FIND_DATAW fd{};
        fd.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        CFileList list;
        ASSERT_TRUE(list.AddEntry(u"", &fd));
        Fill(list, {u"\\", u"\\Temp\\b.txt"});
        EXPECT_EQ(ops.DeleteFiles(&list, TRUE), 0);
        EXPECT_EQ(boxes, (Boxes{{u"Are you sure you want to delete these 3 items?\n", kQuestion}}));
        auto expected = before;
        expected.erase("Temp/b.txt");
        EXPECT_EQ(Picture(), expected);
    }
}

// A link is one entry: it goes itself, and what it leads to stays, at the top of the
// list and inside a folder.
TEST_F(DeleteTest, LinksGoThemselvesNeverWhatTheyLeadTo)
{
    dev.Folder("Keep")
        .File("Keep/k.txt", "K")
        .Folder("Keep/In")
        .File("Keep/In/i.txt", "I")
        .Link("ToKeep", "Keep")
        .Link("ToFile", "Keep/k.txt")
        .Folder("Box")
        .Link("Box/Inner", "../Keep")
        .Link("Box/Loop", "..");
    CFileList list;
    Fill(list, {u"\\ToKeep", u"\\ToFile", u"\\Box"});
    ASSERT_TRUE(list.IsFolder(0));  // a link to a folder carries the folder bit
    CFileOps ops;
    EXPECT_EQ(ops.DeleteFiles(&list, TRUE), 0);
    EXPECT_EQ(boxes, (Boxes{{u"Are you sure you want to delete these 3 items?\n", kQuestion}}));
    EXPECT_FALSE(dev.Exists("ToKeep"));
    EXPECT_FALSE(dev.Exists("ToFile"));
    EXPECT_FALSE(dev.Exists("Box"));
    EXPECT_EQ(Picture("Keep"), (Picture_t{{"Keep/In", "D"}, {"Keep/In/i.txt", "F:I"}, {"Keep/k.txt", "F:K"}}));
    EXPECT_TRUE(dev.Exists("Temp/Old/Sub/s.txt"));
}

// A folder holding an entry too long to name cannot be emptied: it stays, with the one
// message, and nothing is deleted by a cut-short name.
TEST_F(DeleteTest, AnEntryBeyondMaxPathKeepsItsFolder)
{
    const std::string wide(200, 'w');
    const std::string inner(100, 'i');
    dev.Folder(wide).File(wide + "/" + inner, "I").File(wide + "/ok.txt", "ok");
    CFileList list;
    Fill(list, {std::u16string(u"\\" + std::u16string(wide.begin(), wide.end())).c_str()});
    answers = {IDYES};
    CFileOps ops;
    EXPECT_EQ(ops.DeleteFiles(&list, TRUE), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], (ShownBox{u"Cannot remove \\" + std::u16string(wide.begin(), wide.end()), kError}));
    EXPECT_EQ(Picture(wide), (Picture_t{{wide + "/" + inner, "F:I"}}));
}

}  // namespace
