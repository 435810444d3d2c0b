/*
 * Decodes, patches and moves the DOS attribute value that an entry keeps in an extended attribute.
 * Such a value is hex text ending in a NUL, optionally followed by a versioned binary record.
 * Parsing and updating both rely on one routine that finds the fields and checks their bounds
 * before anything reads or writes them. Reading goes through a call relative to an open folder
 * where the kernel has it, otherwise through a path; a process-wide flag remembers that the kernel
 * lacks the call. To change attributes without losing the record's other fields, a caller reads
 * the value, updates it, then writes it back.
 */
#include "platform/win32/dos_attrib.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/device_internal.h"
#include "platform/win32/faults.h"

namespace {

constexpr std::uint32_t kValidAttrib = 0x1;  // from version 3 on: the attribute field is set

// Little-endian on any host. There is no bounds check here or in Read32 and Write32: Locate must
// have vouched for the offset.
std::uint16_t Read16(const std::vector<std::uint8_t>& v, std::size_t at)
{
    return static_cast<std::uint16_t>(v[at] | (v[at + 1] << 8));
}

std::uint32_t Read32(const std::vector<std::uint8_t>& v, std::size_t at)
{
    return static_cast<std::uint32_t>(v[at]) | (static_cast<std::uint32_t>(v[at + 1]) << 8) |
           (static_cast<std::uint32_t>(v[at + 2]) << 16) | (static_cast<std::uint32_t>(v[at + 3]) << 24);
}

void Write32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

// Where the pieces of a stored value are.
struct Layout {
    std::uint32_t hexValue = 0;
    bool bRecord = false;  // a versioned record follows the hex text
    std::uint16_t version = 0;
    // 0 can serve as the mark because a record's body never starts before offset 8, after at least
    // three bytes of text, the NUL and the version words.
    std::size_t flagsAt = 0;  // 0 when the version has no valid-flags field
    std::size_t attribAt = 0;
};

// Returns false for a value that can't be understood; `out` may then be half filled and must not
// be used. Example: "0x20" has its NUL at 4, so the version is at 6 and the body at 12; in version
// 3 the flags are at 12 and the attributes at 16, and the value needs at least 20 bytes.
bool Locate(const std::vector<std::uint8_t>& v, Layout& out)
{
    // An empty vector may have no buffer at all, which memchr must not be given.
    if (v.empty())
        return false;
    const void* nul = std::memchr(v.data(), 0, v.size());
    if (!nul)
        return false;
    std::size_t textLen = static_cast<const std::uint8_t*>(nul) - v.data();
    if (textLen < 3 || v[0] != '0' || (v[1] != 'x' && v[1] != 'X'))
        return false;
    std::uint32_t hex = 0;
    for (std::size_t i = 2; i < textLen; ++i) {
        int c = v[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        // Index 9 is the eighth digit, the last that fits in 32 bits.
        if (d < 0 || i > 9)
            return false;
        hex = (hex << 4) | static_cast<std::uint32_t>(d);
    }
    out.hexValue = hex;
    // The record is aligned: version and level on 2 bytes, its fields on 4.
    std::size_t at = (textLen + 1 + 1) & ~std::size_t{1};
    if (at + 4 > v.size())
        return true;  // the hex text alone
    out.bRecord = true;
    out.version = Read16(v, at);
    if (Read16(v, at + 2) != out.version)
        return false;
    std::size_t body = (at + 4 + 3) & ~std::size_t{3};
    switch (out.version) {
    case 1:
        out.attribAt = body;
        break;
    case 2:
        out.attribAt = body + 4;  // after its flags word
        break;
    case 3:
    case 4:
    case 5:
        out.flagsAt = body;
        out.attribAt = body + 4;
        break;
    default:
        return false;
    }
    // The attributes lie after the flags, so this one check covers both fields.
    return out.attribAt + 4 <= v.size();
}

std::vector<std::uint8_t> HexForm(std::uint32_t attributes)
{
    char text[16];
    int n = std::snprintf(text, sizeof text, "0x%x", attributes);
    return std::vector<std::uint8_t>(text, text + n + 1);  // with its NUL
}

}  // namespace

bool device::ParseDosAttrib(const std::vector<std::uint8_t>& value, std::uint32_t& attributes)
{
    Layout layout;
    if (!Locate(value, layout))
        return false;
    attributes = layout.hexValue;
    // The record outranks the text, except when its flags say that its attribute field is unset.
    if (layout.bRecord && (layout.flagsAt == 0 || (Read32(value, layout.flagsAt) & kValidAttrib)))
        attributes = Read32(value, layout.attribAt);
    return true;
}

// Returns false, leaving `out` alone, when the existing value can't be understood, so that the
// caller doesn't overwrite it blindly.
bool device::UpdateDosAttrib(const std::vector<std::uint8_t>* existing, std::uint32_t attributes,
                             std::vector<std::uint8_t>& out)
{
    // An empty value holds nothing to keep.
    if (!existing || existing->empty()) {
        out = HexForm(attributes);
        return true;
    }
    Layout layout;
    if (!Locate(*existing, layout))
        return false;
    if (!layout.bRecord) {
        out = HexForm(attributes);
        return true;
    }
    // Only the attribute field and its valid bit change. The hex text keeps its old number, which
    // does no harm since ParseDosAttrib then prefers the record.
    out = *existing;
    Write32(out, layout.attribAt, attributes);
    if (layout.flagsAt != 0)
        Write32(out, layout.flagsAt, Read32(out, layout.flagsAt) | kValidAttrib);
    return true;
}

// Returns 1 with the value, 0 when there is none or it can't be had here, -1 with errno set on
// other failures. A link is read itself, not followed.
int device::ReadDosAttrib(const std::string& xattrPath, std::vector<std::uint8_t>& value)
{
    if (DeviceFaultSettings().bNoUserXattrs)
        return 0;
    std::uint8_t buf[256];
    ssize_t n = ::lgetxattr(xattrPath.c_str(), kDosAttribName, buf, sizeof buf);
    // Larger than the buffer: ask for the size and read again. If the value grows in between, the
    // second read fails too and its errno decides the result below.
    if (n < 0 && errno == ERANGE) {
        ssize_t size = ::lgetxattr(xattrPath.c_str(), kDosAttribName, nullptr, 0);
        if (size > 0) {
            value.resize(static_cast<std::size_t>(size));
            n = ::lgetxattr(xattrPath.c_str(), kDosAttribName, value.data(), value.size());
            if (n >= 0) {
                value.resize(static_cast<std::size_t>(n));
                return 1;
            }
        }
    }
    if (n < 0)
        return errno == ENODATA || errno == ENOTSUP || errno == EPERM ? 0 : -1;
    value.assign(buf, buf + n);
    return 1;
}

namespace {

// getxattrat came with Linux 6.13; older kernel headers do not name it. Its number is the
// same in every architecture's table that has one.
#if defined(SYS_getxattrat)
constexpr long kGetxattrat = SYS_getxattrat;
#elif defined(__x86_64__) || defined(__aarch64__) || defined(__riscv)
constexpr long kGetxattrat = 464;
#else
constexpr long kGetxattrat = -1;
#endif

// The argument block the kernel expects; the pointer travels as 64 bits so the layout is the same
// for 32-bit programs.
struct XattrArgs {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

// Goes only from false to true and guards no other data, so relaxed access is enough: a thread
// that sees it late just makes one more failing call.
std::atomic<bool> g_bNoGetxattrat{kGetxattrat < 0};

ssize_t GetXattrAt(int dirFd, const char* name, void* buf, std::size_t size)
{
    XattrArgs args{reinterpret_cast<std::uintptr_t>(buf), static_cast<std::uint32_t>(size), 0};
    return static_cast<ssize_t>(
        ::syscall(kGetxattrat, dirFd, name, AT_SYMLINK_NOFOLLOW, device::kDosAttribName, &args, sizeof args));
}

}  // namespace

// Results are those of ReadDosAttrib. *pbUnsupported is only ever set to true, so the caller must
// clear it first.
int device::ReadDosAttribAt(int dirFd, const char* name, const std::string* pFolderHostPath,
                            std::vector<std::uint8_t>& value, bool* pbUnsupported)
{
    if (DeviceFaultSettings().bNoUserXattrs)
        return 0;
    if (!g_bNoGetxattrat.load(std::memory_order_relaxed) && !DeviceFaultSettings().bNoXattrAt) {
        std::uint8_t buf[256];
        ssize_t n = GetXattrAt(dirFd, name, buf, sizeof buf);
        if (n < 0 && errno == ERANGE) {
            ssize_t size = GetXattrAt(dirFd, name, nullptr, 0);
            if (size > 0) {
                value.resize(static_cast<std::size_t>(size));
                n = GetXattrAt(dirFd, name, value.data(), value.size());
                if (n >= 0) {
                    value.resize(static_cast<std::size_t>(n));
                    return 1;
                }
            }
        }
        if (n >= 0) {
            value.assign(buf, buf + n);
            return 1;
        }
        // ENOSYS: an older kernel; EPERM may be a filter that does not know the call.
        if (errno != ENOSYS && errno != EPERM) {
            if (errno == ENOTSUP && pbUnsupported)
                *pbUnsupported = true;
            return errno == ENODATA || errno == ENOTSUP ? 0 : -1;
        }
        // Only ENOSYS is remembered; after EPERM the next entry tries the call again.
        if (errno == ENOSYS)
            g_bNoGetxattrat.store(true, std::memory_order_relaxed);
    }
    const int nRead = pFolderHostPath ? ReadDosAttrib(*pFolderHostPath + '/' + name, value)
                                      : ReadDosAttrib(XattrPath(dirFd, name), value);
    // ReadDosAttrib folds several errors into 0, so errno is what still tells an unsupporting file
    // system from a missing value.
    if (nRead == 0 && errno == ENOTSUP && pbUnsupported)
        *pbUnsupported = true;
    return nRead;
}

// Creates or replaces the value; returns 0 or an errno value.
int device::WriteDosAttrib(const std::string& xattrPath, const std::vector<std::uint8_t>& value)
{
    if (DeviceFaultSettings().bNoUserXattrs)
        return ENOTSUP;
    if (::lsetxattr(xattrPath.c_str(), kDosAttribName, value.data(), value.size(), 0) != 0)
        return errno;
    return 0;
}
