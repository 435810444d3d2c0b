// UTF-16 text helpers. Every writer measures first and refuses what does not fit.
#include "platform/win32/text.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/guarded.h"

namespace {

std::size_t Length(LPCWSTR psz)
{
    if (psz == nullptr) {
        return 0;
    }
    std::size_t n = 0;
    while (psz[n] != 0) {
        ++n;
    }
    return n;
}

// Refuses a write: dst (when there is room for it) becomes the empty string.
void Refuse(WCHAR* dst, std::size_t cchDst, DWORD dwError)
{
    if (dst != nullptr && cchDst > 0) {
        dst[0] = 0;
    }
    SetLastError(dwError);
}

// Whether [p, p + n) and [dst, dst + cchDst) share storage.
bool Overlaps(const WCHAR* p, std::size_t n, const WCHAR* dst, std::size_t cchDst)
{
    if (p == nullptr) {
        return false;
    }
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto b = reinterpret_cast<std::uintptr_t>(dst);
    return a < b + cchDst * sizeof(WCHAR) && b < a + n * sizeof(WCHAR);
}

// Widths beyond this are taken as a broken format, not as a request for padding.
constexpr std::size_t kMaxWidth = 1u << 20;

// Runs through fmt once, handing every output code unit to emit. Returns false when the
// format does not match its arguments.
template <typename Emit> bool Format(LPCWSTR fmt, const FormatArg* args, std::size_t nArgs, Emit&& emit)
{
    std::size_t iArg = 0;
    for (const WCHAR* p = fmt; *p != 0; ++p) {
        if (*p != u'%') {
            emit(*p);
            continue;
        }
        ++p;
        if (*p == u'%') {
            emit(u'%');
            continue;
        }
        bool bZero = false;
        if (*p == u'0') {
            bZero = true;
            ++p;
        }
        std::size_t width = 0;
        while (*p >= u'0' && *p <= u'9') {
            width = width * 10 + static_cast<std::size_t>(*p - u'0');
            if (width > kMaxWidth) {
                return false;
            }
            ++p;
        }
        const WCHAR conv = *p;
        if (conv != u's' && conv != u'd' && conv != u'u') {
            return false;  // unknown conversion, or a '%' at the end of fmt
        }
        if (iArg >= nArgs) {
            return false;
        }
        const FormatArg& arg = args[iArg++];

        if (conv == u's') {
            if (arg.kind != FormatArg::Kind::String || bZero) {
                return false;
            }
            const std::size_t n = Length(arg.pszValue);
            for (std::size_t i = n; i < width; ++i) {
                emit(u' ');
            }
            for (std::size_t i = 0; i < n; ++i) {
                emit(arg.pszValue[i]);
            }
            continue;
        }

        if (arg.kind != FormatArg::Kind::Integer) {
            return false;
        }
        bool bNegative = false;
        unsigned long long magnitude;
        if (conv == u'u') {
            magnitude = static_cast<std::uint32_t>(arg.nValue);
        } else if (arg.nValue < 0) {
            bNegative = true;
            magnitude = 0ULL - static_cast<unsigned long long>(arg.nValue);
        } else {
            magnitude = static_cast<unsigned long long>(arg.nValue);
        }
        WCHAR digits[24];
        std::size_t nDigits = 0;
        do {
            digits[nDigits++] = static_cast<WCHAR>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        const std::size_t nUsed = nDigits + (bNegative ? 1 : 0);
        const std::size_t nPad = width > nUsed ? width - nUsed : 0;
        if (!bZero) {
            for (std::size_t i = 0; i < nPad; ++i) {
                emit(u' ');
            }
        }
        if (bNegative) {
            emit(u'-');
        }
        if (bZero) {
            for (std::size_t i = 0; i < nPad; ++i) {
                emit(u'0');
            }
        }
        while (nDigits > 0) {
            emit(digits[--nDigits]);
        }
    }
    return iArg == nArgs;
}

}  // namespace

int lstrlenW(LPCWSTR lpString)
{
    const std::size_t n = Length(lpString);
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2)
{
    static const WCHAR kEmpty[1] = {0};
    const WCHAR* a = lpString1 != nullptr ? lpString1 : kEmpty;
    const WCHAR* b = lpString2 != nullptr ? lpString2 : kEmpty;
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    if (*a == *b) {
        return 0;
    }
    return *a < *b ? -1 : 1;
}

BOOL CopyText(WCHAR* dst, std::size_t cchDst, LPCWSTR src)
{
    if (dst == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::size_t n = Length(src);
    if (n >= cchDst) {
        Refuse(dst, cchDst, ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (n > 0) {
        std::memmove(dst, src, n * sizeof(WCHAR));
    }
    dst[n] = 0;
    return TRUE;
}

BOOL AppendText(WCHAR* dst, std::size_t cchDst, LPCWSTR src)
{
    if (dst == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (cchDst == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The old string must end inside the buffer; look no further than cchDst for it.
    std::size_t nOld = 0;
    while (nOld < cchDst && dst[nOld] != 0) {
        ++nOld;
    }
    if (nOld == cchDst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::size_t n = Length(src);
    if (n >= cchDst - nOld) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);  // dst keeps its old contents
        return FALSE;
    }
    if (n > 0) {
        std::memmove(dst + nOld, src, n * sizeof(WCHAR));
    }
    dst[nOld + n] = 0;
    return TRUE;
}

int FormatTextV(WCHAR* dst, std::size_t cchDst, LPCWSTR fmt, const FormatArg* args, std::size_t nArgs)
{
    return Guarded(-1, [&] {
        if (dst == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        if (fmt == nullptr || (nArgs > 0 && args == nullptr)) {
            Refuse(dst, cchDst, ERROR_INVALID_PARAMETER);
            return -1;
        }

        // First pass: check the format against its arguments and measure the result.
        std::size_t n = 0;
        if (!Format(fmt, args, nArgs, [&n](WCHAR) { ++n; })) {
            Refuse(dst, cchDst, ERROR_INVALID_PARAMETER);
            return -1;
        }
        if (n >= cchDst || n > static_cast<std::size_t>(INT_MAX)) {
            Refuse(dst, cchDst, ERROR_INSUFFICIENT_BUFFER);
            return -1;
        }

        // Second pass: write. When the format or a string argument lies in dst itself
        // (FormatText(sz, u"%s\\%s", sz, name)), the text is built aside first.
        bool bAliased = Overlaps(fmt, Length(fmt) + 1, dst, cchDst);
        for (std::size_t i = 0; i < nArgs && !bAliased; ++i) {
            if (args[i].kind == FormatArg::Kind::String) {
                bAliased = Overlaps(args[i].pszValue, Length(args[i].pszValue) + 1, dst, cchDst);
            }
        }
        if (bAliased) {
            std::vector<WCHAR> text;
            text.reserve(n);
            Format(fmt, args, nArgs, [&text](WCHAR c) { text.push_back(c); });
            if (n > 0) {
                std::memcpy(dst, text.data(), n * sizeof(WCHAR));
            }
        } else {
            std::size_t pos = 0;
            Format(fmt, args, nArgs, [dst, &pos](WCHAR c) { dst[pos++] = c; });
        }
        dst[n] = 0;
        return static_cast<int>(n);
    });
}
