/*
 * Checks the writing and reading of shortcut files, and the message box that can answer without a
 * window. A shortcut holds a count, a hash and the target text; the tests write one through
 * SHCreateShortcut or place raw bytes on a temporary device, then compare the file or what
 * SHGetShortcutTarget returns. Each shortcut test has a TempDevice of its own, while the message
 * box sink stays set between calls and has to be put back.
 */
#include "platform/win32/shortcut.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/message_box.h"
#include "tests/support/temp_device.h"

namespace {

using std::u16string;
using namespace std::string_literals;

TEST(Shortcut, WritesTheCountAHashAndTheTargetText)
{
    TempDevice dev;
    dev.Folder("Links");
    ASSERT_TRUE(SHCreateShortcut(u"\\Links\\Browser.lnk", u"\"\\Windows\\iexplore.exe\""));
    // The count takes in the quotes: 21 characters of path and 2 quotes make 23.
    EXPECT_EQ(dev.Read("Links/Browser.lnk"), "23#\"\\Windows\\iexplore.exe\"");
    EXPECT_EQ(dev.CountEntries("Links"), 1);  // nothing beside it
}

TEST(Shortcut, NeverWritesOverAnything)
{
    TempDevice dev;
    // The dangling link has a name but no target. A writer that followed it would find nothing
    // there and create "nowhere", which is checked below.
    dev.File("a.lnk", "mine").Folder("F.lnk").Link("dangling.lnk", "nowhere");
    for (const char16_t* path : {u"\\a.lnk", u"\\F.lnk", u"\\dangling.lnk"}) {
        SetLastError(0);
        EXPECT_FALSE(SHCreateShortcut(path, u"\"\\x\""));
        EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    }
    EXPECT_EQ(dev.Read("a.lnk"), "mine");
    EXPECT_FALSE(dev.Exists("nowhere"));
    EXPECT_EQ(dev.CountEntries(), 3);

    EXPECT_FALSE(SHCreateShortcut(u"\\Missing\\a.lnk", u"\"\\x\""));
    EXPECT_FALSE(SHCreateShortcut(u"\\b.lnk", u""));
    EXPECT_FALSE(SHCreateShortcut(u"\\", u"\"\\x\""));
    // Still the first three entries: a missing folder, an empty target and the root as path each
    // leave nothing behind.
    EXPECT_EQ(dev.CountEntries(), 3);
}

TEST(Shortcut, ReadsBackWhatItWroteWhateverTheName)
{
    TempDevice dev;
    // Beyond ASCII and beyond the basic plane, and an escaped host byte (a lone surrogate).
    const u16string targets[] = {u"\"\\Temp\\a.txt\"", u"\"\\Fotos\\Überblick \U0001F600.jpg\"",
                                 u"\"\\raw\xDC\xFF.bin\""};
    int n = 0;
    for (const u16string& target : targets) {
        // Gives \s0.lnk, \s1.lnk and \s2.lnk, since a second shortcut under a used name would be
        // refused.
        const u16string path = u"\\s" + u16string(1, static_cast<char16_t>(u'0' + n++)) + u".lnk";
        ASSERT_TRUE(SHCreateShortcut(path.c_str(), target.c_str()));
        WCHAR sz[MAX_PATH];
        ASSERT_TRUE(SHGetShortcutTarget(path.c_str(), sz, MAX_PATH));
        EXPECT_EQ(u16string(sz), target);
    }
}

TEST(Shortcut, TheReaderIsTolerant)
{
    struct Case {
        std::string file;
        const char16_t* pszTarget;  // null: refused with ERROR_BAD_FORMAT
    };
    // The s suffix keeps NUL bytes in the file text; without it the string would end at the first
    // one. The byte order mark is a literal of its own because its last hex escape would otherwise
    // take in the digits of 13. A wrong or absent count does no harm, but the hash is required: 13
    // alone is refused.
    const Case cases[] = {
        {"13#\"\\Temp\\a.txt\"", u"\"\\Temp\\a.txt\""},
        {"99#\"\\Temp\\a.txt\"", u"\"\\Temp\\a.txt\""},  // wrong count
        {"0#\"\\Temp\\a.txt\"", u"\"\\Temp\\a.txt\""},   // zero count
        {"#\"\\Temp\\a.txt\"", u"\"\\Temp\\a.txt\""},    // no count
        {";comment\r\n; another\n13#\"\\Temp\\a.txt\"\r\n", u"\"\\Temp\\a.txt\""},
        {"13#\"\\Temp\\a.txt\"?\\Windows\\icons.dll,-3", u"\"\\Temp\\a.txt\""},
        {"13#\"\\Temp\\why?.txt\"?\\icons.dll,1", u"\"\\Temp\\why?.txt\""},  // '?' inside the quotes stays
        {"10#\\Temp\\a.txt?icon", u"\\Temp\\a.txt"},
        {"30#\"\\Windows\\pword.exe\" \\a.pwd", u"\"\\Windows\\pword.exe\" \\a.pwd"},
        {"\xEF\xBB\xBF"
         "13#\"\\Temp\\a.txt\"",
         u"\"\\Temp\\a.txt\""},
        {"", nullptr},
        {"; only a comment\n", nullptr},
        {"13", nullptr},
        {"13#", nullptr},
        {"13#?icon", nullptr},
        {"x13#\"\\a\"", nullptr},
        {"13#\"\\\xFF\"", nullptr},                         // not UTF-8
        {"13#\"\\Temp\\a.txt\"\0"s, u"\"\\Temp\\a.txt\""},  // a C writer's terminator
        {"#\"\"", nullptr},                                 // quotes around nothing
        {"#\"\" \\a.pwd", nullptr},
        {"#\"\"\0W\\"s, nullptr},  // a NUL inside the text
        {"#\\Temp\0\\a.txt"s, nullptr},
        {"#\0"s, nullptr},
        {"\0"s, nullptr},
    };
    TempDevice dev;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dev.File("s.lnk", c.file);
        // Filled beforehand, so that the empty string expected after a refusal must come from the
        // reader.
        WCHAR sz[MAX_PATH] = u"junk";
        SetLastError(0);
        const BOOL bOk = SHGetShortcutTarget(u"\\s.lnk", sz, MAX_PATH);
        if (c.pszTarget) {
            ASSERT_TRUE(bOk);
            EXPECT_EQ(u16string(sz), c.pszTarget);
        } else {
            EXPECT_FALSE(bOk);
            EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
            EXPECT_EQ(sz[0], 0);
        }
    }
}

TEST(Shortcut, TheReaderRefusesWhatItCannotHold)
{
    TempDevice dev;
    dev.File("s.lnk", "13#\"\\Temp\\a.txt\"").File("big.lnk", std::string(100000, ';')).Folder("dir.lnk");
    WCHAR sz[MAX_PATH];
    // The target has 13 characters and needs 14 with its terminator, so 13 is one short and 14 is
    // the smallest buffer that works.
    EXPECT_FALSE(SHGetShortcutTarget(u"\\s.lnk", sz, 13));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(SHGetShortcutTarget(u"\\s.lnk", sz, 14));
    EXPECT_FALSE(SHGetShortcutTarget(u"\\big.lnk", sz, MAX_PATH));
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    EXPECT_FALSE(SHGetShortcutTarget(u"\\dir.lnk", sz, MAX_PATH));
    EXPECT_FALSE(SHGetShortcutTarget(u"\\none.lnk", sz, MAX_PATH));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// ---- The application's message box without a window --------------------------------

UINT g_nLastType = 0;
int AnswerNo(LPCWSTR, UINT nType)
{
    g_nLastType = nType;
    return IDNO;
}

TEST(AppMessageBox, AnswersAtOnceWithoutASinkAndAsksTheSinkOtherwise)
{
    // Kept so that the last line can put it back. The checks in between are EXPECTs, which carry
    // on after a failure, so a failed one does not skip the restore.
    const AppMessageBoxSink pfnPrevious = SetAppMessageBoxSink(nullptr);
    EXPECT_EQ(AppMessageBox(u"Cannot copy a.txt", MB_OK | MB_ICONHAND), IDOK);
    EXPECT_EQ(AppMessageBox(u"Sure?", MB_YESNO | MB_ICONEXCLAMATION), IDYES);
    EXPECT_EQ(AppMessageBox(u"Sure?", MB_OKCANCEL), IDOK);

    EXPECT_EQ(SetAppMessageBoxSink(&AnswerNo), nullptr);
    EXPECT_EQ(AppMessageBox(u"Sure?", 52), IDNO);
    EXPECT_EQ(g_nLastType, 52u);
    EXPECT_EQ(SetAppMessageBoxSink(pfnPrevious), &AnswerNo);
}

}  // namespace
