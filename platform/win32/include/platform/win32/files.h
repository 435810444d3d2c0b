// The device's file system: finding entries and changing them. Paths are absolute
// from "\" and "\"-separated; every failure sets the last error.
#pragma once

#include "platform/win32/types.h"

// A search of "folder\pattern" yields the folder's matching entries, never "." or "..",
// nor the temporary entries of unfinished copies and moves (see leftovers.h).
// A path without a wildcard finds that one entry; "\" finds the root folder.
HANDLE FindFirstFileW(LPCWSTR lpFileName, WIN32_FIND_DATAW* lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, WIN32_FIND_DATAW* lpFindFileData);

enum FINDEX_INFO_LEVELS { FindExInfoStandard = 0 };
enum FINDEX_SEARCH_OPS { FindExSearchNameMatch = 0, FindExSearchLimitToDirectories = 1 };
// As FindFirstFileW; FindExSearchLimitToDirectories yields folders only (links to folders
// among them), and never spends a status call on an entry the listing shows to be a file.
HANDLE FindFirstFileExW(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, void* lpFindFileData,
                        FINDEX_SEARCH_OPS fSearchOp, void* lpSearchFilter, DWORD dwAdditionalFlags);
BOOL FindClose(HANDLE hFindFile);

DWORD GetFileAttributesW(LPCWSTR lpFileName);
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

// No security attributes exist on the device; the parameter is accepted and ignored.
BOOL CreateDirectoryW(LPCWSTR lpPathName, void* lpSecurityAttributes);
BOOL RemoveDirectoryW(LPCWSTR lpPathName);
BOOL DeleteFileW(LPCWSTR lpFileName);

// Told of the bytes a copy has written so far, chunk by chunk, out of the total;
// PROGRESS_CANCEL stops the copy, which then fails with ERROR_CANCELLED and leaves nothing
// of the entry behind.
using LPPROGRESS_ROUTINE = DWORD (*)(ULONGLONG cbTotal, ULONGLONG cbTransferred, LPVOID lpData);
constexpr DWORD PROGRESS_CONTINUE = 0;
constexpr DWORD PROGRESS_CANCEL = 1;
constexpr DWORD COPY_FILE_FAIL_IF_EXISTS = 0x00000001;

// Never replaces an existing target.
BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
// The same; a move between file systems copies, and tells the routine of the bytes (of
// the files inside a folder too, one after the other: the total is each file's own).
BOOL MoveFileWithProgressW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, LPPROGRESS_ROUTINE lpProgressRoutine,
                           LPVOID lpData, DWORD dwFlags);
// With bFailIfExists the target is never overwritten; the copy appears whole or not at all.
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
// The same, telling the routine of the bytes; *pbCancel, when it turns TRUE, stops the
// copy as PROGRESS_CANCEL does. dwCopyFlags: COPY_FILE_FAIL_IF_EXISTS.
BOOL CopyFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, LPPROGRESS_ROUTINE lpProgressRoutine, LPVOID lpData,
                 LPBOOL pbCancel, DWORD dwCopyFlags);
