// The clipboard block's bytes as Cut and Copy write them, and the reader that every block
// from the clipboard passes before a paste, also one that another program wrote.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileops/FileList.h"
#include "platform/win32/win32.h"
#include "transfer/ClipboardBlock.h"

namespace {

using Bytes = std::vector<BYTE>;

void AddFake(CFileList& list, const char16_t* path)
{
    WIN32_FIND_DATAW fd{};
    ASSERT_TRUE(list.AddEntry(path, &fd));
}

DWORD Dword(const BYTE* p, std::size_t at)
{
    return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | static_cast<DWORD>(p[at + 3]) << 24;
}

// Writes what fits of the field: a block may end inside one.
void PutDword(Bytes& b, std::size_t at, DWORD v)
{
    for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i)
        b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

TEST(ClipboardBlock, WorkedExampleIsLaidOutByteForByte)
{
    CFileList folders;
    AddFake(folders, u"\\Temp");
    CFileList items;
    AddFake(items, u"\\Temp\\a.txt");
    AddFake(items, u"\\Temp\\b");
    ASSERT_EQ(folders.m_cbSize, 44);
    ASSERT_EQ(items.m_cbSize, 100);

    HLOCAL hBlock = MakeClipboardBlock(&folders, &items, TRUE);
    ASSERT_NE(hBlock, nullptr);
    const auto* p = static_cast<const BYTE*>(hBlock);
    EXPECT_EQ(LocalSize(hBlock), 168u);
    const DWORD header[6] = {Dword(p, 0), Dword(p, 4), Dword(p, 8), Dword(p, 12), Dword(p, 16), Dword(p, 20)};
    const DWORD expected[6] = {0, 1, 24, 68, 0, 0};
    EXPECT_EQ(std::memcmp(header, expected, sizeof header), 0);
    EXPECT_EQ(std::memcmp(p + 24, folders.m_pEntries, 44), 0);
    EXPECT_EQ(std::memcmp(p + 68, items.m_pEntries, 100), 0);

    const BYTE* pItems = nullptr;
    int cbItems = 0;
    BOOL bCut = FALSE;
    ASSERT_TRUE(FindClipboardItems(hBlock, 168, &pItems, &cbItems, &bCut));
    EXPECT_EQ(pItems, p + 68);
    EXPECT_TRUE(bCut);
    CFileList attached(pItems, cbItems);
    WCHAR szPath[MAX_PATH];
    ASSERT_EQ(attached.m_nCount, 2);
    ASSERT_TRUE(attached.GetPath(1, szPath));
    EXPECT_EQ(std::u16string(szPath), u"\\Temp\\b");
    LocalFree(hBlock);

    hBlock = MakeClipboardBlock(&folders, &items, FALSE);
    ASSERT_NE(hBlock, nullptr);
    EXPECT_EQ(Dword(static_cast<const BYTE*>(hBlock), 4), 0u);
    LocalFree(hBlock);
}

// A block laid at the very end of what may be read, with a page that may not be read right
// after it: a read past the block's end stops the test program in every build, not only
// in the sanitizer's.
class GuardedBlock {
public:
    explicit GuardedBlock(const Bytes& bytes)
    {
        const auto cbPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        m_cbMapped = (bytes.size() / cbPage + 2) * cbPage;
        void* pMapped = mmap(nullptr, m_cbMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pMapped == MAP_FAILED) {
            ADD_FAILURE() << "no memory for the block";
            return;
        }
        m_pMapped = static_cast<BYTE*>(pMapped);
        BYTE* pGuard = m_pMapped + m_cbMapped - cbPage;
        EXPECT_EQ(mprotect(pGuard, cbPage, PROT_NONE), 0);
        m_pBlock = pGuard - bytes.size();
        std::memcpy(m_pBlock, bytes.data(), bytes.size());
    }
    ~GuardedBlock()
    {
        if (m_pMapped)
            munmap(m_pMapped, m_cbMapped);
    }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    const BYTE* Data() const { return m_pBlock; }

private:
    BYTE* m_pMapped = nullptr;
    std::size_t m_cbMapped = 0;
    BYTE* m_pBlock = nullptr;
};

// Blocks another program might leave. Each is read twice: at the end of readable memory,
// and followed by zeros, which would complete its last entry and end its list for a reader
// that went on past the size it was given.
struct Malformed {
    const char* what;
    Bytes bytes;
};

Bytes Header(DWORD ofsItems)
{
    Bytes b(24, 0);
    PutDword(b, 8, 24);
    PutDword(b, 12, ofsItems);
    return b;
}

Bytes WithEntry(Bytes b, DWORD cbEntry, std::size_t cbWritten)
{
    const std::size_t at = b.size();
    b.resize(at + cbWritten, 0);
    PutDword(b, at, cbEntry);
    PutDword(b, at + 4, FILELIST_KIND_FILE);
    return b;
}

std::vector<Malformed> MalformedBlocks()
{
    return {
        {"shorter than a header", Bytes(23, 0)},
        {"item offset past the end", Header(400)},
        {"item offset leaves no room for a terminator", WithEntry(Header(24), 0, 2)},
        {"entry size 27", WithEntry(Header(24), 27, 32)},
        {"entry size not a multiple of 4", WithEntry(Header(24), 30, 36)},
        {"entry running past the end", WithEntry(Header(24), 64, 40)},
        {"entry claiming the four bytes past the end", WithEntry(Header(24), 36, 32)},
        {"no terminator after the last entry", WithEntry(Header(24), 32, 32)},
        {"terminator cut short",
         [] {
             Bytes b = WithEntry(Header(24), 32, 32);
             b.resize(b.size() + 2, 0);
             return b;
         }()},
        {"huge entry size", WithEntry(Header(24), 0xFFFFFFFC, 32)},
    };
}

TEST(ClipboardBlock, MalformedForeignBlocksAreRefusedWithoutReadingPastThem)
{
    for (const Malformed& m : MalformedBlocks()) {
        SCOPED_TRACE(m.what);
        const auto cbBlock = static_cast<UINT>(m.bytes.size());
        const BYTE* pItems = nullptr;
        int cbItems = 0;
        BOOL bCut = FALSE;
        const GuardedBlock guarded(m.bytes);
        EXPECT_FALSE(FindClipboardItems(guarded.Data(), cbBlock, &pItems, &cbItems, &bCut));

        Bytes padded = m.bytes;
        padded.resize(padded.size() + 256, 0);
        EXPECT_FALSE(FindClipboardItems(padded.data(), cbBlock, &pItems, &cbItems, &bCut));
        EXPECT_EQ(pItems, nullptr);
    }
}

TEST(ClipboardBlock, ForeignBlockWithOddButSoundLayoutIsRead)
{
    // An empty item list at the very end, and one whose offset is not the usual one: both
    // hold together, and a paste of the first does nothing.
    Bytes b = Header(24);
    b.resize(28, 0);
    PutDword(b, 4, 7);  // any nonzero cut mark is a cut
    auto* p = new BYTE[b.size()];
    std::memcpy(p, b.data(), b.size());
    const BYTE* pItems = nullptr;
    int cbItems = 0;
    BOOL bCut = FALSE;
    EXPECT_TRUE(FindClipboardItems(p, static_cast<UINT>(b.size()), &pItems, &cbItems, &bCut));
    EXPECT_TRUE(bCut);
    EXPECT_EQ(CFileList(pItems, cbItems).m_nCount, 0);
    delete[] p;

    Bytes c = Header(28);  // four stray bytes before the item list
    c.resize(28 + 32 + 4, 0);
    PutDword(c, 24, 0xDEADBEEF);
    PutDword(c, 28, 32);
    PutDword(c, 32, FILELIST_KIND_FILE);
    p = new BYTE[c.size()];
    std::memcpy(p, c.data(), c.size());
    EXPECT_TRUE(FindClipboardItems(p, static_cast<UINT>(c.size()), &pItems, &cbItems, &bCut));
    EXPECT_EQ(CFileList(pItems, cbItems).m_nCount, 1);
    delete[] p;
}

}  // namespace
