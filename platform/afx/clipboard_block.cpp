// The file-list block: a 24-byte header, a packed sequence holding the folder of the items,
// and a packed sequence of the items themselves. Every field is a little-endian DWORD.
#include "platform/afx/clipboard_block.h"

#include <climits>
#include <cstring>
#include <set>
#include <string_view>

#include "platform/win32/files.h"
#include "platform/win32/local_heap.h"

namespace {

// The header is six DWORDs: zero, the cut flag at 4, the offset of the folder sequence at 8, the
// offset of the item sequence at 12, and two zeros.
constexpr std::size_t kHeaderBytes = 24;
// Seven DWORDs come before an entry's path; the first is the size of the whole entry, which is how
// a reader steps to the next one.
constexpr std::size_t kEntryHeaderBytes = 28;
constexpr DWORD kItemKind = 0x1004;

// Shifting fixes the byte order whatever the host's own: 0x1004 goes out as 04 10 00 00.
void PutDword(std::vector<BYTE>& out, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

void PutDwordAt(BYTE* p, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(value >> (8 * i));
}

DWORD GetDword(const BYTE* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would run
    // into the sign bit.
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

std::u16string_view LastName(std::u16string_view path)
{
    const std::size_t slash = path.rfind(u'\\');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// "\a\b" gives "\a"; "\a" and a name without a backslash both give the root, "\".
std::u16string ParentOf(const std::u16string& path)
{
    const std::size_t slash = path.rfind(u'\\');
    return slash == 0 || slash == std::u16string::npos ? std::u16string(1, u'\\') : path.substr(0, slash);
}

// The find data of exactly the entry at path. A name holding '*' or '?' is searched as a
// pattern, which may yield other entries first.
bool LookUp(const std::u16string& path, WIN32_FIND_DATAW& data)
{
    HANDLE hFind = FindFirstFileW(path.c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return false;
    const std::u16string_view name = LastName(path);
    // The root has no last name to compare, so the first entry found is accepted for it.
    bool bFound = name.empty() || name == data.cFileName;
    while (!bFound && FindNextFileW(hFind, &data))
        bFound = name == data.cFileName;
    FindClose(hFind);
    return bFound;
}

void PutEntry(std::vector<BYTE>& out, const std::u16string& path, const WIN32_FIND_DATAW& data)
{
    // Rounds the path up to whole DWORDs: 5 characters take 10 bytes and become 12, while 4 take 8
    // and stay 8, with no terminator.
    const std::size_t cbPath = (2 * path.size() + 3) / 4 * 4;
    PutDword(out, static_cast<DWORD>(kEntryHeaderBytes + cbPath));
    PutDword(out, kItemKind);
    PutDword(out, 0);
    PutDword(out, data.dwFileAttributes);
    PutDword(out, data.nFileSizeLow);
    PutDword(out, data.ftLastWriteTime.dwLowDateTime);
    PutDword(out, data.ftLastWriteTime.dwHighDateTime);
    for (char16_t ch : path) {
        out.push_back(static_cast<BYTE>(ch));
        out.push_back(static_cast<BYTE>(ch >> 8));
    }
    // UTF-16 lengths are even, so the padding is either nothing or one zero character.
    if (2 * path.size() != cbPath) {
        out.push_back(0);
        out.push_back(0);
    }
}

}  // namespace

HLOCAL afx_clipboard::BuildFileBlock(const std::vector<std::u16string>& paths, bool bCut,
                                     std::vector<std::u16string>* pMissing)
{
    std::vector<BYTE> items;
    std::set<std::u16string> seen;
    std::u16string folder;
    for (const std::u16string& path : paths) {
        WIN32_FIND_DATAW data;
        if (seen.count(path) != 0)
            continue;
        // A missing path never enters the seen set, so it is reported once for each time it is
        // named.
        if (!LookUp(path, data)) {
            if (pMissing)
                pMissing->push_back(path);
            continue;
        }
        seen.insert(path);
        // The first entry found sets the folder for the whole block; items carry their full paths,
        // so they may lie elsewhere.
        if (folder.empty())
            folder = ParentOf(path);
        PutEntry(items, path, data);
        // The system measures lists in int.
        if (items.size() > INT_MAX / 2)
            return nullptr;
    }
    if (items.empty())
        return nullptr;
    // A zero size ends a sequence.
    PutDword(items, 0);

    std::vector<BYTE> folders;
    WIN32_FIND_DATAW folderData;
    // If the folder cannot be looked up, its sequence is just the terminator and the items are
    // still offered.
    if (LookUp(folder, folderData))
        PutEntry(folders, folder, folderData);
    PutDword(folders, 0);

    // For "\a\b.c" in "\a": 24 + (32 + 4) + (40 + 4) = 104 bytes, with the items at offset 60.
    const std::size_t cbBlock = kHeaderBytes + folders.size() + items.size();
    auto* pBlock = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, static_cast<UINT>(cbBlock)));
    if (pBlock == nullptr)
        return nullptr;
    PutDwordAt(pBlock, 0);
    PutDwordAt(pBlock + 4, bCut ? 1 : 0);
    PutDwordAt(pBlock + 8, static_cast<DWORD>(kHeaderBytes));
    PutDwordAt(pBlock + 12, static_cast<DWORD>(kHeaderBytes + folders.size()));
    PutDwordAt(pBlock + 16, 0);
    PutDwordAt(pBlock + 20, 0);
    std::memcpy(pBlock + kHeaderBytes, folders.data(), folders.size());
    std::memcpy(pBlock + kHeaderBytes + folders.size(), items.data(), items.size());
    return pBlock;
}

// Reads only the cut flag and the item sequence; the folder sequence is ignored. A list with no
// entries succeeds with no paths.
bool afx_clipboard::ReadFileBlock(const BYTE* pBlock, std::size_t cbBlock, FileBlockItems& items)
{
    if (pBlock == nullptr || cbBlock < kHeaderBytes)
        return false;
    FileBlockItems read;
    read.bCut = GetDword(pBlock + 4) != 0;
    std::size_t offset = GetDword(pBlock + 12);
    for (;;) {
        // The offset is compared first so that the unsigned subtraction cannot wrap.
        if (offset > cbBlock || cbBlock - offset < 4)
            return false;
        const std::size_t cbEntry = GetDword(pBlock + offset);
        if (cbEntry == 0)
            break;
        // The minimum size makes every step move forward, and the upper bound keeps the next
        // offset within the block.
        if (cbEntry < kEntryHeaderBytes || cbEntry % 4 != 0 || cbEntry > cbBlock - offset)
            return false;
        // Entries of another kind are stepped over by their size, not treated as malformed.
        if (GetDword(pBlock + offset + 4) == kItemKind) {
            const BYTE* pRegion = pBlock + offset + kEntryHeaderBytes;
            const std::size_t nUnits = (cbEntry - kEntryHeaderBytes) / 2;
            std::u16string path;
            for (std::size_t i = 0; i < nUnits; ++i) {
                const auto ch = static_cast<char16_t>(pRegion[2 * i] | pRegion[2 * i + 1] << 8);
                // The path ends at a zero character or at the end of the entry, since an
                // even-length path has no padding.
                if (ch == 0)
                    break;
                path += ch;
            }
            if (!path.empty())
                read.paths.push_back(std::move(path));
        }
        offset += cbEntry;
    }
    // Assigned only once the terminator is reached, so a failure leaves the caller's items
    // untouched.
    items = std::move(read);
    return true;
}
