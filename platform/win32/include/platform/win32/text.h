// UTF-16 text: length and comparison, bounded copy and append, and the formatting of
// message texts. Every helper that writes refuses a result that does not fit: it leaves
// the destination an empty string, sets ERROR_INSUFFICIENT_BUFFER and reports failure.
// Nothing is ever cut short silently.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

int lstrlenW(LPCWSTR lpString);
// Ordinal comparison of code units: <0, 0 or >0.
int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);

// Copies src (null counts as empty) into dst of cchDst code units.
BOOL CopyText(WCHAR* dst, std::size_t cchDst, LPCWSTR src);
// Appends src to the string already in dst; on refusal dst keeps its old contents.
BOOL AppendText(WCHAR* dst, std::size_t cchDst, LPCWSTR src);

template <std::size_t N> inline BOOL CopyText(WCHAR (&dst)[N], LPCWSTR src)
{
    return CopyText(dst, N, src);
}
template <std::size_t N> inline BOOL AppendText(WCHAR (&dst)[N], LPCWSTR src)
{
    return AppendText(dst, N, src);
}

// One argument of a formatted text: %s takes a string, %d and %02d an integer.
struct FormatArg {
    enum class Kind { Integer, String } kind;
    long long nValue;
    LPCWSTR pszValue;

    FormatArg(int n) : kind(Kind::Integer), nValue(n), pszValue(nullptr) {}
    FormatArg(long n) : kind(Kind::Integer), nValue(n), pszValue(nullptr) {}
    FormatArg(long long n) : kind(Kind::Integer), nValue(n), pszValue(nullptr) {}
    FormatArg(unsigned int n) : kind(Kind::Integer), nValue(n), pszValue(nullptr) {}
    FormatArg(unsigned long n) : kind(Kind::Integer), nValue(static_cast<long long>(n)), pszValue(nullptr) {}
    FormatArg(std::nullptr_t) : kind(Kind::String), nValue(0), pszValue(nullptr) {}
    FormatArg(LPCWSTR psz) : kind(Kind::String), nValue(0), pszValue(psz) {}
    FormatArg(WCHAR* psz) : kind(Kind::String), nValue(0), pszValue(psz) {}
};

// Formats fmt into dst. Understands %s, %d, %u, a zero flag and a width ("%02d"), and %%.
// Returns the length written, or -1 when the result does not fit (ERROR_INSUFFICIENT_BUFFER)
// or the format does not match its arguments (ERROR_INVALID_PARAMETER); then dst is empty.
// A null %s argument prints as the empty string.
int FormatTextV(WCHAR* dst, std::size_t cchDst, LPCWSTR fmt, const FormatArg* args, std::size_t nArgs);

template <typename... Args> inline int FormatText(WCHAR* dst, std::size_t cchDst, LPCWSTR fmt, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return FormatTextV(dst, cchDst, fmt, nullptr, 0);
    } else {
        const FormatArg argv[] = {FormatArg(args)...};
        return FormatTextV(dst, cchDst, fmt, argv, sizeof...(Args));
    }
}

template <std::size_t N, typename... Args> inline int FormatText(WCHAR (&dst)[N], LPCWSTR fmt, const Args&... args)
{
    return FormatText(static_cast<WCHAR*>(dst), N, fmt, args...);
}
