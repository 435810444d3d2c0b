// The application's resources: the table that the application hands the framework at
// start-up (AfxSetResources), and the version record.
#pragma once

#include "platform/afx/resources.h"

// Everything in res/: menu, accelerators, strings, dialog templates, bitmaps and icon.
extern const ResourceTable g_folvaneResources;

constexpr UINT VS_VERSION_INFO = 1;

// The version resource. The framework builds no window from it, so it is a record of its
// own rather than a table entry.
struct VersionResource {
    UINT nID;
    // The numeric version fields are all zero: the texts carry the version.
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    LPCWSTR pszCompanyName;
    LPCWSTR pszFileDescription;
    LPCWSTR pszFileVersion;
    LPCWSTR pszInternalName;
    LPCWSTR pszOriginalFilename;
    LPCWSTR pszProductName;
    LPCWSTR pszProductVersion;
    WORD wLanguage;  // 0x0409, U.S. English
    WORD wCodePage;  // 1200, UTF-16
};

extern const VersionResource g_folvaneVersion;

