// The clipboard through the desktop's real one (the offscreen platform's): blocks come back
// byte for byte, files reach other file managers in their forms, and files that they offer
// read back as a block of files on the device, never one outside it.
#include "platform/afx/clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/device.h"
#include "platform/win32/files.h"
#include "platform/win32/local_heap.h"
#include "tests/platform/afx/afx_test_app.h"
#include "tests/support/temp_device.h"

namespace {

// Arbitrary distinct values, passed to OpenClipboard just to tell one holder from another.
const HWND hWndA = reinterpret_cast<HWND>(std::uintptr_t{0x1000});
const HWND hWndB = reinterpret_cast<HWND>(std::uintptr_t{0x2000});

// The three forms in which file lists travel between desktop programs. The GNOME form carries cut
// or copy in its first line, while a URI list has no such mark and relies on the KDE type beside
// it, where "1" means cut.
const char* const kUriList = "text/uri-list";
const char* const kGnome = "x-special/gnome-copied-files";
const char* const kKdeCut = "application/x-kde-cutselection";

// Makes a block of exactly the given length. The caller owns it until SetClipboardData accepts it;
// after a refusal it still has to be freed with LocalFree. An empty string gives a block of size
// zero, with nothing copied.
HLOCAL BlockOf(const std::string& bytes)
{
    HLOCAL hMem = LocalAlloc(LMEM_FIXED, static_cast<UINT>(bytes.size()));
    if (hMem != nullptr && !bytes.empty())
        std::memcpy(hMem, bytes.data(), bytes.size());
    return hMem;
}

// An LMEM_FIXED handle is the address of the memory itself, so it can be read without locking. The
// length comes from LocalSize, so the exact comparisons hold only while LocalSize reports the
// requested size and not a rounded one.
std::string BytesOf(HANDLE hMem)
{
    return std::string(static_cast<const char*>(hMem), LocalSize(hMem));
}

// Appends the value lowest byte first, whatever the host's byte order: 0x1004 becomes 04 10 00 00.
void Dword(std::string& out, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

// The inverse of Dword. It does no bounds check, so the caller must know that offset + 4 lies
// within the bytes.
DWORD DwordAt(const std::string& bytes, std::size_t offset)
{
    DWORD value = 0;
    // Starts at the highest byte and shifts it up as the lower ones follow. The cast to unsigned
    // char keeps a byte of 0x80 or more from being sign-extended over the bytes already gathered.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// A packed entry as the system writes one; only the path matters to what is offered.
std::string Entry(const std::u16string& path, DWORD dwKind = 0x1004)
{
    std::string entry;
    // Rounds the UTF-16 path up to a multiple of four bytes. Five code units take 10 bytes and are
    // padded to 12; six take exactly 12 and get no padding, so such a path ends with its entry and
    // not with a NUL.
    const std::size_t cbPath = (2 * path.size() + 3) / 4 * 4;
    // The size counts the seven header fields, itself included, plus the padded path: 28 + 12 = 40
    // for "\a.txt".
    Dword(entry, static_cast<DWORD>(28 + cbPath));
    Dword(entry, dwKind);
    // Stands for the fields ParseSequence reads at offsets 8 to 27: one that must be zero, the
    // attributes, the size and the two halves of the write time.
    for (int i = 0; i < 5; ++i)
        Dword(entry, 0);
    for (char16_t ch : path) {
        entry += static_cast<char>(ch & 0xFF);
        entry += static_cast<char>(ch >> 8);
    }
    entry.resize(28 + cbPath, '\0');
    return entry;
}

// Builds a block in the layout ParseFileBlock checks: a header of 24 bytes, the folder list, then
// the item list. With no folders, the folder list is one zero DWORD at 24, so the items start at
// 28. The DWORD at offset 4 is the cut mark.
std::string FileBlock(bool bCut, const std::vector<std::string>& entries)
{
    std::string block;
    Dword(block, 0);
    Dword(block, bCut ? 1 : 0);
    Dword(block, 24);
    Dword(block, 28);
    Dword(block, 0);
    Dword(block, 0);
    Dword(block, 0);  // the folder list: its terminator alone
    for (const std::string& entry : entries)
        block += entry;
    Dword(block, 0);
    return block;
}

// One entry as read back, with the find data that is compared with what FindFirstFileW reports for
// the same path.
struct ParsedEntry {
    std::u16string path;
    DWORD dwAttributes = 0;
    DWORD nSizeLow = 0;
    FILETIME ftLastWrite{};
};

// The cut mark stays a raw DWORD, so that a value other than 0 or 1 fails the comparison instead
// of passing as true.
struct ParsedBlock {
    DWORD dwCut = 0;
    std::vector<ParsedEntry> folders;
    std::vector<ParsedEntry> items;
};

// Reads entries from offset up to the zero size that ends a list and appends them to entries. On
// success, end is the offset just past that terminator; on failure it is left as it was, though
// entries may already hold the ones read before the fault.
testing::AssertionResult ParseSequence(const std::string& bytes, std::size_t offset, std::vector<ParsedEntry>& entries,
                                       std::size_t& end)
{
    for (;;) {
        // Has to come first, because DwordAt does not check its range.
        if (offset + 4 > bytes.size())
            return testing::AssertionFailure() << "no terminator before " << bytes.size();
        const DWORD cbEntry = DwordAt(bytes, offset);
        if (cbEntry == 0) {
            end = offset + 4;
            return testing::AssertionSuccess();
        }
        // The minimum of 28 keeps the header reads below inside the entry and makes sure the loop
        // moves forward. The upper bound does the same for the path.
        if (cbEntry < 28 || cbEntry % 4 != 0 || offset + cbEntry > bytes.size())
            return testing::AssertionFailure() << "bad entry size " << cbEntry << " at " << offset;
        if (DwordAt(bytes, offset + 4) != 0x1004 || DwordAt(bytes, offset + 8) != 0)
            return testing::AssertionFailure() << "bad entry kind at " << offset;
        ParsedEntry entry;
        entry.dwAttributes = DwordAt(bytes, offset + 12);
        entry.nSizeLow = DwordAt(bytes, offset + 16);
        entry.ftLastWrite = {DwordAt(bytes, offset + 20), DwordAt(bytes, offset + 24)};
        // Takes the path two bytes at a time, low byte first. A path of even length has no NUL
        // after it, so the end of the entry has to stop the loop as well.
        for (std::size_t i = offset + 28; i + 1 < offset + cbEntry; i += 2) {
            const auto ch = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  static_cast<unsigned char>(bytes[i + 1]) << 8);
            if (ch == 0)
                break;
            entry.path += ch;
        }
        // The region holds the path and at most one code unit of padding.
        if (cbEntry != 28 + (2 * entry.path.size() + 3) / 4 * 4)
            return testing::AssertionFailure() << "entry size " << cbEntry << " for a path of " << entry.path.size();
        entries.push_back(entry);
        offset += cbEntry;
    }
}

// Accepts only a gapless block: folders right after the header, items right after the folders, and
// nothing behind the items. The cut mark is stored but not judged, since the right value depends
// on the test.
testing::AssertionResult ParseFileBlock(const std::string& bytes, ParsedBlock& block)
{
    if (bytes.size() < 24)
        return testing::AssertionFailure() << "block of " << bytes.size() << " bytes";
    if (DwordAt(bytes, 0) != 0 || DwordAt(bytes, 8) != 24 || DwordAt(bytes, 16) != 0 || DwordAt(bytes, 20) != 0)
        return testing::AssertionFailure() << "bad header";
    block.dwCut = DwordAt(bytes, 4);
    std::size_t end = 0;
    if (auto result = ParseSequence(bytes, 24, block.folders, end); !result)
        return result;
    // The header's item offset must agree with where the folder list really ends. With the single
    // folder "\dir" its entry takes 28 + 8 = 36 bytes, so the items start at 24 + 36 + 4 = 64.
    if (DwordAt(bytes, 12) != end)
        return testing::AssertionFailure() << "item list at " << DwordAt(bytes, 12) << ", folders end at " << end;
    // Passing end twice is fine: the start offset is taken by value, and the result is written
    // only when the terminator is found.
    if (auto result = ParseSequence(bytes, end, block.items, end); !result)
        return result;
    if (end != bytes.size())
        return testing::AssertionFailure() << (bytes.size() - end) << " bytes after the item list";
    return testing::AssertionSuccess();
}

std::vector<std::u16string> PathsOf(const std::vector<ParsedEntry>& entries)
{
    std::vector<std::u16string> paths;
    for (const ParsedEntry& entry : entries)
        paths.push_back(entry.path);
    return paths;
}

// Gives each test an empty desktop clipboard, no faults and a fresh device. The clipboard and the
// fault settings are shared by the whole process, so both are reset before and after a test.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before QGuiApplication::clipboard() is used below.
        EnsureAfxTestApp();
        ClipboardFaultSettings() = {};
        m_uFiles = RegisterClipboardFormatW(u"Shell IDList Array");
        m_uBytes = RegisterClipboardFormatW(u"Folvane Test Bytes");
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        CloseClipboard();  // left open by a failed assertion, it would hold stale reads
        ClipboardFaultSettings() = {};
        QGuiApplication::clipboard()->clear();
    }

    // Goes through the full order a setter must keep: open, empty, set, close. The block belongs
    // to the clipboard once it is set. A failed ASSERT leaves only this helper, not the test that
    // called it.
    static void Put(UINT uFormat, const std::string& bytes)
    {
        HLOCAL hMem = BlockOf(bytes);
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_EQ(SetClipboardData(uFormat, hMem), hMem);
        ASSERT_TRUE(CloseClipboard());
    }
    // What the clipboard gives for the format, or "(none)".
    static std::string Read(UINT uFormat)
    {
        if (!OpenClipboard(nullptr))
            return "(not opened)";
        // The block belongs to the clipboard, so its bytes are copied out before the clipboard is
        // closed. An empty block reads as "", which keeps it apart from a format that is absent.
        HANDLE hMem = GetClipboardData(uFormat);
        std::string bytes = hMem ? BytesOf(hMem) : "(none)";
        CloseClipboard();
        return bytes;
    }
    // Puts data on the clipboard as another program does.
    static void PutForeign(const std::map<QString, QByteArray>& formats)
    {
        // Made without an owner because setMimeData takes it over; it must not be deleted here.
        auto* data = new QMimeData;
        for (const auto& [mime, bytes] : formats)
            data->setData(mime, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // What another program would see under this MIME type. "(none)" marks a type that is not
    // offered, as opposed to one offered with no bytes.
    static QByteArray Desktop(const char* mime)
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat(QString::fromLatin1(mime)) ? data->data(QString::fromLatin1(mime))
                                                                  : QByteArray("(none)");
    }

    TempDevice m_outer;  // a host folder around the device
    // Lies inside m_outer, so a test can put real files on the host beside the device. It must be
    // declared after m_outer, whose path it needs; it is then also destroyed first, before the
    // folder around it.
    TempDevice m_dev{m_outer.Host()};
    UINT m_uFiles = 0;
    UINT m_uBytes = 0;
};

// SetUp has already registered both names, so asking again must return the id it got. Win32 keeps
// 0xC000 and up for registered formats, and 0 is the failure value, which a null or an empty name
// must give.
TEST_F(Clipboard, RegisteringGivesOneIdPerName)
{
    const UINT uAgain = RegisterClipboardFormatW(u"Shell IDList Array");
    EXPECT_EQ(uAgain, m_uFiles);
    EXPECT_GE(m_uFiles, 0xC000u);
    EXPECT_GE(m_uBytes, 0xC000u);
    EXPECT_NE(m_uBytes, m_uFiles);
    EXPECT_EQ(RegisterClipboardFormatW(nullptr), 0u);
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
}

TEST_F(Clipboard, BlockRoundTripsThroughTheDesktopByteForByte)
{
    std::string bytes;
    // Since 7 is odd, any 256 steps in a row pass through every byte value once. The length of 515
    // is no multiple of two or four, so a size that got rounded on the way would show.
    for (int i = 0; i < 515; ++i)
        bytes += static_cast<char>(i * 7);  // every byte value, NULs among them, an odd size
    HLOCAL hMem = BlockOf(bytes);
    ASSERT_TRUE(OpenClipboard(hWndA));
    ASSERT_TRUE(EmptyClipboard());
    // A block set again for the same format takes the place of the first, which the
    // clipboard frees (the leak checker sees it otherwise).
    ASSERT_NE(SetClipboardData(m_uBytes, BlockOf("first")), nullptr);
    ASSERT_EQ(SetClipboardData(m_uBytes, hMem), hMem);
    EXPECT_EQ(GetClipboardData(m_uBytes), hMem);
    ASSERT_TRUE(CloseClipboard());

    // The desktop holds the bytes under the type another process of ours asks for.
    EXPECT_EQ(Desktop("application/x-qt-windows-mime;value=\"Folvane Test Bytes\"").toStdString(), bytes);

    // Still our contents: the block itself, as often as it is asked for.
    for (int round = 0; round < 2; ++round) {
        // Opened by another window than the one that set the data: the contents do not depend on
        // who asks. A format that was not set gives null.
        ASSERT_TRUE(OpenClipboard(hWndB));
        EXPECT_EQ(GetClipboardData(m_uBytes), hMem);
        EXPECT_EQ(GetClipboardData(m_uFiles), nullptr);
        ASSERT_TRUE(CloseClipboard());
    }

    // The same bytes offered by another process: a block of their own, the same one twice.
    const QByteArray copy(bytes.data(), static_cast<qsizetype>(bytes.size()));
    PutForeign({{QStringLiteral("application/x-qt-windows-mime;value=\"Folvane Test Bytes\""), copy}});
    // hMem belonged to the contents that were just replaced, so it is not touched from here on.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE hRead = GetClipboardData(m_uBytes);
    ASSERT_NE(hRead, nullptr);
    EXPECT_EQ(BytesOf(hRead), bytes);
    // Reading twice within one opening must give the same handle. The caller does not free it.
    EXPECT_EQ(GetClipboardData(m_uBytes), hRead);
    ASSERT_TRUE(CloseClipboard());
}

// An empty block is still data: it must read back as present with zero bytes, while an emptied
// clipboard has no data at all.
TEST_F(Clipboard, EmptyBlockAndEmptyClipboardKeepTheirMeaning)
{
    Put(m_uBytes, "");
    EXPECT_EQ(Read(m_uBytes), "");

    // Emptied and closed with nothing set: the earlier contents are gone.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(m_uBytes), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(Read(m_uBytes), "(none)");
}

// Changes the clipboard behind the back of our calls. The next read has to notice the new owner
// and must not return the block it still knows from before.
TEST_F(Clipboard, AnotherProgramsDataReplacesOurs)
{
    Put(m_uBytes, "ours");
    QGuiApplication::clipboard()->setText(QStringLiteral("theirs"));
    EXPECT_EQ(Read(m_uBytes), "(none)");
}

// Opening again for the same window succeeds but is not counted: after two openings one close is
// enough, and a second close fails.
TEST_F(Clipboard, OnlyOneWindowHoldsItOpen)
{
    ASSERT_TRUE(OpenClipboard(hWndA));
    EXPECT_TRUE(OpenClipboard(hWndA));
    EXPECT_FALSE(OpenClipboard(hWndB));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());

    // A null window is a holder like any other. It may open again, and it keeps others out until
    // it closes.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(hWndB));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(hWndB));
    EXPECT_TRUE(CloseClipboard());
}

// One block goes through every refused call and must come out untouched. Had any of them taken it
// over, the read and the LocalFree at the end would act on memory that no longer belongs to the
// test.
TEST_F(Clipboard, RefusedCallsLeaveTheBlockToTheCaller)
{
    Put(m_uBytes, "before");
    HLOCAL hMem = BlockOf("block");

    // Closed.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(m_uBytes, hMem), nullptr);
    EXPECT_EQ(GetClipboardData(m_uBytes), nullptr);

    // Open but not emptied, or a format nobody registered.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Opening is not enough: a set is accepted only after a successful EmptyClipboard in the same
    // opening.
    EXPECT_EQ(SetClipboardData(m_uBytes, hMem), nullptr);
    ASSERT_TRUE(EmptyClipboard());
    // 0xBFFF lies just below the range of registered formats. The next id lies above its start,
    // but no name was registered for it.
    EXPECT_EQ(SetClipboardData(0xBFFF, hMem), nullptr);
    EXPECT_EQ(SetClipboardData(m_uBytes + 1000, hMem), nullptr);
    EXPECT_EQ(SetClipboardData(m_uBytes, nullptr), nullptr);
    ASSERT_TRUE(CloseClipboard());

    // The faults.
    ClipboardFaultSettings().bEmptyFails = true;
    ASSERT_TRUE(OpenClipboard(nullptr));
    // An EmptyClipboard that fails must not clear the way for a set, so the call after it is
    // refused too.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(m_uBytes, hMem), nullptr);
    ASSERT_TRUE(CloseClipboard());
    // The faults have to be lifted before Put, which needs both the empty and the set to succeed.
    ClipboardFaultSettings() = {};
    Put(m_uBytes, "before");

    ClipboardFaultSettings().bSetFails = true;
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(m_uBytes, hMem), nullptr);
    ASSERT_TRUE(CloseClipboard());
    ClipboardFaultSettings() = {};
    EXPECT_EQ(Read(m_uBytes), "(none)");  // emptied all the same

    // Still the caller's: whole, and freed here once (the sanitizer build sees a second free).
    EXPECT_EQ(BytesOf(hMem), "block");
    LocalFree(hMem);
}

// ---- What Folvane offers the desktop -----------------------------------------------------

TEST_F(Clipboard, FilesAreOfferedInTheDesktopsFormsForACutAndACopy)
{
    // Names chosen for their encoding: a space, characters with a meaning in URLs, a two-byte
    // UTF-8 letter, and a byte that is not valid UTF-8 at all. The device shows that last byte,
    // 0xFF, as the lone surrogate 0xDCFF.
    m_dev.Folder("dir").File("dir/a b#%\xC3\xA9.txt").File("dir/plain").File("dir/bad\xFF");
    const std::string url = "file://" + DeviceRootHostPath() + "/dir/";
    // Each byte that needs it is escaped by itself: space as %20, # as %23, % as %25, the letter's
    // two bytes as %C3%A9 and the invalid byte as %FF. The order is that of the entries in the
    // block.
    const std::string urls[] = {url + "a%20b%23%25%C3%A9.txt", url + "plain", url + "bad%FF"};
    const std::string block = FileBlock(false, {Entry(u"\\dir\\a b#%\u00E9.txt"),
                                                Entry(u"\\dir\\no/such"),  // no host path: left out
                                                Entry(u"\\dir\\plain"), Entry(u"\\dir\\bad\xDCFF")});
    for (bool bCut : {true, false}) {
        SCOPED_TRACE(bCut ? "cut" : "copy");
        std::string marked = block;
        // Offset 4 is the low byte of the header's cut mark; its other three bytes are zero
        // already.
        marked[4] = bCut ? 1 : 0;
        Put(m_uFiles, marked);
        // The forms end their lines differently: the URI list closes every URL with CRLF, while
        // the GNOME form puts a bare LF between lines and none after the last.
        EXPECT_EQ(Desktop(kUriList).toStdString(), urls[0] + "\r\n" + urls[1] + "\r\n" + urls[2] + "\r\n");
        EXPECT_EQ(Desktop(kGnome).toStdString(),
                  std::string(bCut ? "cut" : "copy") + "\n" + urls[0] + "\n" + urls[1] + "\n" + urls[2]);
        EXPECT_EQ(Desktop(kKdeCut).toStdString(), bCut ? "1" : "0");
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls().size(), 3);
        // Our own read still gives the whole block, including the entry that could not be offered
        // as a URL.
        EXPECT_EQ(Read(m_uFiles), marked);
    }
}

// Each case breaks one thing in a good block. The desktop must then get no file form at all, while
// a reader of our own format still gets the bytes unchanged.
TEST_F(Clipboard, AMalformedItemListOffersNoFilesButTravelsAsItIs)
{
    m_dev.File("a.txt");
    const std::string good = Entry(u"\\a.txt");
    // Takes the block by value, so every case starts from the good one. The bytes are written in
    // the order Dword uses.
    auto withDword = [](std::string block, std::size_t offset, DWORD value) {
        for (int i = 0; i < 4; ++i)
            block[offset + i] = static_cast<char>(value >> (8 * i));
        return block;
    };
    const std::string block = FileBlock(true, {good});
    // The entry for "\a.txt" takes 40 bytes, from 28 to 67, so the terminator sits at 68 and the
    // block is 72 bytes long.
    const std::size_t last = 28 + good.size();  // the item list's terminator
    // Offset 12 holds the item list's offset and offset 28 the first entry's size. 0xFFFFFFF0
    // would wrap to 12 if 28 were added in 32 bits. An entry size of 48 ends at 76, past the 72
    // bytes there are. In the last case the second entry claims 40 bytes but has only 30 and a
    // terminator, and the good one before it is not offered either.
    const std::pair<const char*, std::string> cases[] = {
        {"header cut short", block.substr(0, 20)},
        {"item list past the end", withDword(block, 12, static_cast<DWORD>(block.size()))},
        {"item list far past the end", withDword(block, 12, 0xFFFFFFF0u)},
        {"no room for the terminator", block.substr(0, last + 2)},
        {"terminator missing", block.substr(0, last)},
        {"entry smaller than its header", withDword(block, 28, 24)},
        {"entry size not a multiple of four", withDword(block, 28, static_cast<DWORD>(good.size() + 2))},
        {"entry past the end", withDword(block, 28, static_cast<DWORD>(good.size() + 8))},
        {"good entry, then a broken one", FileBlock(true, {good, good.substr(0, 30)})},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        Put(m_uFiles, bytes);
        EXPECT_EQ(Desktop(kUriList), "(none)");
        EXPECT_EQ(Desktop(kGnome), "(none)");
        EXPECT_EQ(Desktop(kKdeCut), "(none)");
        EXPECT_EQ(Read(m_uFiles), bytes);
    }

    // An entry of another kind is passed over, and the rest still offered.
    Put(m_uFiles, FileBlock(false, {Entry(u"\\a.txt", 0x2000), good}));
    EXPECT_EQ(Desktop(kUriList).toStdString(), "file://" + DeviceRootHostPath() + "/a.txt\r\n");
}

// ---- Files that other programs offer -------------------------------------------------------

TEST_F(Clipboard, FilesFromOtherProgramsReadBackAsABlockOnTheDevice)
{
    // A file that really exists beside the device, so that it is turned down for where it lies and
    // not for being missing.
    m_outer.File("secret.txt", "outside");
    m_dev.File("a.txt", "12345").File("b c.txt").File("caf\xC3\xA9").File("hash#.txt").File("bad\xFF");
    m_dev.Folder("dir").File("dir/x", "xx");
    // The root reached through a link outside it.
    m_outer.Link("into", m_dev.Host("dir"));
    const QByteArray root = QByteArray::fromStdString(DeviceRootHostPath());
    const QByteArray outer = QByteArray::fromStdString(m_outer.Host());
    const QByteArray r = "file://" + root;

    // One clipboard content and what must come of it. If bData is set, items must not be empty,
    // because the loop below derives the expected folder from the first item. leftOut is compared
    // whether or not a block is given.
    struct Case {
        const char* label;
        std::map<QString, QByteArray> formats;
        bool bData;
        DWORD dwCut;
        std::vector<std::u16string> items;
        std::vector<UINT> leftOut = {};  // the reasons of the files not taken, in order
    };
    // Longer than the 260 characters of a Win32 path. No such file is made, yet the reason
    // expected is the length and not that the file is missing.
    const QByteArray tooLong(300, 'n');
    const QString gnome = QString::fromLatin1(kGnome);
    const QString uris = QString::fromLatin1(kUriList);
    const QString kde = QString::fromLatin1(kKdeCut);
    // The GNOME form wins over the other two: with "copy" of a.txt there, the URI list's dir and
    // the KDE cut mark are ignored. A URL that cannot be taken is left out alone, and the rest
    // still make a block. Paths are compared after they are resolved, so "/dir/../a.txt" is
    // accepted, "//a.txt" counts as a.txt again, and a link that leads into the root gives the
    // path behind it.
    const Case cases[] = {
        {"GNOME cut, last URL unended",
         {{gnome, "cut\n" + r + "/a.txt\n" + r + "/dir"}},
         true,
         1,
         {u"\\a.txt", u"\\dir"}},
        {"GNOME cut, every URL ended, KDE mark beside it",
         {{gnome, "cut\n" + r + "/dir/x\n"}, {uris, r + "/dir/x\r\n"}, {kde, "1"}},
         true,
         1,
         {u"\\dir\\x"}},
        {"GNOME copy before the KDE mark",
         {{gnome, "copy\n" + r + "/a.txt"}, {uris, r + "/dir\r\n"}, {kde, "1"}},
         true,
         0,
         {u"\\a.txt"}},
        {"uri-list with CRLF", {{uris, r + "/a.txt\r\n" + r + "/b%20c.txt\r\n"}}, true, 0, {u"\\a.txt", u"\\b c.txt"}},
        {"uri-list with LF, a comment and an empty line, cut",
         {{uris, "# from a peer\n" + r + "/dir/x\n\n" + r + "/a.txt\n"}, {kde, "1"}},
         true,
         1,
         {u"\\dir\\x", u"\\a.txt"}},
        {"localhost", {{uris, "file://localhost" + root + "/a.txt\r\n"}}, true, 0, {u"\\a.txt"}},
        {"another host",
         {{uris, "file://otherhost" + root + "/a.txt\r\n" + r + "/dir\r\n"}},
         true,
         0,
         {u"\\dir"},
         {FOREIGN_NOT_LOCAL}},
        {"outside the root",
         {{uris, "file://" + outer + "/secret.txt\r\n" + r + "/a.txt\r\n"}},
         true,
         0,
         {u"\\a.txt"},
         {FOREIGN_OUTSIDE_ROOT}},
        {"dot dot escaping the root",
         {{uris, r + "/../secret.txt\r\n" + r + "/dir/../a.txt\r\n"}},
         true,
         0,
         {u"\\a.txt"},
         {FOREIGN_OUTSIDE_ROOT}},
        {"a missing file",
         {{uris, r + "/missing.txt\r\n" + r + "/a.txt\r\n"}},
         true,
         0,
         {u"\\a.txt"},
         {FOREIGN_NOT_FOUND}},
        {"a name too long for the device", {{uris, r + "/" + tooLong + "\r\n"}}, false, 0, {}, {FOREIGN_TOO_LONG}},
        {"percent-encoded names",
         {{uris, r + "/caf%C3%A9\r\n" + r + "/hash%23.txt\r\n" + r + "/bad%FF\r\n" + r + "/dir/%78\r\n"}},
         true,
         0,
         {u"\\caf\u00E9", u"\\hash#.txt", u"\\bad\xDCFF", u"\\dir\\x"}},
        {"named twice", {{uris, r + "/a.txt\r\n" + r + "//a.txt\r\n"}}, true, 0, {u"\\a.txt"}},
        {"through a link into the root", {{uris, "file://" + outer + "/into/x\r\n"}}, true, 0, {u"\\dir\\x"}},
        {"another window's block beside its URLs: the URLs, read against our root",
         {{QStringLiteral("application/x-qt-windows-mime;value=\"Shell IDList Array\""), "paths of another root"},
          {uris, r + "/a.txt\r\n"}},
         true,
         0,
         {u"\\a.txt"}},
        {"text only", {{QStringLiteral("text/plain"), r + "/a.txt"}}, false, 0, {}},
        {"only URLs that name nothing on the device",
         {{uris, "file://" + outer + "/secret.txt\r\nhttp://example.com/a.txt\r\n" + r + "\r\n" + r + "/\r\n" + r +
                     "/a.txt#frag\r\n" + r + "/a.txt?q\r\nfile://localhost:80" + root + "/a.txt\r\n" + r +
                     "/a%00b\r\nnot a url\r\n"}},
         false,
         0,
         {},
         {FOREIGN_OUTSIDE_ROOT, FOREIGN_NOT_LOCAL, FOREIGN_IS_ROOT, FOREIGN_IS_ROOT, FOREIGN_NOT_LOCAL,
          FOREIGN_NOT_LOCAL, FOREIGN_NOT_LOCAL, FOREIGN_NOT_LOCAL, FOREIGN_NOT_LOCAL}},
        {"an unreadable GNOME form, no uri-list", {{gnome, "move\n" + r + "/a.txt"}}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PutForeign(c.formats);
        ASSERT_TRUE(OpenClipboard(nullptr));
        HANDLE hMem = GetClipboardData(m_uFiles);
        // Asserted, since the rest depends on it. If it fails, the clipboard stays open and
        // TearDown closes it.
        ASSERT_EQ(hMem != nullptr, c.bData);
        if (hMem != nullptr) {
            EXPECT_EQ(GetClipboardData(m_uFiles), hMem);
            ParsedBlock block;
            ASSERT_TRUE(ParseFileBlock(BytesOf(hMem), block));
            EXPECT_EQ(block.dwCut, c.dwCut);
            EXPECT_EQ(PathsOf(block.items), c.items);
            // The block names one folder, that of the first item, even when a later item lies
            // elsewhere. For "\dir\x" the last backslash is at 4, which gives "\dir"; for "\a.txt"
            // it is at 0, where the substring would be empty, so the root is written as "\".
            const std::u16string& first = c.items.front();
            const std::size_t slash = first.rfind(u'\\');
            ASSERT_EQ(block.folders.size(), 1u);
            EXPECT_EQ(block.folders[0].path, slash == 0 ? u"\\" : first.substr(0, slash));
        }
        // Asked for after the read and before the close. It succeeds even when no block was given,
        // which is how a caller learns why there was none. The reasons come in the order of the
        // URLs.
        std::vector<ForeignItem> leftOut;
        ASSERT_TRUE(GetClipboardLeftOut(leftOut));
        std::vector<UINT> reasons;
        for (const ForeignItem& item : leftOut)
            reasons.push_back(item.nReason);
        EXPECT_EQ(reasons, c.leftOut);
        ASSERT_TRUE(CloseClipboard());
    }
}

TEST_F(Clipboard, ABlockFromOtherProgramsCarriesEachEntrysFindData)
{
    // The two paths cover both paddings: "\dir\odd" has 8 code units and needs none (28 + 16 = 44
    // bytes), "\dir\even" has 9 and is padded from 18 to 20 (48 bytes). The fixed write time
    // cannot be confused with the time of the run.
    m_dev.Folder("dir").File("dir/odd", "12345").Folder("dir/even").ModifiedAt("dir/odd", 1700000000);
    PutForeign({{QString::fromLatin1(kUriList),
                 QByteArray::fromStdString("file://" + DeviceRootHostPath() + "/dir/odd\nfile://" +
                                           DeviceRootHostPath() + "/dir/even\n")}});
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE hMem = GetClipboardData(m_uFiles);
    ASSERT_NE(hMem, nullptr);
    ParsedBlock block;
    ASSERT_TRUE(ParseFileBlock(BytesOf(hMem), block));
    // Can be closed already, because the parsed block holds copies.
    ASSERT_TRUE(CloseClipboard());

    ASSERT_EQ(block.items.size(), 2u);
    ASSERT_EQ(block.folders.size(), 1u);
    // The folder's entry must carry its own find data just like the items. Each is looked up again
    // on the device and compared field by field.
    for (const ParsedEntry* entry : {&block.items[0], &block.items[1], &block.folders[0]}) {
        SCOPED_TRACE(testing::Message() << std::string(entry->path.begin(), entry->path.end()));
        WIN32_FIND_DATAW data;
        HANDLE hFind = FindFirstFileW(entry->path.c_str(), &data);
        ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
        FindClose(hFind);
        EXPECT_EQ(entry->dwAttributes, data.dwFileAttributes);
        EXPECT_EQ(entry->nSizeLow, data.nFileSizeLow);
        EXPECT_EQ(entry->ftLastWrite.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
        EXPECT_EQ(entry->ftLastWrite.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);
    }
    // Checked against known values as well, since the comparison above would also pass if both
    // sides were wrong in the same way.
    EXPECT_EQ(block.items[0].nSizeLow, 5u);
    EXPECT_NE(block.items[1].dwAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(block.folders[0].path, u"\\dir");
}

}  // namespace
