// Host paths back to device paths, as the platform reads them from other programs: only
// what lies below the root maps, and the names map as the device maps them.
#include "platform/win32/device_host_path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/device.h"
#include "tests/support/temp_device.h"

namespace {

// Checks the mapping from host paths to device paths with a table of single cases, a round trip
// through HostPathOf and a root of "/". The results depend on the device root, which is shared by
// the process: a TempDevice provides it in the first two tests, and the last sets it directly.
TEST(DevicePathOf, MapsPathsBelowTheRootAndRefusesTheRest)
{
    TempDevice dev;
    const std::string root = DeviceRootHostPath();
    const std::string a128(128, 'a');
    const std::u16string u128(128, u'a');
    struct Case {
        const char* label;
        std::string host;
        bool bMaps;
        std::u16string device;
    };
    // The longest case has 1 + 128 + 1 + 129 = 259 units, which with a terminating NUL fills a
    // MAX_PATH of 260; one more letter is refused. The length of the root does not count. Dots are
    // resolved before the root is compared, so a path may leave the root and come back by name.
    // The root must also end at a separator, or "/r2/a" would seem to lie below "/r".
    const Case cases[] = {
        {"plain name", root + "/notes.txt", true, u"\\notes.txt"},
        {"nested", root + "/a/b c/d", true, u"\\a\\b c\\d"},
        {"the root itself", root, true, u"\\"},
        {"the root with a slash", root + "/", true, u"\\"},
        {"non-UTF-8 bytes",
         root + "/a\xFF"
                "b",
         true,
         u"\\a\xDCFF"
         u"b"},
        {"a name holding a backslash", root + "/back\\slash", true,
         u"\\back\xF05C"
         u"slash"},
        {"dots and doubled slashes", root + "/./a//./b/", true, u"\\a\\b"},
        {"dot dot that stays inside", root + "/a/../b", true, u"\\b"},
        {"longest that fits", root + "/" + a128 + "/" + std::string(129, 'b'), true,
         u"\\" + u128 + u"\\" + std::u16string(129, u'b')},
        {"one too long", root + "/" + a128 + "/" + std::string(130, 'b'), false, u""},
        {"outside the root", "/etc/passwd", false, u""},
        {"the root's parent", root + "/..", false, u""},
        {"dot dot escaping", root + "/a/../../x", false, u""},
        {"dot dot back in by name", root + "/../" + root.substr(root.rfind('/') + 1) + "/x", true, u"\\x"},
        {"a sibling sharing the root's prefix", root + "2/a", false, u""},
        {"relative", "notes.txt", false, u""},
        {"empty", "", false, u""},
        {"a NUL byte", root + std::string("/a\0b", 4), false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The output starts with a known text, so a refusal can be seen to leave the caller's
        // string alone.
        std::u16string device = u"untouched";
        EXPECT_EQ(device::DevicePathOf(c.host, device), c.bMaps);
        EXPECT_EQ(device, c.bMaps ? c.device : u"untouched");
    }
}

TEST(DevicePathOf, RoundTripsWithHostPathOf)
{
    TempDevice dev;
    // These names hold an escaped byte, a replaced backslash and an ordinary accented letter, so
    // each kind of mapping is undone once.
    for (const char16_t* path : {u"\\a\xDCFF"
                                 u"b",
                                 u"\\x\\back\xF05C"
                                 u"slash",
                                 u"\\caf\u00E9"}) {
        std::string host;
        ASSERT_TRUE(device::HostPathOf(path, host));
        std::u16string back;
        ASSERT_TRUE(device::DevicePathOf(host, back));
        EXPECT_EQ(back, path);
    }
}

TEST(DevicePathOf, ARootOfSlashMapsWithOneSeparator)
{
    // "//etc" would read as a host's share once made a URL. Every test that needs a root
    // sets one of its own, so "/" may stay behind.
    ASSERT_TRUE(DeviceSetRoot("/"));
    std::string host;
    ASSERT_TRUE(device::HostPathOf(u"\\etc\\hostname", host));
    EXPECT_EQ(host, "/etc/hostname");
    std::u16string back;
    ASSERT_TRUE(device::DevicePathOf(host, back));
    EXPECT_EQ(back, u"\\etc\\hostname");
    // The root alone has no name after its slash and still has to give a single backslash, not an
    // empty path.
    ASSERT_TRUE(device::DevicePathOf("/", back));
    EXPECT_EQ(back, u"\\");
}

}  // namespace
