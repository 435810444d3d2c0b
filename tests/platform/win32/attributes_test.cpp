// Attributes: read-only is the owner's write permission, hidden a dot name or a stored
// bit, archive and system stored bits kept where SMB servers keep them.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

#include "platform/win32/dos_attrib.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "tests/support/temp_device.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each element becomes exactly one byte, cut to its low eight bits, so an element's place in a
// list below is its byte offset in the stored value.
Bytes Of(std::initializer_list<int> bytes)
{
    Bytes v;
    for (int b : bytes)
        v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

// "0x20" with its NUL, one byte of alignment, then version and level 3, two bytes of
// alignment, valid flags 0x11 and the attribute 0x20, then sizes and a creation time.
Bytes Version3Record()
{
    // The text takes bytes 0 to 4, the padding 5, version and level 6 to 9, padding 10 and 11, and
    // the flags 12 to 15. The attribute therefore starts at byte 16, lowest byte first, and the
    // tests below patch that offset directly.
    Bytes v = Of({'0', 'x', '2', '0', 0, 0, 3, 0, 3, 0, 0, 0, 0x11, 0, 0, 0, 0x20, 0, 0, 0});
    // The 28 filler bytes run from 0xA0 to 0xBB, all different, so a byte that was moved, dropped
    // or overwritten shows up in a comparison of the whole 48-byte record.
    for (int i = 0; i < 28; ++i)
        v.push_back(static_cast<std::uint8_t>(0xA0 + i));
    return v;
}

// A stored value is hex text with its NUL, alone or followed by a binary record. Where the two
// disagree, the record's attribute is the one expected, unless its flags say that the field is not
// valid.
TEST(DosAttrib, ReadsEveryStoredForm)
{
    // The text says 0x2 and the record at byte 8 says 0x22; 0x22 is expected, so the record wins.
    // The trailing nines must be ignored.
    Bytes v1 = Of({'0', 'x', '2', 0, 1, 0, 1, 0, 0x22, 0, 0, 0, 9, 9, 9, 9});
    // In this version four bytes stand between the level and the attribute. They are all 0xFF
    // here, so reading the attribute at version 1's offset would give 0xFFFFFFFF and not 0x06.
    Bytes v2 = Of({'0', 'x', '2', 0, 2, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0, 0, 0});
    Bytes v4 = Of({'0', 'x', '2', '2', 0, 0, 4, 0, 4, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    // The flags are 0x10, without the bit 0x01 that is set in v4's 0x01 and in 0x11 of the version
    // 3 record. The 0x22 after them is therefore passed over and the text's 0x4 is the answer.
    Bytes v5NoAttrib = Of({'0', 'x', '4', 0, 5, 0, 5, 0, 0x10, 0, 0, 0, 0x22, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    const std::pair<Bytes, std::uint32_t> cases[] = {
        {Of({'0', 'x', '2', '2', 0}), 0x22},
        {Of({'0', 'X', 'A', 0}), 0x0A},
        {Version3Record(), 0x20},
        {v1, 0x22},
        {v2, 0x06},
        {v4, 0x02},
        {v5NoAttrib, 0x04},  // the attribute field is not marked valid: the hex text holds
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &value - &cases[0].first);
        std::uint32_t attributes = 0;
        ASSERT_TRUE(device::ParseDosAttrib(value, attributes));
        EXPECT_EQ(attributes, expected);
    }
    // In order: nothing at all, text without its NUL, text without the 0x, a digit that is not
    // hex, an unknown version 9, and a version 3 record that ends two bytes into its flags. The
    // last two begin with sound text, yet a bad record fails the whole value and does not fall
    // back on that text.
    for (const Bytes& bad :
         {Bytes{}, Of({'0', 'x', '2'}), Of({'2', '0', 0}), Of({'0', 'x', 'g', 0}),
          Of({'0', 'x', '2', 0, 9, 0, 9, 0, 1, 0, 0, 0, 2, 0, 0, 0}), Of({'0', 'x', '2', 0, 3, 0, 3, 0, 1, 0})}) {
        std::uint32_t attributes;
        EXPECT_FALSE(device::ParseDosAttrib(bad, attributes));
    }
}

// The three kinds of existing value are a record, which is patched in place, plain text or
// nothing, which gives plain text, and a record of unknown version, which is refused.
TEST(DosAttrib, WritingChangesOnlyTheAttributeFieldOfARecord)
{
    Bytes record = Version3Record();
    Bytes out;
    ASSERT_TRUE(device::UpdateDosAttrib(&record, 0x06, out));
    Bytes expected = record;
    // Only the low byte differs, as both 0x20 and 0x06 fit in it. The text at the front still
    // reads 0x20 afterwards: it is kept as it was, and readers take the record's field.
    expected[16] = 0x06;
    EXPECT_EQ(out, expected);

    ASSERT_TRUE(device::UpdateDosAttrib(nullptr, 0x22, out));
    EXPECT_EQ(out, Of({'0', 'x', '2', '2', 0}));
    Bytes hex = Of({'0', 'x', '2', 0});
    // Clearing every bit still writes a value, "0x0" with its NUL, and not an empty one.
    ASSERT_TRUE(device::UpdateDosAttrib(&hex, 0x0, out));
    EXPECT_EQ(out, Of({'0', 'x', '0', 0}));

    // Rewriting a layout that is not understood could destroy what it holds, so the update fails,
    // just as reading these same bytes does above.
    Bytes unknown = Of({'0', 'x', '2', 0, 9, 0, 9, 0, 1, 0, 0, 0, 2, 0, 0, 0});
    EXPECT_FALSE(device::UpdateDosAttrib(&unknown, 0x2, out));
}

// The test framework builds a new fixture for each test, so the modes and stored bits that one
// test sets are not on the files of the next. A name given to `dev` is relative to the device
// root: "file.txt" there is "\file.txt" to the calls under test.
class Attributes : public ::testing::Test {
protected:
    TempDevice dev;
    void SetUp() override { dev.Folder("dir").File("file.txt").File(".dotfile"); }
};

TEST_F(Attributes, ReadOnlyIsTheOwnersWritePermission)
{
    // Group write is set at the start so that the loss shows: the mode goes from 0664 to 0444 and
    // comes back as 0644, since nothing remembers that the group could write.
    dev.Mode("file.txt", 0664);
    EXPECT_FALSE(GetFileAttributesW(u"\\file.txt") & FILE_ATTRIBUTE_READONLY);
    // Archive is passed along because a file with nothing stored already reads as archive. No
    // stored bit has to change, so this test also works on a host without user extended
    // attributes.
    ASSERT_TRUE(SetFileAttributesW(u"\\file.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(dev.ModeOf("file.txt"), 0444u);  // write taken from all
    EXPECT_TRUE(GetFileAttributesW(u"\\file.txt") & FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetFileAttributesW(u"\\file.txt", FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(dev.ModeOf("file.txt"), 0644u);  // given back to the owner only
    dev.Mode("dir", 0555);
    EXPECT_TRUE(GetFileAttributesW(u"\\dir") & FILE_ATTRIBUTE_READONLY);
}

TEST_F(Attributes, DefaultsAndHiddenDotNames)
{
    // With nothing stored, a file counts as archive and a folder does not. The comparisons are
    // exact, so a stray extra bit fails too.
    EXPECT_EQ(GetFileAttributesW(u"\\file.txt"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(u"\\dir"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(u"\\.dotfile"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    // Cleared first, so that an error left by an earlier call cannot pass for the one expected
    // here.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(u"\\missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Attributes, StoredBitsRoundTripInTheServersForm)
{
    if (!HostSupportsUserXattrs(dev.Host()))
        GTEST_SKIP() << "the host file system under " << dev.Host() << " keeps no user extended attributes";
    // The given bits replace the old ones and are not added to them: the archive bit that the file
    // had by default is gone in the next line.
    ASSERT_TRUE(SetFileAttributesW(u"\\file.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileAttributesW(u"\\file.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    char value[32] = {};
    ssize_t n = getxattr(dev.Host("file.txt").c_str(), "user.DOSATTRIB", value, sizeof value);
    // Hidden is 0x2 and system 0x4, together 0x6. Both strings are built with a length so that the
    // closing NUL is compared as well.
    EXPECT_EQ(std::string(value, static_cast<std::size_t>(n)), std::string("0x6\0", 4));

    // The folder bit is not passed, yet it is still reported below, because it comes from what the
    // entry is and not from the stored bits.
    ASSERT_TRUE(SetFileAttributesW(u"\\dir", FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW(u"\\dir"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);

    // A record written by a server keeps everything but its attribute field.
    Bytes record = Version3Record();
    // Flags of 0 let this replace the text value that the call above stored. The record's
    // attribute 0x20 is archive, so the reading stays the same while the stored form changes.
    ASSERT_EQ(setxattr(dev.Host("dir").c_str(), "user.DOSATTRIB", record.data(), record.size(), 0), 0);
    EXPECT_EQ(GetFileAttributesW(u"\\dir"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(SetFileAttributesW(u"\\dir", FILE_ATTRIBUTE_HIDDEN));
    // The buffer is larger than the 48-byte record and is cut to the length read, so the
    // comparison below would also catch a record that had grown or shrunk.
    Bytes stored(128);
    n = getxattr(dev.Host("dir").c_str(), "user.DOSATTRIB", stored.data(), stored.size());
    stored.resize(static_cast<std::size_t>(n));
    record[16] = 0x02;
    EXPECT_EQ(stored, record);

    // The owner changes the bits of a read-only file without it becoming writable.
    ASSERT_TRUE(SetFileAttributesW(u"\\file.txt", FILE_ATTRIBUTE_READONLY));
    // The call before left no stored bits and took away write permission, so this one has to
    // change a stored bit while the file is read-only.
    ASSERT_TRUE(SetFileAttributesW(u"\\file.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW(u"\\file.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
}

// A search reads each entry's stored bits relative to the open folder, or by path where the
// kernel cannot; either way, in a folder below the root and at the root itself.
TEST_F(Attributes, ASearchReadsTheStoredBitsOfEachEntry)
{
    if (!HostSupportsUserXattrs(dev.Host()))
        GTEST_SKIP() << "the host file system under " << dev.Host() << " keeps no user extended attributes";
    // Only a.txt, sub and file.txt get stored bits. The entries b.txt and dir keep their defaults,
    // which shows that one entry's bits do not spill over to its neighbours.
    dev.Folder("dir/sub").File("dir/a.txt").File("dir/b.txt");
    ASSERT_TRUE(SetFileAttributesW(u"\\dir\\a.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetFileAttributesW(u"\\dir\\sub", FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(SetFileAttributesW(u"\\file.txt", FILE_ATTRIBUTE_SYSTEM));
    struct Case {
        LPCWSTR pattern;
        const char16_t* name;
        DWORD attributes;
    };
    const Case cases[] = {
        {u"\\dir\\*", u"a.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {u"\\dir\\*", u"b.txt", FILE_ATTRIBUTE_ARCHIVE},
        {u"\\dir\\*", u"sub", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE},
        {u"\\*", u"file.txt", FILE_ATTRIBUTE_SYSTEM},
        {u"\\*", u"dir", FILE_ATTRIBUTE_DIRECTORY},
    };
    for (bool bByPath : {false, true}) {
        // With this set, reading relative to the open folder is unavailable, so the second round
        // goes by path and must give the same answers.
        DeviceFaultSettings().bNoXattrAt = bByPath;
        for (const Case& c : cases) {
            WIN32_FIND_DATAW fd;
            HANDLE hFind = FindFirstFileW(c.pattern, &fd);
            ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
            // Without this flag, an entry missing from the listing would skip the comparison and
            // the case would pass unnoticed.
            bool bFound = false;
            do {
                if (std::u16string(fd.cFileName) == c.name) {
                    bFound = true;
                    // The message narrows the first three characters of the name, so a case's name
                    // needs at least three; "sub" and "dir" have just that.
                    EXPECT_EQ(fd.dwFileAttributes, c.attributes)
                        << (bByPath ? "by path: " : "relative: ") << std::string(c.name, c.name + 3);
                }
            } while (FindNextFileW(hFind, &fd));
            FindClose(hFind);
            EXPECT_TRUE(bFound);
        }
    }
}

TEST_F(Attributes, AnEmptyStoredValueMeansNoStoredBits)
{
    if (!HostSupportsUserXattrs(dev.Host()))
        GTEST_SKIP() << "the host file system under " << dev.Host() << " keeps no user extended attributes";
    // A value of length zero is present but empty, which differs from having no attribute. The
    // parser refuses empty input, and the entry must then read with its defaults instead of
    // failing.
    for (const char* name : {"file.txt", "dir"})
        ASSERT_EQ(setxattr(dev.Host(name).c_str(), "user.DOSATTRIB", "", 0, 0), 0) << name;
    EXPECT_EQ(GetFileAttributesW(u"\\file.txt"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(u"\\dir"), FILE_ATTRIBUTE_DIRECTORY);
    WIN32_FIND_DATAW fd;
    // The search must give the same answer as the direct query. The data is the caller's own, so
    // it can be read after the handle is closed.
    HANDLE hFind = FindFirstFileW(u"\\file.txt", &fd);
    ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
    FindClose(hFind);
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);

    // Nothing there to keep: new bits replace it in the plain form.
    ASSERT_TRUE(SetFileAttributesW(u"\\file.txt", FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(u"\\file.txt"), FILE_ATTRIBUTE_HIDDEN);
    char value[32] = {};
    const ssize_t n = getxattr(dev.Host("file.txt").c_str(), "user.DOSATTRIB", value, sizeof value);
    // A failed read returns -1; taking it as 0 makes an empty string, which fails the comparison
    // instead of becoming a huge length.
    EXPECT_EQ(std::string(value, static_cast<std::size_t>(n > 0 ? n : 0)), std::string("0x2\0", 4));
}

TEST_F(Attributes, WithoutUserXattrsReadingWorksAndChangingStoredBitsFails)
{
    DeviceFaultSettings().bNoUserXattrs = true;
    dev.Mode("file.txt", 0644);
    EXPECT_EQ(GetFileAttributesW(u"\\file.txt"), FILE_ATTRIBUTE_ARCHIVE);
    // Each value differs from the default archive in a stored bit: the first adds hidden, the
    // second drops archive, the third adds system. The third also asks for read-only, so the
    // unchanged mode shows that permissions are not altered when the stored bits cannot be.
    for (DWORD bits : {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, DWORD{0},
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE}) {
        SetLastError(0);
        EXPECT_FALSE(SetFileAttributesW(u"\\file.txt", bits));
        EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
        EXPECT_EQ(dev.ModeOf("file.txt"), 0644u);  // nothing half-done
    }
    // What needs no stored bit still works.
    EXPECT_TRUE(SetFileAttributesW(u"\\file.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(dev.ModeOf("file.txt"), 0444u);
}

// Hidden by its name: other changes go through, but taking Hidden away cannot take effect
// and is refused.
TEST_F(Attributes, ADotNameStaysHiddenAndSaysSo)
{
    dev.File(".profile", "x").Mode(".profile", 0644);
    const DWORD dwHidden = GetFileAttributesW(u"\\.profile");
    ASSERT_TRUE(dwHidden & FILE_ATTRIBUTE_HIDDEN);
    SetLastError(0);
    // Everything but hidden stays the same in this request, so the refusal can only be about
    // hidden.
    EXPECT_FALSE(SetFileAttributesW(u"\\.profile", dwHidden & ~FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetFileAttributesW(u"\\.profile"), dwHidden);
    EXPECT_TRUE(SetFileAttributesW(u"\\.profile", dwHidden | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(dev.ModeOf(".profile"), 0444u);
}

TEST_F(Attributes, EntriesOnAReadOnlyMountAreInRom)
{
    EXPECT_FALSE(GetFileAttributesW(u"\\file.txt") & FILE_ATTRIBUTE_INROM);
    dev.Folder("rom");
    // The mount is tried only for the superuser, and a mount that fails, as in a confined
    // container, skips the test as well.
    if (geteuid() != 0 || mount("tmpfs", dev.Host("rom").c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
        GTEST_SKIP() << "mounting a read-only file system needs root";
    // Read-only is absent although nothing can be written: that bit follows the permission bits,
    // which the mount option does not change.
    EXPECT_EQ(GetFileAttributesW(u"\\rom"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_INROM);
    EXPECT_FALSE(CreateDirectoryW(u"\\rom\\new", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
    // A mount outlives the process that made it, so it has to be undone here.
    umount(dev.Host("rom").c_str());
}

// A read-only bind mount of a folder shares its device number with the writable file
// system beside it; only its own entries are in ROM, whether found by a search or asked of.
TEST_F(Attributes, AReadOnlyBindMountIsInRomAndWhatIsBesideItIsNot)
{
    dev.Folder("src").File("src/inner.txt").Folder("bound");
    if (geteuid() != 0 || mount(dev.Host("src").c_str(), dev.Host("bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "a bind mount needs root";
    // The kernel ignores the read-only flag when a bind mount is made, so a second call that
    // remounts it is needed to set it.
    ASSERT_EQ(mount(nullptr, dev.Host("bound").c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
    // Gives the attributes as a search reports them, so that they can be held against those of a
    // direct query on the same entry.
    auto listed = [](LPCWSTR pattern, const char16_t* name) {
        WIN32_FIND_DATAW fd;
        DWORD attributes = INVALID_FILE_ATTRIBUTES;
        HANDLE hFind = FindFirstFileW(pattern, &fd);
        if (hFind == INVALID_HANDLE_VALUE)
            return attributes;
        do {
            if (std::u16string(fd.cFileName) == name)
                attributes = fd.dwFileAttributes;
        } while (FindNextFileW(hFind, &fd));
        FindClose(hFind);
        return attributes;
    };
    // Beside the bind mount first, so that what is learnt of the writable mount is at hand.
    EXPECT_EQ(listed(u"\\src\\*", u"inner.txt") & FILE_ATTRIBUTE_INROM, 0u);
    EXPECT_EQ(listed(u"\\*", u"src") & FILE_ATTRIBUTE_INROM, 0u);
    // The folder being listed is writable, but this entry is the mount point. Its flag has to come
    // from the entry itself and not from the folder that lists it.
    EXPECT_NE(listed(u"\\*", u"bound") & FILE_ATTRIBUTE_INROM, 0u);
    EXPECT_NE(listed(u"\\bound\\*", u"inner.txt") & FILE_ATTRIBUTE_INROM, 0u);
    // This and the next line ask about one and the same file through two paths. File and device
    // number are equal, so only the mount that the path passes through can tell them apart.
    EXPECT_NE(GetFileAttributesW(u"\\bound\\inner.txt") & FILE_ATTRIBUTE_INROM, 0u);
    EXPECT_EQ(GetFileAttributesW(u"\\src\\inner.txt") & FILE_ATTRIBUTE_INROM, 0u);
    umount(dev.Host("bound").c_str());
}

}  // namespace
