/*
 * Pins down the contract of the bounded UTF-16 text helpers: which lengths just fit, what the
 * destination holds after a refusal, and which last error reports it. The capacity tests write
 * into a Guarded buffer, read the result back through S and then check that the units behind the
 * stated capacity are unchanged. The formatting rules are tables of FormatCase run through one
 * loop, one table for accepted formats and one for refused ones. Each test builds its own buffers,
 * so their order does not matter.
 */
#include "platform/win32/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/errors.h"

namespace {

// An overrun shows only if it writes a different value, so no text that a test copies or formats
// may contain this unit.
constexpr WCHAR kGuard = 0xBEEF;

// Copying into a string makes EXPECT_EQ compare contents, where two raw pointers would be compared
// by address. The copy runs to the first terminator, so the buffer must hold one.
std::u16string S(LPCWSTR p)
{
    return p ? std::u16string(p) : std::u16string();
}

// A buffer of cch code units followed by guard units that no call may touch.
struct Guarded {
    // Guarded(6) holds ten units: 0 to 5 are fill and 6 to 9 are guards. The fill is not zero, so
    // a terminator found later was written by the call under test. With cch 0 the four guards
    // still exist, which keeps dst() a real pointer.
    explicit Guarded(std::size_t cch, WCHAR fill = u'#') : cchDst(cch), units(cch + 4, kGuard)
    {
        for (std::size_t i = 0; i < cch; ++i) {
            units[i] = fill;
        }
    }
    WCHAR* dst() { return units.data(); }
    bool GuardIntact() const
    {
        // Starts at the stated capacity, because a call may leave anything in the units before it.
        for (std::size_t i = cchDst; i < units.size(); ++i) {
            if (units[i] != kGuard) {
                return false;
            }
        }
        return true;
    }
    std::size_t cchDst;
    std::vector<WCHAR> units;
};

TEST(Text, LengthAndCompare)
{
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u""), 0);
    EXPECT_EQ(lstrlenW(u"New Folder"), 10);

    EXPECT_EQ(lstrcmpW(u"abc", u"abc"), 0);
    EXPECT_LT(lstrcmpW(u"abc", u"abd"), 0);
    EXPECT_GT(lstrcmpW(u"abd", u"abc"), 0);
    // A proper prefix sorts before the longer text.
    EXPECT_LT(lstrcmpW(u"ab", u"abc"), 0);
    EXPECT_GT(lstrcmpW(u"abc", u"ab"), 0);
    EXPECT_LT(lstrcmpW(u"B", u"a"), 0);  // ordinal, case counts
    // 0x7A is below 0xE9, so z comes first; a linguistic order would put the accented e before z.
    EXPECT_LT(lstrcmpW(u"z", u"\u00e9"), 0);
    EXPECT_GT(lstrcmpW(u"\xFFFF", u"a"), 0);  // code units compare unsigned
    // A null pointer compares as an empty text, on either side.
    EXPECT_EQ(lstrcmpW(nullptr, u""), 0);
    EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);
    EXPECT_LT(lstrcmpW(nullptr, u"a"), 0);
    EXPECT_GT(lstrcmpW(u"a", nullptr), 0);
}

TEST(Text, CopyFitsExactlyAndRefusesOneMore)
{
    // Five code units and the terminator fill the six exactly.
    Guarded exact(6);
    EXPECT_TRUE(CopyText(exact.dst(), exact.cchDst, u"abcde"));
    EXPECT_EQ(S(exact.dst()), u"abcde");
    EXPECT_TRUE(exact.GuardIntact());

    Guarded tooSmall(5);
    // Cleared first, so that an error left by an earlier call cannot satisfy the check below.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CopyText(tooSmall.dst(), tooSmall.cchDst, u"abcde"));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A refused copy leaves an empty text, not the part that would have fitted.
    EXPECT_EQ(S(tooSmall.dst()), u"");
    EXPECT_TRUE(tooSmall.GuardIntact());

    WCHAR sz[4];
    // sz is uninitialised here, so a null source must still write the terminator that S relies on.
    EXPECT_TRUE(CopyText(sz, nullptr));
    EXPECT_EQ(S(sz), u"");
    EXPECT_TRUE(CopyText(sz, u"abc"));
    // Four units and the terminator need five; the "abc" from the call before is cleared as well.
    EXPECT_FALSE(CopyText(sz, u"abcd"));
    EXPECT_EQ(S(sz), u"");
}

TEST(Text, AppendFitsExactlyAndKeepsOldContentsOnRefusal)
{
    // 3 old units, 4 new ones and the terminator make 8.
    Guarded exact(8);
    ASSERT_TRUE(CopyText(exact.dst(), exact.cchDst, u"abc"));
    EXPECT_TRUE(AppendText(exact.dst(), exact.cchDst, u"defg"));
    EXPECT_EQ(S(exact.dst()), u"abcdefg");
    EXPECT_TRUE(exact.GuardIntact());

    Guarded tooSmall(7);
    ASSERT_TRUE(CopyText(tooSmall.dst(), tooSmall.cchDst, u"abc"));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(AppendText(tooSmall.dst(), tooSmall.cchDst, u"defg"));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Unlike a refused copy, a refused append leaves the old text whole.
    EXPECT_EQ(S(tooSmall.dst()), u"abc");
    EXPECT_TRUE(tooSmall.GuardIntact());

    WCHAR sz[MAX_PATH] = u"\\My Documents";
    EXPECT_TRUE(AppendText(sz, u"\\"));
    EXPECT_TRUE(AppendText(sz, nullptr));
    EXPECT_TRUE(AppendText(sz, u"Notes"));
    EXPECT_EQ(S(sz), u"\\My Documents\\Notes");
}

TEST(Text, ZeroCountOrNullDestinationWritesNothing)
{
    // With no room even for a terminator, an empty text is refused too. The pointer is valid here,
    // so the zero count alone causes the refusal; the second half turns this round with a null
    // pointer and a count of 10.
    Guarded none(0);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CopyText(none.dst(), 0, u""));
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(AppendText(none.dst(), 0, u""));
    EXPECT_EQ(FormatTextV(none.dst(), 0, u"", nullptr, 0), -1);
    EXPECT_EQ(FormatText(none.dst(), 0, u"%d", 1), -1);
    EXPECT_TRUE(none.GuardIntact());

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CopyText(nullptr, 10, u"a"));
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(AppendText(nullptr, 10, u"a"));
    EXPECT_EQ(FormatText(nullptr, 10, u"a"), -1);
}

TEST(Text, AppendRefusesADestinationWithoutTerminator)
{
    // All four units are x, so no terminator lies within the capacity. The appended text is empty,
    // so the refusal cannot come from its length, and the error is a different one from that for a
    // full buffer.
    Guarded unterminated(4, u'x');
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(AppendText(unterminated.dst(), unterminated.cchDst, u""));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(unterminated.GuardIntact());
}

// One row of a formatting table. The refusal table leaves expected null, since its loop never
// reads it.
struct FormatCase {
    const char* name;
    LPCWSTR fmt;
    std::vector<FormatArg> args;
    LPCWSTR expected;
};

TEST(Text, FormatsTheMessageTexts)
{
    const WCHAR szFrom[] = u"\\Temp\\a.txt";
    // A width is a minimum and counts the sign: -5 under %03d becomes -05, with the zeros after
    // the sign, while %3d puts the space before it. 123 under %02d is not cut. -1 under %u wraps
    // to 4294967295. The smallest int is written as a subtraction because 2147483648 does not fit
    // an int.
    const FormatCase cases[] = {
        {"move", u"Cannot move %s to %s", {szFrom, u"\\Storage Card"}, u"Cannot move \\Temp\\a.txt to \\Storage Card"},
        {"delete",
         u"Are you sure you want to delete these %d items?\n",
         {12},
         u"Are you sure you want to delete these 12 items?\n"},
        {"count", u" (%d)", {3}, u" (3)"},
        {"new folder", u"New Folder%s%s", {u"", u""}, u"New Folder"},
        {"new folder 2", u"New Folder%s%s", {u" ", u"(2)"}, u"New Folder (2)"},
        {"date", u"%02d.%02d.%04d %02d:%02d", {7, 3, 2024, 9, 5}, u"07.03.2024 09:05"},
        {"zero pad negative", u"%03d", {-5}, u"-05"},
        {"zero pad wide enough", u"%02d", {123}, u"123"},
        {"space pad", u"[%3d]", {-5}, u"[ -5]"},
        {"string width", u"[%4s]", {u"ab"}, u"[  ab]"},
        {"unsigned", u"%u", {-1}, u"4294967295"},
        {"unsigned of unsigned", u"%u", {4000000000u}, u"4000000000"},
        {"int min", u"%d", {-2147483647 - 1}, u"-2147483648"},
        {"zero", u"%d", {0}, u"0"},
        {"percent", u"100%% done", {}, u"100% done"},
        {"null string", u"<%s>", {static_cast<LPCWSTR>(nullptr)}, u"<>"},
        {"empty", u"", {}, u""},
        {"non-ascii", u"\u00c4%s", {u"\u00df"}, u"\u00c4\u00df"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Guarded buf(MAX_PATH);
        const int n = FormatTextV(buf.dst(), buf.cchDst, c.fmt, c.args.data(), c.args.size());
        EXPECT_EQ(S(buf.dst()), c.expected);
        // The result counts code units without the terminator.
        EXPECT_EQ(n, lstrlenW(c.expected));
        EXPECT_TRUE(buf.GuardIntact());
    }
}

TEST(Text, FormatRefusesAFormatThatDoesNotMatchItsArguments)
{
    // The kind and the number of arguments must both match the conversions, and a surplus argument
    // is refused even when the format has none.
    const FormatCase cases[] = {
        {"unknown conversion", u"%x", {1}, nullptr},
        {"trailing percent", u"abc%", {}, nullptr},
        {"missing argument", u"%s and %s", {u"one"}, nullptr},
        {"string for %d", u"%d", {u"7"}, nullptr},
        {"integer for %s", u"%s", {7}, nullptr},
        {"left over", u"%d", {1, 2}, nullptr},
        {"left over, no conversions", u"plain", {1}, nullptr},
        {"flag on %%", u"%5%", {}, nullptr},
        {"unknown flag", u"%-3d", {1}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Guarded buf(MAX_PATH);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(FormatTextV(buf.dst(), buf.cchDst, c.fmt, c.args.data(), c.args.size()), -1);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        // Text that comes before the fault is dropped as well: "abc%" leaves an empty buffer, not
        // "abc".
        EXPECT_EQ(S(buf.dst()), u"");
        EXPECT_TRUE(buf.GuardIntact());
    }
    // Starts with old text to show that a null format clears the destination too.
    WCHAR sz[8] = u"old";
    EXPECT_EQ(FormatTextV(sz, 8, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(S(sz), u"");
}

TEST(Text, FormatFitsExactlyAndRefusesOneMore)
{
    // " (12)" is five code units: it fits in six and not in five.
    Guarded exact(6);
    EXPECT_EQ(FormatText(exact.dst(), exact.cchDst, u" (%d)", 12), 5);
    EXPECT_EQ(S(exact.dst()), u" (12)");
    EXPECT_TRUE(exact.GuardIntact());

    Guarded tooSmall(5);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FormatText(tooSmall.dst(), tooSmall.cchDst, u" (%d)", 12), -1);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(S(tooSmall.dst()), u"");
    EXPECT_TRUE(tooSmall.GuardIntact());

    // The same boundary when the excess comes from a string argument or from padding.
    Guarded str(4);
    EXPECT_EQ(FormatText(str.dst(), str.cchDst, u"%s%s", u"ab", u"c"), 3);
    // Four units need five with the terminator, although the first argument alone would fit.
    EXPECT_EQ(FormatText(str.dst(), str.cchDst, u"%s%s", u"ab", u"cd"), -1);
    EXPECT_EQ(S(str.dst()), u"");
    EXPECT_EQ(FormatText(str.dst(), str.cchDst, u"%03d", 7), 3);
    // Padding counts like any other output: 0007 and its terminator need five units.
    EXPECT_EQ(FormatText(str.dst(), str.cchDst, u"%04d", 7), -1);
    EXPECT_TRUE(str.GuardIntact());
}

TEST(Text, FormatMayReadItsOwnDestination)
{
    // The destination is also an argument, so its old text must be read before it is overwritten.
    // The first call gives 5 + 1 + 5 = 11 units. The second puts "[" in front, where writing
    // straight into sz would destroy the first unit of the argument before it was read.
    WCHAR sz[MAX_PATH] = u"\\Temp";
    EXPECT_EQ(FormatText(sz, u"%s\\%s", sz, u"a.txt"), 11);
    EXPECT_EQ(S(sz), u"\\Temp\\a.txt");
    EXPECT_EQ(FormatText(sz, u"%s%s", u"[", sz), 12);
    EXPECT_EQ(S(sz), u"[\\Temp\\a.txt");
}

}  // namespace
