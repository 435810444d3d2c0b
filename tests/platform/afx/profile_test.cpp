#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/afx/winapp.h"
#include "tests/platform/afx/afx_test_app.h"
#include "tests/support/file_watch.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        ASSERT_TRUE(m_dir.isValid());
        // Where Qt looks for the user's settings, for this test alone.
        if (const char* pszOld = std::getenv("XDG_CONFIG_HOME"))
            m_oldConfigHome = pszOld;
        // Replaces a value already set. The old one was copied into a std::string first, because
        // the pointer from getenv may not survive setenv.
        setenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()).constData(), 1);
        // Together with the application's name this gives the path that ProfileFile builds.
        m_app.SetRegistryKey(u"Tenmoor");
    }
    void TearDown() override
    {
        // Pending values must go out while the variable still points at the temporary folder,
        // since m_app lives on until after TearDown.
        m_app.FlushProfile();
        if (m_oldConfigHome)
            setenv("XDG_CONFIG_HOME", m_oldConfigHome->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    QString ProfileFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("Tenmoor/Folvane.conf")); }
    // Call this before the application's first read. The QFile closes, and so flushes, when the
    // function returns.
    void WriteProfileFile(const QByteArray& text) const
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Tenmoor")));
        QFile file(ProfileFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A file that cannot be opened gives empty text, so a missing profile fails the contains
    // checks instead of stopping the test.
    QByteArray ProfileText() const
    {
        QFile file(ProfileFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before m_app and so destroyed after it: the folder is still there while the
    // application goes away.
    QTemporaryDir m_dir;
    // Empty when the variable was not set, which TearDown answers with unsetenv; a variable set to
    // an empty string is restored as such.
    std::optional<std::string> m_oldConfigHome;
    CWinApp m_app{u"Folvane", u"Folvane.htc"};
};

TEST_F(ProfileTest, ValuesWaitInMemoryAndReachTheCompanysFileInOneWrite)
{
    // Has to be in place before the first write so that it can count them all.
    FileWriteCounter writes(ProfileFile().toStdString());
    EXPECT_EQ(m_app.GetProfileInt(u"Splitter", u"Column0", 125), 125);
    EXPECT_TRUE(m_app.WriteProfileInt(u"Splitter", u"Column0", 180));
    EXPECT_TRUE(m_app.WriteProfileInt(u"FolderView", u"SortColumn", -3));
    EXPECT_TRUE(m_app.WriteProfileInt(u"Splitter", u"Column0", 210));  // the later value wins
    // Read back at once, from memory.
    EXPECT_EQ(m_app.GetProfileInt(u"Splitter", u"Column0", 125), 210);
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"SortColumn", 0), -3);
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"Column0", 77), 77);  // same key, other section
    EXPECT_FALSE(QFile::exists(ProfileFile()));
    EXPECT_EQ(writes.Count(), 0);

    ASSERT_TRUE(m_app.FlushProfile());
    // Three WriteProfileInt calls on two keys have become one write of the file.
    EXPECT_EQ(writes.Count(), 1);
    // As sections of the file for Tenmoor / Folvane.
    const QByteArray text = ProfileText();
    EXPECT_TRUE(text.contains("[Splitter]\nColumn0=210\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[FolderView]\nSortColumn=-3\n")) << text.toStdString();

    // Nothing new: nothing written. The file is opened again for the next read.
    ASSERT_TRUE(m_app.FlushProfile());
    EXPECT_EQ(m_app.GetProfileInt(u"Splitter", u"Column0", 125), 210);
    ASSERT_TRUE(m_app.FlushProfile());
    EXPECT_EQ(writes.Count(), 1);
}

TEST_F(ProfileTest, AnythingButAnIntegerGivesTheDefault)
{
    WriteProfileFile("[FolderView]\n"
                     "Good=42\n"
                     "Word=wide\n"
                     "Empty=\n"
                     "Trailing=12px\n"
                     "Huge=99999999999\n"
                     "Fraction=1.5\n"
                     "List=1, 2\n"
                     "Hex=0x10\n");
    // The one valid number shows that the file is really read, so the defaults below are not due
    // to a profile that was never found.
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"Good", -1), 42);
    // The default -1 occurs nowhere in the file. Huge is beyond the 32-bit maximum of 2147483647,
    // and QSettings reads the comma in List as a list of two strings.
    for (const char16_t* key : {u"Word", u"Empty", u"Trailing", u"Huge", u"Fraction", u"List", u"Hex", u"Missing"})
        EXPECT_EQ(m_app.GetProfileInt(u"FolderView", key, -1), -1) << QString::fromUtf16(key).toStdString();
    // A garbage value is simply replaced by the next write; the others stay as they are.
    EXPECT_TRUE(m_app.WriteProfileInt(u"FolderView", u"Word", 4));
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"Word", -1), 4);
    ASSERT_TRUE(m_app.FlushProfile());
    EXPECT_TRUE(ProfileText().contains("Word=4\n"));
    // Rewriting the file must carry over entries that GetProfileInt itself would not accept.
    EXPECT_TRUE(ProfileText().contains("Trailing=12px\n"));
}

TEST_F(ProfileTest, AProfileThatIsAFifoReadsAsMissingAndIsNeverWritten)
{
    FifoGuard fifo(ProfileFile().toStdString());
    // Opening a FIFO to read normally blocks until a writer appears, so a profile that was opened
    // without a look at its type could hang the program here.
    EXPECT_EQ(m_app.GetProfileInt(u"Splitter", u"Column0", 125), 125);
    // Still kept for this run, but there is nowhere to store it.
    EXPECT_FALSE(m_app.WriteProfileInt(u"Splitter", u"Column0", 210));
    // The FALSE above speaks of storage alone; the new value is in memory and wins over the
    // default.
    EXPECT_EQ(m_app.GetProfileInt(u"Splitter", u"Column0", 125), 210);
    EXPECT_FALSE(m_app.FlushProfile());
    EXPECT_FALSE(fifo.WasOpened());
    EXPECT_TRUE(fifo.IsStillFifo());
}

TEST_F(ProfileTest, AFileThatTakesTheProfilesPlaceIsNotWrittenOver)
{
    EXPECT_TRUE(m_app.WriteProfileInt(u"Splitter", u"Column0", 210));
    // Another program puts a FIFO there while this one runs.
    FifoGuard fifo(ProfileFile().toStdString());
    // The write was accepted while the path was still free, so the flush has to look at the path
    // again and not rely on what was found earlier.
    EXPECT_FALSE(m_app.FlushProfile());
    EXPECT_FALSE(fifo.WasOpened());
    EXPECT_TRUE(fifo.IsStillFifo());
}

// Two windows, each its own application, read the same settings at their start and write
// every one of them back at their close, changed or not, as the frame and the list do.
struct Setting {
    const char16_t* pszSection;
    const char16_t* pszEntry;
    int nDefault;
};
constexpr Setting kSettings[] = {
    {u"FolderView", u"Hidden", 1}, {u"FolderView", u"SortColumn", 0}, {u"Splitter", u"Column0", 125}};

struct TwoWindowsCase {
    const char* name;
    QByteArray before;               // the file when both start
    std::vector<int> first, second;  // what each writes at its close, in the order of kSettings
    bool bSecondClosesFirst;
    std::vector<int> expected;
};

TEST_F(ProfileTest, TwoWindowsKeepEachOthersChanges)
{
    const TwoWindowsCase cases[] = {
        {"one changes, the other closes after it", "", {0, 0, 125}, {1, 0, 125}, false, {0, 0, 125}},
        {"one changes, the other closes before it", "", {0, 0, 125}, {1, 0, 125}, true, {0, 0, 125}},
        {"each changes another", "", {0, 0, 125}, {1, 2, 125}, false, {0, 2, 125}},
        {"both change one: the last to close wins", "", {1, 0, 200}, {1, 0, 300}, false, {1, 0, 300}},
        {"a change back to the default", "[FolderView]\nHidden=0\n", {1, 0, 125}, {0, 0, 125}, false, {1, 0, 125}},
    };
    for (const TwoWindowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ProfileFile());
        if (!c.before.isEmpty())
            WriteProfileFile(c.before);
        CWinApp first(u"Folvane", u"Folvane.htc");
        CWinApp second(u"Folvane", u"Folvane.htc");
        for (CWinApp* pApp : {&first, &second}) {
            for (const Setting& setting : kSettings)
                pApp->GetProfileInt(setting.pszSection, setting.pszEntry, setting.nDefault);
        }
        auto close = [](CWinApp& rApp, const std::vector<int>& values) {
            for (std::size_t i = 0; i < values.size(); ++i)
                rApp.WriteProfileInt(kSettings[i].pszSection, kSettings[i].pszEntry, values[i]);
            EXPECT_TRUE(rApp.FlushProfile());
        };
        if (c.bSecondClosesFirst) {
            close(second, c.second);
            close(first, c.first);
        } else {
            close(first, c.first);
            close(second, c.second);
        }
        QSettings saved(ProfileFile(), QSettings::IniFormat);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const QString key = QString::fromUtf16(kSettings[i].pszSection) + QLatin1Char('/') +
                                QString::fromUtf16(kSettings[i].pszEntry);
            EXPECT_EQ(saved.value(key).toString(), QString::number(c.expected[i])) << key.toStdString();
        }
    }
}

// Another window's save is another process's write, which this one's reading never saw.
TEST_F(ProfileTest, AValueWrittenBackUnchangedLeavesWhatAnotherWindowSavedAndFillsWhatIsMissing)
{
    WriteProfileFile("[FolderView]\nHidden=1\nSortColumn=0\n");
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"Hidden", 1), 1);
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"SortColumn", 0), 0);
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"Style", 3), 3);
    WriteProfileFile("[FolderView]\nHidden=0\nSortColumn=oops\n");

    m_app.WriteProfileInt(u"FolderView", u"Hidden", 1);      // unchanged: the other's 0 stays
    m_app.WriteProfileInt(u"FolderView", u"SortColumn", 0);  // unchanged, but the file's is no integer
    m_app.WriteProfileInt(u"FolderView", u"Style", 3);       // unchanged, and missing from the file
    ASSERT_TRUE(m_app.FlushProfile());
    EXPECT_EQ(ProfileText(), "[FolderView]\nHidden=0\nSortColumn=0\nStyle=3\n");

    // Nothing changed and nothing missing: the file is not written at all.
    FileWriteCounter writes(ProfileFile().toStdString());
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"Hidden", 1), 0);
    m_app.WriteProfileInt(u"FolderView", u"Hidden", 0);
    ASSERT_TRUE(m_app.FlushProfile());
    EXPECT_EQ(writes.Count(), 0);
}

}  // namespace
