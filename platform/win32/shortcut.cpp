// Shortcut files, written and read through the device.
#include "platform/win32/shortcut.h"

#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/guarded.h"
#include "platform/win32/new_file.h"
#include "platform/win32/shortcut_text.h"
#include "platform/win32/text.h"

namespace {

// A shortcut is one short line; anything much bigger is not one.
constexpr std::size_t kMaxShortcutBytes = 16 * 1024;

// UTF-16 to UTF-8; a lone surrogate (a name's escaped byte) takes its own three bytes, so
// that reading it back gives the same code unit.
std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The reverse of ToUtf8; false for bytes that are not UTF-8.
bool FromUtf8(const std::string& bytes, std::u16string& out)
{
    out.clear();
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        int nMore = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (nMore < 0 || i + static_cast<std::size_t>(nMore) >= bytes.size() + (nMore == 0 ? 1 : 0))
            return false;
        char32_t c = nMore == 0 ? b : nMore == 1 ? (b & 0x1F) : nMore == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= nMore; ++k) {
            const unsigned char t = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (t & 0x3F);
        }
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMin[nMore] || c > 0x10FFFF)
            return false;
        i += static_cast<std::size_t>(nMore) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return true;
}

}  // namespace

BOOL SHCreateShortcut(LPCWSTR pszShortcut, LPCWSTR pszTarget)
{
    return Guarded(FALSE, [&] {
        if (!pszShortcut || !pszTarget || !*pszTarget) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const std::u16string target(pszTarget);
        const std::string bytes = std::to_string(target.size()) + "#" + ToUtf8(target);
        return device::WriteNewFile(pszShortcut, bytes.data(), bytes.size());
    });
}

DWORD device::ParseShortcutText(const char* pBytes, std::size_t cb, std::u16string& target)
{
    target.clear();
    std::string bytes(pBytes ? pBytes : "", pBytes ? cb : 0);
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        bytes.erase(0, 3);
    // A writer in C may have stored its terminator; a NUL anywhere else would cut the
    // target short where the caller copies it, so the text is not a shortcut.
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    if (bytes.find('\0') != std::string::npos)
        return ERROR_BAD_FORMAT;
    std::u16string text;
    if (!FromUtf8(bytes, text))
        return ERROR_BAD_FORMAT;

    // The first line that is neither blank nor a comment.
    std::u16string line;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == u'\r' || line.back() == u' ' || line.back() == u'\t'))
            line.pop_back();
        if (!line.empty() && line[0] != u';')
            break;
        line.clear();
    }

    // The count is not trusted: the target is the rest of the line after the '#'.
    std::size_t pos = 0;
    while (pos < line.size() && line[pos] >= u'0' && line[pos] <= u'9')
        ++pos;
    if (pos >= line.size() || line[pos] != u'#')
        return ERROR_BAD_FORMAT;
    std::u16string found = line.substr(pos + 1);
    // An icon suffix follows a '?' after the target (after its closing quote, if quoted).
    std::size_t from = 0;
    bool bEmpty = found.empty();
    if (!found.empty() && found[0] == u'"') {
        const std::size_t close = found.find(u'"', 1);
        from = close == std::u16string::npos ? found.size() : close + 1;
        // Quotes around nothing name nothing, whatever follows them.
        bEmpty = from <= 2;
    }
    if (const std::size_t question = found.find(u'?', from); question != std::u16string::npos)
        found.erase(question);
    if (bEmpty || found.empty())
        return ERROR_BAD_FORMAT;
    target = std::move(found);
    return ERROR_SUCCESS;
}

BOOL SHGetShortcutTarget(LPCWSTR pszShortcut, LPWSTR pszTarget, int cchMax)
{
    return Guarded(FALSE, [&] {
        if (!pszTarget || cchMax <= 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        pszTarget[0] = 0;
        std::string bytes;
        if (!device::ReadSmallFile(pszShortcut, kMaxShortcutBytes, bytes))
            return FALSE;
        std::u16string target;
        if (const DWORD dwError = device::ParseShortcutText(bytes.data(), bytes.size(), target);
            dwError != ERROR_SUCCESS) {
            SetLastError(dwError);
            return FALSE;
        }
        return CopyText(pszTarget, static_cast<std::size_t>(cchMax), target.c_str());
    });
}
