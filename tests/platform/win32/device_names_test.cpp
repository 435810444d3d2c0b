// Names and paths: the host↔device mapping is lossless, bad device names are refused, and
// no path reaches outside the device root.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/device_internal.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "tests/support/temp_device.h"

namespace {

// Checks that host names and device names convert into each other without loss, and that names or
// paths which cannot be valid are refused. The first tests call the two name conversions directly
// with tables of cases. The later ones go through the file calls on a TempDevice, so they also
// show that a converted name reaches the right host entry and that a refused path changes nothing.
struct NameCase {
    const char* label;
    std::string host;
    std::u16string device;
};

TEST(DeviceNames, MapLosslesslyBothWays)
{
    // A byte that is not part of valid UTF-8 becomes 0xDC00 plus its value, so 0xFF gives 0xDCFF.
    // A host backslash becomes 0xF05C, since the device uses the backslash as its separator. The
    // last case is the UTF-8 form of U+F05C itself: its three bytes are escaped one by one, or it
    // would turn into a backslash on the way back.
    const NameCase cases[] = {
        {"ascii", "notes.txt", u"notes.txt"},
        {"two-byte", "caf\xC3\xA9", u"caf\u00E9"},
        {"astral", "\xF0\x9F\x98\x80.png", u"\U0001F600.png"},
        {"invalid byte",
         "a\xFF"
         "b",
         u"a\xDCFF"
         u"b"},
        {"lone continuation", "\x80", u"\xDC80"},
        {"truncated sequence", "x\xE2\x82", u"x\xDCE2\xDC82"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"host backslash", "a\\b",
         u"a\xF05C"
         u"b"},
        {"host stand-in char", "\xEF\x81\x9C", u"\xDCEF\xDC81\xDC9C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(device::HostNameToDevice(c.host), c.device);
        std::string back;
        ASSERT_TRUE(device::DeviceNameToHost(c.device.data(), c.device.size(), back));
        EXPECT_EQ(back, c.host);
    }
}

TEST(DeviceNames, RefusesNamesNoHostNameMapsTo)
{
    // The last name would decode to the bytes C3 A9, which are valid UTF-8 and already map to
    // U+00E9. Accepting it would give one host name two device names. The unit 0xDC41 would stand
    // for an ASCII byte, which is never escaped.
    const std::pair<const char*, std::u16string> cases[] = {
        {"empty", u""},
        {"dot", u"."},
        {"dot dot", u".."},
        {"slash", u"a/b"},
        {"nul", std::u16string(u"a\0b", 3)},
        {"lone high surrogate", u"a\xD800"},
        {"lone low surrogate below the escapes", u"\xDC41"},
        {"escapes that spell valid UTF-8", u"\xDCC3\xDCA9"},
    };
    for (const auto& [label, name] : cases) {
        SCOPED_TRACE(label);
        std::string host;
        EXPECT_FALSE(device::DeviceNameToHost(name.data(), name.size(), host));
    }
}

TEST(DeviceNames, EntriesWithUnusualHostNamesRoundTripThroughTheDevice)
{
    TempDevice dev;
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one.
    dev.File("a\xFF"
             "b")
        .File("back\\slash");
    WIN32_FIND_DATAW data;
    for (const char16_t* path : {u"\\a\xDCFF"
                                 u"b",
                                 u"\\back\xF05C"
                                 u"slash"}) {
        HANDLE h = FindFirstFileW(path, &data);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(std::u16string(data.cFileName), std::u16string(path + 1));
        FindClose(h);
    }
    // Moving the entry to a plain name shows that the escaped path leads to the real host file,
    // not just that a listing displays it.
    ASSERT_TRUE(MoveFileW(u"\\a\xDCFF"
                          u"b",
                          u"\\plain"));
    EXPECT_TRUE(dev.Exists("plain"));
    EXPECT_FALSE(dev.Exists("a\xFF"
                            "b"));
}

TEST(DevicePaths, BadPathsAreRefusedAndNothingOutsideTheRootIsReached)
{
    TempDevice outer;
    outer.Folder("inner").File("secret.txt", "outside");
    TempDevice dev(outer.Host("inner"));  // the device root lies inside `outer`
    // The folder "a" does not exist, yet its cases expect an invalid name and not a missing path,
    // so the form of a path is judged before anything is looked up.
    const std::pair<const char16_t*, DWORD> cases[] = {
        {u"", ERROR_INVALID_NAME},
        {u"\\..\\secret.txt", ERROR_INVALID_NAME},
        {u"\\.\\x", ERROR_INVALID_NAME},
        {u"\\a\\..\\..\\secret.txt", ERROR_INVALID_NAME},
        {u"\\a\\\\b", ERROR_INVALID_NAME},
        {u"\\trailing\\", ERROR_INVALID_NAME},
        {u"\\../secret.txt", ERROR_INVALID_NAME},
        {u"\\..", ERROR_INVALID_NAME},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &path - &cases[0].first);
        WIN32_FIND_DATAW data;
        SetLastError(0);
        EXPECT_EQ(FindFirstFileW(path, &data), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), error);
        EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
        EXPECT_FALSE(DeleteFileW(path));
        EXPECT_FALSE(CreateDirectoryW(path, nullptr));
    }
    EXPECT_TRUE(outer.Exists("secret.txt"));

    // The path has 1 + 260 = 261 units. Its form is correct, so it gets the error for length and
    // not the one for a bad name.
    std::u16string tooLong = u"\\" + std::u16string(MAX_PATH, u'a');
    EXPECT_FALSE(CreateDirectoryW(tooLong.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    // The root started empty, so a count of 0 covers the refused creations of the loop as well as
    // the long name.
    EXPECT_EQ(dev.CountEntries(), 0);
}

}  // namespace
