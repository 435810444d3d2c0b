// The device's basic types and constants, with the values the device documents.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using ULONGLONG = std::uint64_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPBOOL = BOOL*;
using HANDLE = void*;
using HLOCAL = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A macro because a constexpr constant cannot hold a reinterpret_cast. It differs from null, so a
// check for one misses the other.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

// Every path buffer holds this many code units, terminator included.
constexpr int MAX_PATH = 260;

// Join the halves by shifting, high << 32 | low; a cast to ULONGLONG* could be misaligned, as the
// struct only has DWORD alignment.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// wDayOfWeek stands before wDay, so a positional initializer must count it.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The high half comes first here, unlike in FILETIME: 5 GiB (0x140000000) is high 1, low
    // 0x40000000.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_INROM = 0x00000040;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD FILE_ATTRIBUTE_COMPRESSED = 0x00000800;
constexpr DWORD FILE_ATTRIBUTE_ROMMODULE = 0x00002000;

// Has every attribute bit set, so compare with it before testing single bits: masked with
// FILE_ATTRIBUTE_DIRECTORY it would pass for a folder.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
