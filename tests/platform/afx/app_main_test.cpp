#include "platform/afx/app_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/afx/presenter.h"
#include "platform/afx/resources.h"
#include "platform/afx/start_failure.h"
#include "platform/afx/winapp.h"
#include "platform/win32/window_types.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

// One command line without the program name, and what the parser should make of it. The error text
// is compared in every row, so a row that succeeds leaves it empty; root, screenshot and bHelp are
// compared when bOk is true and ignored otherwise.
struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    bool bOk;
    std::string root;
    std::string screenshot;
    bool bHelp;
    std::string error;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ParseCase. A failing row is then shown as a command line instead of a dump of its bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name << ": folvane";
    for (const std::string& arg : c.args)
        *os << ' ' << arg;
}

class OptionParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(OptionParsing, ReadsThePlatformsOptions)
{
    const ParseCase& c = GetParam();
    // The parser takes writable char pointers and the row is const, so the strings are copied. The
    // program name goes in before any pointer is taken, since inserting later could move the
    // strings and leave argv dangling.
    std::vector<std::string> storage = c.args;
    storage.insert(storage.begin(), "folvane");
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    PlatformOptions options;
    std::string error;
    EXPECT_EQ(AfxParsePlatformOptions(static_cast<int>(argv.size()), argv.data(), options, error), c.bOk);
    EXPECT_EQ(error, c.error);
    if (c.bOk) {
        EXPECT_EQ(options.root, c.root);
        EXPECT_EQ(options.screenshotFile, c.screenshot);
        EXPECT_EQ(options.bHelp, c.bHelp);
    }
}

// The last field order to note is precedence: a later --root replaces an earlier one or a bare
// folder, so "/a --root /b" gives /b, while a second bare folder is an error. Each row's name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionParsing,
    ::testing::Values(
        ParseCase{"None", {}, true, "", "", false, ""},
        ParseCase{"Both", {"--root", "/data", "--screenshot", "out.png"}, true, "/data", "out.png", false, ""},
        ParseCase{"Joined", {"--root=/a b"}, true, "/a b", "", false, ""},
        ParseCase{"LastWins", {"--root", "/a", "--root", "/b"}, true, "/b", "", false, ""},
        ParseCase{"Help", {"--help"}, true, "", "", true, ""},
        ParseCase{"Unknown", {"--style", "x"}, false, "", "", false, "unknown option --style"},
        ParseCase{"QtsOwnIsUnknownToo", {"-platform", "xcb"}, false, "", "", false, "unknown option -platform"},
        // A folder alone is the root, as a desktop launcher passes it.
        ParseCase{"Folder", {"/data"}, true, "/data", "", false, ""},
        ParseCase{"FolderAmongOptions",
                  {"--wide-links", "/data", "--screenshot", "out.png"},
                  true,
                  "/data",
                  "out.png",
                  false,
                  ""},
        ParseCase{"FolderThenRoot", {"/a", "--root", "/b"}, true, "/b", "", false, ""},
        ParseCase{"DashedFolderAfterEnd", {"--", "-odd"}, true, "-odd", "", false, ""},
        ParseCase{"SecondFolder", {"/a", "/b"}, false, "", "", false, "unexpected argument /b"},
        ParseCase{"EmptyFolder", {""}, false, "", "", false, "the folder to use as the root is empty"},
        ParseCase{"NoValue", {"--root"}, false, "", "", false, "option --root needs a value"},
        ParseCase{"EmptyValue", {"--screenshot="}, false, "", "", false, "option --screenshot needs a value"}),
    [](const ::testing::TestParamInfo<ParseCase>& p) { return std::string(p.param.name); });

// Runs AfxWinMain on arguments that end it before the application starts.
struct MainResult {
    int nStatus;
    std::string out;
    std::string err;
};

bool Attached()
{
    return true;
}
bool Detached()
{
    return false;
}

// Under ctest no terminal is attached; a test says which it means.
MainResult RunMain(std::vector<std::string> args, bool bTerminal = true)
{
    args.insert(args.begin(), "folvane");
    std::vector<char*> argv;
    for (std::string& s : args)
        argv.push_back(s.data());
    const AfxTerminalCheck pfnPrevious = AfxSetTerminalCheck(bTerminal ? &Attached : &Detached);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int nStatus = AfxWinMain(static_cast<int>(argv.size()), argv.data());
    MainResult r{nStatus, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
    AfxSetTerminalCheck(pfnPrevious);
    return r;
}

// Records each box and answers it.
class BoxRecorder : public CPresenter {
public:
    struct Box {
        std::u16string text;
        std::u16string caption;
        UINT nType;
    };
    BoxRecorder() : m_pPrevious(AfxSetPresenter(this)) {}
    ~BoxRecorder() override { AfxSetPresenter(m_pPrevious); }
    int ShowMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) override
    {
        boxes.push_back({lpszText, lpszCaption, nType});
        return IDOK;
    }
    INT_PTR RunModal(CDialog&) override { return IDCANCEL; }
    std::vector<Box> boxes;

private:
    CPresenter* m_pPrevious;
};

// Puts an environment variable aside for one test.
class ScopedUnsetEnv {
public:
    explicit ScopedUnsetEnv(const char* pszName) : m_name(pszName)
    {
        // The value is copied before unsetenv, as the pointer from getenv need not stay valid
        // after the environment changes.
        if (const char* v = std::getenv(pszName))
            m_value = v;
        ::unsetenv(pszName);
    }
    ~ScopedUnsetEnv()
    {
        // A variable that was not set stays unset, and one that was set to an empty string comes
        // back empty; the optional keeps these two apart.
        if (m_value)
            ::setenv(m_name.c_str(), m_value->c_str(), 1);
    }

private:
    std::string m_name;
    std::optional<std::string> m_value;
};

// The program speaks under the name its version record gives its executable, whatever it
// was run as; without a record, under the name it was run by.
TEST(AfxWinMain, NamesItselfAfterItsVersionRecord)
{
    // Both file name fields hold Other.EXE, and the message is expected to start with "other":
    // lower case and without the extension.
    static const VersionResource version = {
        VS_VERSION_INFO, 0,      0,      0,   0, u"Maker", u"A program", u"1.0", u"Other.EXE", u"Other.EXE",
        u"Maker Other",  u"1.0", 0x0409, 1200};
    static const ResourceTable table = {nullptr, 0,       nullptr, 0,       nullptr, 0,       nullptr,
                                        0,       nullptr, 0,       nullptr, 0,       &version};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string missing = dir.path().toStdString() + "/missing";
    const ResourceTable* pPrevious = AfxGetResources();
    AfxSetResources(&table);
    const MainResult named = RunMain({"--root", missing});
    // The table belongs to the whole process, so the earlier one is put back before anything is
    // judged and the next run sees it again.
    AfxSetResources(pPrevious);
    EXPECT_EQ(named.err, "other: cannot use " + missing + " as the root: No such file or directory\n");
    // Searching backwards from position 0 can match nowhere but at the start, so a result of 0
    // means that the text begins with this line, whatever follows it.
    EXPECT_EQ(RunMain({"--bogus"}).err.rfind("folvane: unknown option --bogus\n", 0), 0u);
}

TEST(AfxWinMain, UnusableRootEndsWithStatusTwoAndOneClearLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string missing = dir.path().toStdString() + "/missing";
    MainResult r = RunMain({"--root", missing});
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.err, "folvane: cannot use " + missing + " as the root: No such file or directory\n");
    // The same folder given bare must fail in the same words as with --root.
    r = RunMain({missing});
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.err, "folvane: cannot use " + missing + " as the root: No such file or directory\n");

    // A path that exists but is no folder gets a reason of its own, so the check does more than
    // test for existence.
    const std::string file = dir.path().toStdString() + "/plain";
    ASSERT_EQ(std::system(("touch '" + file + "'").c_str()), 0);
    r = RunMain({"--root", file});
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.err, "folvane: cannot use " + file + " as the root: Not a directory\n");
}

TEST(AfxWinMain, UnreadableRootIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    QTemporaryDir dir;
    const std::string locked = dir.path().toStdString() + "/locked";
    ASSERT_EQ(std::system(("mkdir -m 0 '" + locked + "'").c_str()), 0);
    MainResult r = RunMain({"--root", locked});
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.err, "folvane: cannot use " + locked + " as the root: Permission denied\n");
    // Gives the permissions back before the temporary folder is removed with all that is in it.
    std::system(("chmod 700 '" + locked + "'").c_str());
}

TEST(AfxWinMain, CommandLineErrorsAndHelp)
{
    MainResult r = RunMain({"--bogus"});
    EXPECT_EQ(r.nStatus, 2);
    // After a mistake the usage text follows the error on the error stream; when asked for with
    // --help it goes to standard output and the error stream stays empty.
    EXPECT_EQ(r.err.rfind("folvane: unknown option --bogus\nUsage: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("--screenshot FILE"), std::string::npos);

    r = RunMain({"--help"});
    EXPECT_EQ(r.nStatus, 0);
    EXPECT_EQ(r.out.rfind("Usage: ", 0), 0u);
    EXPECT_EQ(r.err, "");
}

TEST(AfxWinMain, WithoutADisplaySaysHowToStart)
{
    // The root is a usable folder, so the run gets past that check and the missing display is what
    // ends it. QT_QPA_PLATFORM has to go as well, because a value such as offscreen would let Qt
    // start without any display.
    QTemporaryDir dir;
    ScopedUnsetEnv display("DISPLAY");
    ScopedUnsetEnv wayland("WAYLAND_DISPLAY");
    ScopedUnsetEnv platform("QT_QPA_PLATFORM");
    MainResult r = RunMain({"--root", dir.path().toStdString()});
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_NE(r.err.find("desktop session"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--screenshot FILE"), std::string::npos) << r.err;
}

// A launch from the desktop has no terminal to read standard error on: the error shows in
// a box as well. One from a terminal, or one without a display, keeps to standard error.
TEST(AfxWinMain, AFailedStartWithoutATerminalShowsItsErrorInABoxToo)
{
    EnsureAfxTestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string missing = dir.path().toStdString() + "/missing";
    struct BoxCase {
        const char* name;
        std::vector<std::string> args;
        bool bTerminal;
        bool bDisplay;
        bool bBox;
    };
    const BoxCase cases[] = {
        {"a missing root from the desktop", {missing}, false, true, true},
        {"an unknown option from the desktop", {"--bogus"}, false, true, true},
        {"a missing root from a terminal", {missing}, true, true, false},
        {"no display", {missing}, false, false, false},
        {"help from the desktop is no failure", {"--help"}, false, true, false},
    };
    CWinApp app(u"Folvane", u"Folvane.htc");
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ScopedUnsetEnv> display, wayland, platform;
        if (!c.bDisplay) {
            display.emplace("DISPLAY");
            wayland.emplace("WAYLAND_DISPLAY");
            platform.emplace("QT_QPA_PLATFORM");
        }
        BoxRecorder recorder;
        const MainResult r = RunMain(c.args, c.bTerminal);
        if (!c.bBox) {
            EXPECT_TRUE(recorder.boxes.empty());
            continue;
        }
        EXPECT_EQ(r.nStatus, 2);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        const BoxRecorder::Box& box = recorder.boxes.front();
        ASSERT_FALSE(r.err.empty());
        // The error's line as on standard error; the usage below it is a terminal's.
        const std::string line = r.err.substr(0, r.err.find('\n') + 1);
        EXPECT_EQ(QString::fromStdU16String(box.text).toStdString() + "\n", line);
        EXPECT_EQ(box.caption, u"Folvane");
        EXPECT_EQ(box.nType, static_cast<UINT>(MB_OK | MB_ICONHAND));
    }
}

TEST(Cursor, WaitCursorIsOneOverrideUndoneByThePreviousCursor)
{
    EnsureAfxTestApp();
    const HCURSOR hWait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_NE(hWait, nullptr);
    const HCURSOR hPrevious = SetCursor(hWait);
    EXPECT_EQ(hPrevious, LoadCursorW(nullptr, IDC_ARROW));
    // Qt keeps override cursors on a stack. Setting the wait cursor twice must push one entry, or
    // the single SetCursor(hPrevious) below would leave another in place and the last check would
    // find it.
    EXPECT_EQ(SetCursor(hWait), hWait);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetCursor(hPrevious);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
