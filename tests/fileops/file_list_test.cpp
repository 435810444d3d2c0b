#include "fileops/FileList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/faults.h"
#include "tests/support/temp_device.h"

namespace {

using std::u16string;
using Bytes = std::vector<BYTE>;

void PushDword(Bytes& bytes, DWORD dw)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<BYTE>(dw >> (8 * i)));
}

// An entry as the layout has it, written out independently of CFileList.
Bytes EntryBytes(DWORD cbSize, DWORD dwAttributes, DWORD nSize, FILETIME ft, const u16string& region,
                 DWORD dwKind = 0x1004)
{
    Bytes bytes;
    for (DWORD dw : {cbSize, dwKind, 0u, dwAttributes, nSize, ft.dwLowDateTime, ft.dwHighDateTime})
        PushDword(bytes, dw);
    for (char16_t ch : region) {
        bytes.push_back(static_cast<BYTE>(ch));
        bytes.push_back(static_cast<BYTE>(ch >> 8));
    }
    return bytes;
}

WIN32_FIND_DATAW FindData(DWORD dwAttributes, DWORD nSize = 0, FILETIME ft = {0, 0})
{
    WIN32_FIND_DATAW fd{};
    fd.dwFileAttributes = dwAttributes;
    fd.nFileSizeLow = nSize;
    fd.nFileSizeHigh = 0xDDDDDDDD;  // never stored
    fd.ftLastWriteTime = ft;
    return fd;
}

u16string PathOf(const CFileList& list, int nIndex)
{
    WCHAR sz[MAX_PATH];
    return list.GetPath(nIndex, sz) ? u16string(sz) : u"<refused>";
}

const FILETIME kTime1 = {0x89ABCDEF, 0x01D2C3B4};
const FILETIME kTime2 = {0x00000001, 0x00000002};

// "\a\bc" (5 units, 40-byte entry, one zero pad unit) then "\xyz" (4 units, 36 bytes, no pad).
Bytes ExpectedTwoEntries()
{
    Bytes bytes = EntryBytes(40, FILE_ATTRIBUTE_ARCHIVE, 0x12345678, kTime1, u16string(u"\\a\\bc") + u'\0');
    const Bytes second = EntryBytes(36, FILE_ATTRIBUTE_DIRECTORY, 0, kTime2, u"\\xyz");
    bytes.insert(bytes.end(), second.begin(), second.end());
    PushDword(bytes, 0);
    return bytes;
}

void AddTwoEntries(CFileList& list)
{
    WIN32_FIND_DATAW fd1 = FindData(FILE_ATTRIBUTE_ARCHIVE, 0x12345678, kTime1);
    WIN32_FIND_DATAW fd2 = FindData(FILE_ATTRIBUTE_DIRECTORY, 0, kTime2);
    ASSERT_TRUE(list.AddEntry(u"\\a\\bc", &fd1));
    ASSERT_TRUE(list.AddEntry(u"\\xyz", &fd2));
}

// A copy of bytes in a block of exactly cb bytes, so that a read past it is caught.
std::unique_ptr<BYTE[]> ExactCopy(const Bytes& bytes, std::size_t cb)
{
    std::unique_ptr<BYTE[]> p(new BYTE[cb == 0 ? 1 : cb]);
    std::memcpy(p.get(), bytes.data(), std::min(cb, bytes.size()));
    return p;
}

TEST(FileListLayout, EntriesArePackedBitForBit)
{
    CFileList list;
    WIN32_FIND_DATAW fd1 = FindData(FILE_ATTRIBUTE_ARCHIVE, 0x12345678, kTime1);
    ASSERT_TRUE(list.AddEntry(u"\\a\\bc", &fd1));
    EXPECT_EQ(list.m_nCount, 1);
    ASSERT_EQ(list.m_cbSize, 44);
    const Bytes expected = ExpectedTwoEntries();
    EXPECT_EQ(std::memcmp(list.m_pEntries, expected.data(), 40), 0);
    EXPECT_EQ(std::memcmp(list.m_pEntries + 40, "\0\0\0\0", 4), 0);

    WIN32_FIND_DATAW fd2 = FindData(FILE_ATTRIBUTE_DIRECTORY, 0, kTime2);
    ASSERT_TRUE(list.AddEntry(u"\\xyz", &fd2));
    EXPECT_EQ(list.m_nCount, 2);
    EXPECT_TRUE(list.m_bOwner);
    ASSERT_EQ(list.m_cbSize, 80);
    EXPECT_EQ(std::memcmp(list.m_pEntries, expected.data(), 80), 0);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(list.GetEntry(1)), list.m_pEntries + 40);

    EXPECT_EQ(PathOf(list, 0), u"\\a\\bc");
    EXPECT_EQ(PathOf(list, 1), u"\\xyz");
    EXPECT_EQ(list.IsFolder(0), 0u);
    EXPECT_EQ(list.IsFolder(1), FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FileListLayout, EmptyListHasNoBufferAndNoEntries)
{
    CFileList list;
    EXPECT_EQ(list.m_pEntries, nullptr);
    EXPECT_FALSE(list.m_bOwner);
    EXPECT_EQ(list.m_cbSize, 0);
    EXPECT_EQ(list.m_nCount, 0);
}

TEST(FileListLayout, IndexesWithoutAnEntryAreRefused)
{
    CFileList list;
    AddTwoEntries(list);
    WCHAR sz[MAX_PATH];
    for (int nIndex : {-1, 2, 100}) {
        SCOPED_TRACE(nIndex);
        EXPECT_EQ(list.GetEntry(nIndex), nullptr);
        EXPECT_EQ(list.IsFolder(nIndex), 0u);
        EXPECT_FALSE(list.GetPath(nIndex, sz));
    }
    EXPECT_FALSE(list.GetPath(0, nullptr));
}

TEST(FileListLayout, RefusedEntriesLeaveTheListUnchanged)
{
    CFileList list;
    AddTwoEntries(list);
    const Bytes before(list.m_pEntries, list.m_pEntries + list.m_cbSize);
    WIN32_FIND_DATAW fd = FindData(0);
    EXPECT_FALSE(list.AddEntry(nullptr, &fd));
    EXPECT_FALSE(list.AddEntry(u"\\a", nullptr));
    EXPECT_EQ(list.m_nCount, 2);
    ASSERT_EQ(list.m_cbSize, 80);
    EXPECT_EQ(Bytes(list.m_pEntries, list.m_pEntries + 80), before);

    // A size that would pass the int range: claimed by an attached list, as no real
    // buffer can be that big in a test.
    const BYTE terminator[4] = {};
    CFileList attached(terminator);
    attached.m_cbSize = 0x7FFFFFF0;
    EXPECT_FALSE(attached.AddEntry(u"\\a.txt", &fd));
    EXPECT_EQ(attached.m_cbSize, 0x7FFFFFF0);
    EXPECT_EQ(attached.m_nCount, 0);
    EXPECT_EQ(attached.m_pEntries, terminator);
}

// Lengths around the limit: the longest path we write must come back whole from a MAX_PATH
// buffer, and nothing may be written past it.
TEST(FileListLayout, GetPathWritesAtMostMaxPathUnits)
{
    for (int nLength : {257, 258, 259}) {
        SCOPED_TRACE(nLength);
        const u16string path = u"\\" + u16string(nLength - 1, u'p');
        CFileList list;
        WIN32_FIND_DATAW fd = FindData(0);
        ASSERT_TRUE(list.AddEntry(path.c_str(), &fd));
        WCHAR sz[MAX_PATH + 4];
        std::fill(std::begin(sz), std::end(sz), WCHAR(0xBEEF));
        ASSERT_TRUE(list.GetPath(0, sz));
        EXPECT_EQ(u16string(sz), path);
        for (int i = MAX_PATH; i < MAX_PATH + 4; ++i)
            EXPECT_EQ(sz[i], 0xBEEF) << "written at " << i;
    }

    // Only foreign data holds a path of MAX_PATH units: refused rather than cut.
    Bytes bytes = EntryBytes(28 + 2 * MAX_PATH, 0, 0, {0, 0}, u16string(MAX_PATH, u'q'));
    PushDword(bytes, 0);
    CFileList foreign(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(foreign.m_nCount, 1);
    WCHAR sz[MAX_PATH + 4];
    std::fill(std::begin(sz), std::end(sz), WCHAR(0xBEEF));
    EXPECT_FALSE(foreign.GetPath(0, sz));
    EXPECT_EQ(sz[MAX_PATH], 0xBEEF);
}

TEST(FileListLayout, GetPathRefusesAnEntryOfAnotherKind)
{
    Bytes bytes = EntryBytes(36, FILE_ATTRIBUTE_DIRECTORY, 0, {0, 0}, u"\\xyz", 0x1005);
    PushDword(bytes, 0);
    CFileList list(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(list.m_nCount, 1);
    WCHAR sz[MAX_PATH];
    EXPECT_FALSE(list.GetPath(0, sz));
    EXPECT_EQ(list.IsFolder(0), FILE_ATTRIBUTE_DIRECTORY);  // still an entry, only not a file's
}

TEST(FileListAttach, TerminatorAloneIsAnEmptySequenceOfSizeFour)
{
    // A block the test frees itself afterwards: had the list freed it, that second free
    // and the writes below would fault.
    BYTE* pBlock = static_cast<BYTE*>(LocalAlloc(LPTR, 4));
    ASSERT_NE(pBlock, nullptr);
    {
        CFileList list(pBlock);
        EXPECT_EQ(list.m_pEntries, pBlock);
        EXPECT_EQ(list.m_nCount, 0);
        EXPECT_EQ(list.m_cbSize, 4);
        EXPECT_FALSE(list.m_bOwner);
    }
    std::memset(pBlock, 0xAB, 4);
    EXPECT_EQ(LocalFree(pBlock), nullptr);
}

TEST(FileListAttach, ReadsASequenceWrittenByAnotherList)
{
    CFileList source;
    AddTwoEntries(source);
    const Bytes bytes(source.m_pEntries, source.m_pEntries + source.m_cbSize);
    CFileList list(bytes.data());
    EXPECT_EQ(list.m_nCount, 2);
    EXPECT_EQ(list.m_cbSize, 80);
    EXPECT_EQ(PathOf(list, 0), u"\\a\\bc");
    EXPECT_EQ(PathOf(list, 1), u"\\xyz");
    EXPECT_NE(list.IsFolder(1), 0u);
}

// The clipboard's data is foreign: the walk must stop at the bound and at anything that
// cannot be an entry, and keep the entries before it.
TEST(FileListAttach, BoundedWalkStopsSafelyOnTruncatedOrGarbageData)
{
    const Bytes good = ExpectedTwoEntries();  // entries at 0 (40 bytes) and 40 (36 bytes)
    auto withSecondSize = [&](DWORD cbSize) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[40 + i] = static_cast<BYTE>(cbSize >> (8 * i));
        return bytes;
    };
    auto withFirstSize = [&](DWORD cbSize) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<BYTE>(cbSize >> (8 * i));
        return bytes;
    };
    struct {
        const char* pszLabel;
        Bytes bytes;
        int cbBound;
        int nCount;
        int cbSize;
    } const cases[] = {
        {"whole", good, 80, 2, 80},
        {"terminator cut off", good, 76, 2, 80},
        {"second entry cut short", good, 75, 1, 44},
        {"first entry only", good, 40, 1, 44},
        {"first entry cut short", good, 39, 0, 4},
        {"size field cut short", good, 3, 0, 4},
        {"nothing", good, 0, 0, 4},
        {"second below 28", withSecondSize(24), 80, 1, 44},
        {"second not a multiple of 4", withSecondSize(38), 80, 1, 44},
        {"second runs past the bound", withSecondSize(400), 80, 1, 44},
        {"first huge", withFirstSize(0xFFFFFFFC), 80, 0, 4},
        {"first is 4", withFirstSize(4), 80, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLabel);
        const auto pBlock = ExactCopy(c.bytes, static_cast<std::size_t>(c.cbBound));
        CFileList list(pBlock.get(), c.cbBound);
        EXPECT_EQ(list.m_nCount, c.nCount);
        EXPECT_EQ(list.m_cbSize, c.cbSize);
        EXPECT_FALSE(list.m_bOwner);
        if (c.nCount > 0) {
            EXPECT_EQ(PathOf(list, 0), u"\\a\\bc");
        }
        EXPECT_EQ(list.GetEntry(c.nCount), nullptr);
    }
}

TEST(FileListAttach, UnboundedWalkStillStopsAtAnImpossibleEntry)
{
    Bytes bytes = ExpectedTwoEntries();
    bytes[40] = 30;  // second entry's size: not a multiple of 4
    CFileList list(bytes.data());
    EXPECT_EQ(list.m_nCount, 1);
    EXPECT_EQ(list.m_cbSize, 44);
}

TEST(FileListAttach, AddingToAnAttachedListCopiesItsEntriesAndLeavesTheMemoryAlone)
{
    const Bytes bytes = ExpectedTwoEntries();
    const Bytes original = bytes;
    CFileList list(bytes.data());
    WIN32_FIND_DATAW fd = FindData(0);
    ASSERT_TRUE(list.AddEntry(u"\\c", &fd));
    EXPECT_TRUE(list.m_bOwner);
    EXPECT_EQ(list.m_nCount, 3);
    EXPECT_EQ(list.m_cbSize, 80 + 32);
    EXPECT_EQ(PathOf(list, 1), u"\\xyz");
    EXPECT_EQ(PathOf(list, 2), u"\\c");
    EXPECT_EQ(bytes, original);
}

TEST(FileListAlloc, FailedAllocationLeavesTheListEmpty)
{
    TempDevice device;  // resets the faults when it ends
    CFileList list;
    AddTwoEntries(list);
    DeviceFaultSettings().nLocalAllocFailures = 1;
    WIN32_FIND_DATAW fd = FindData(0);

    EXPECT_FALSE(list.AddEntry(u"\\c", &fd));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(list.m_pEntries, nullptr);  // the old buffer is freed: a leak shows under the sanitizer
    EXPECT_FALSE(list.m_bOwner);
    EXPECT_EQ(list.m_cbSize, 0);
    EXPECT_EQ(list.m_nCount, 0);

    ASSERT_TRUE(list.AddEntry(u"\\c", &fd));  // usable again
    EXPECT_EQ(list.m_nCount, 1);
    EXPECT_EQ(PathOf(list, 0), u"\\c");
}

// A list keeps room to spare as it grows, so that a long one is not copied over once per
// entry: here the fourth entry fits in the block the third made, and needs no allocation.
TEST(FileListAlloc, ALongListDoesNotCopyItselfForEveryEntry)
{
    TempDevice device;  // resets the faults when it ends
    CFileList list;
    AddTwoEntries(list);
    WIN32_FIND_DATAW fd = FindData(0);
    ASSERT_TRUE(list.AddEntry(u"\\c", &fd));
    DeviceFaultSettings().nLocalAllocFailures = 1;
    ASSERT_TRUE(list.AddEntry(u"\\d", &fd));
    EXPECT_EQ(DeviceFaultSettings().nLocalAllocFailures, 1);
    EXPECT_EQ(list.m_nCount, 4);
    EXPECT_EQ(list.m_cbSize, 80 + 32 + 32);  // the sequence exactly, terminator included
    EXPECT_EQ(PathOf(list, 2), u"\\c");
    EXPECT_EQ(PathOf(list, 3), u"\\d");
    const Bytes terminator(list.m_pEntries + list.m_cbSize - 4, list.m_pEntries + list.m_cbSize);
    EXPECT_EQ(terminator, Bytes(4, 0));
}

class FileListDeviceTest : public testing::Test {
protected:
    FileListDeviceTest() { m_device.Folder("Temp"); }
    TempDevice m_device;
};

TEST_F(FileListDeviceTest, AddPathCapturesTheFindDataOfAnExistingPath)
{
    m_device.File("Temp/a.txt", "hello").Folder("Temp/Old");
    CFileList list;
    EXPECT_TRUE(list.AddPath(u"\\Temp\\a.txt"));
    EXPECT_TRUE(list.AddPath(u"\\Temp\\Old"));
    ASSERT_EQ(list.m_nCount, 2);
    EXPECT_EQ(PathOf(list, 0), u"\\Temp\\a.txt");
    EXPECT_EQ(list.GetEntry(0)->nFileSizeLow, 5u);
    EXPECT_EQ(list.IsFolder(0), 0u);

    // Decided by what was captured, whatever the file system holds now.
    RemoveHostTree(m_device.Host("Temp/Old"));
    m_device.File("Temp/Old");
    EXPECT_NE(list.IsFolder(1), 0u);

    const Bytes before(list.m_pEntries, list.m_pEntries + list.m_cbSize);
    EXPECT_FALSE(list.AddPath(u"\\Temp\\missing.txt"));
    EXPECT_FALSE(list.AddPath(nullptr));
    EXPECT_EQ(list.m_nCount, 2);
    EXPECT_EQ(Bytes(list.m_pEntries, list.m_pEntries + list.m_cbSize), before);
}

TEST_F(FileListDeviceTest, AddFolderContentsAddsOneLevel)
{
    m_device.Folder("Temp/Empty");
    CFileList empty;
    empty.AddFolderContents(u"\\Temp\\Empty");
    empty.AddFolderContents(u"\\Temp\\Missing");
    EXPECT_EQ(empty.m_nCount, 0);
    EXPECT_EQ(empty.m_pEntries, nullptr);

    m_device.Folder("Temp/Full")
        .File("Temp/Full/a.txt", "a")
        .File("Temp/Full/b.txt", "bb")
        .Folder("Temp/Full/Sub")
        .File("Temp/Full/Sub/inner.txt");
    CFileList list;
    list.AddFolderContents(u"\\Temp\\Full");
    ASSERT_EQ(list.m_nCount, 3);
    std::set<u16string> folders, files;
    for (int i = 0; i < list.m_nCount; ++i)
        (list.IsFolder(i) ? folders : files).insert(PathOf(list, i));
    EXPECT_EQ(folders, (std::set<u16string>{u"\\Temp\\Full\\Sub"}));
    EXPECT_EQ(files, (std::set<u16string>{u"\\Temp\\Full\\a.txt", u"\\Temp\\Full\\b.txt"}));
}

}  // namespace
