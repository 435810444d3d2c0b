// Host names are bytes, device names UTF-16. The mapping is lossless in both directions
// for every host name, so any entry on the host can be shown, opened and renamed.
#include <string>

#include "platform/win32/device_internal.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;        // U+DC80..U+DCFF stand for the bytes 0x80..0xFF
constexpr char16_t kBackslashStandIn = 0xF05C;  // a host '\' inside a name

// Length of the valid UTF-8 sequence at s (1..4), or 0 when the byte there starts none.
int ValidSequence(const unsigned char* s, std::size_t left, char32_t& cp)
{
    unsigned char b = s[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    int len;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (left < static_cast<std::size_t>(len))
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string device::HostNameToDevice(const char* name, std::size_t len)
{
    std::u16string out;
    out.reserve(len);
    const auto* s = reinterpret_cast<const unsigned char*>(name);
    std::size_t i = 0;
    while (i < len) {
        char32_t cp;
        int n = ValidSequence(s + i, len - i, cp);
        if (n == 0 || cp == kBackslashStandIn) {
            // The stand-in itself must not be read back as a '\', so its bytes are escaped.
            int count = n == 0 ? 1 : n;
            for (int k = 0; k < count; ++k)
                out += static_cast<char16_t>(kEscapeBase + s[i + k]);
            i += count;
            continue;
        }
        if (cp == '\\') {
            out += kBackslashStandIn;
        } else if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        i += n;
    }
    return out;
}

std::u16string device::HostNameToDevice(const std::string& name)
{
    return HostNameToDevice(name.data(), name.size());
}

bool device::DeviceNameToHost(const char16_t* name, std::size_t len, std::string& out)
{
    out.clear();
    if (len == 0)
        return false;
    if ((len == 1 && name[0] == u'.') || (len == 2 && name[0] == u'.' && name[1] == u'.'))
        return false;
    bool escaped = false;
    for (std::size_t i = 0; i < len; ++i) {
        char16_t c = name[i];
        if (c == 0 || c == u'/')
            return false;
        if (c == kBackslashStandIn) {
            out += '\\';
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= len || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF)
                return false;
            char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - kEscapeBase);
            escaped = true;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        } else {
            AppendUtf8(out, c);
        }
    }
    // Escapes that spell valid UTF-8 would name the same host entry as the plain text:
    // only the form that the host's own name maps to is accepted.
    if (escaped) {
        std::u16string back = HostNameToDevice(out);
        if (back.size() != len || back.compare(0, len, name, len) != 0)
            return false;
    }
    return true;
}
