// CFileList: an ordered set of files and folders, each a full path with a snapshot of its
// find data, packed back to back in one buffer. The packed sequence is also what travels
// on the clipboard, so its layout is fixed:
//   FileListEntry (28 bytes), then the path in UTF-16LE without terminator, padded with
//   one zero code unit when its length in bytes is not a multiple of 4;
//   after the last entry, 4 zero bytes (an entry size of 0).
// All fields are little-endian; every entry starts at a multiple of 4 bytes.
#pragma once

#include <cstddef>

#include "platform/win32/win32.h"

struct FileListEntry {
    DWORD cbSize;      // 28 + the path region; also the step to the next entry
    DWORD dwKind;      // FILELIST_KIND_FILE in every entry we write
    DWORD dwReserved;  // 0
    DWORD dwFileAttributes;
    DWORD nFileSizeLow;
    FILETIME ftLastWriteTime;
    // the path region follows
};

static_assert(sizeof(FileListEntry) == 28);
static_assert(offsetof(FileListEntry, dwKind) == 4);
static_assert(offsetof(FileListEntry, dwFileAttributes) == 12);
static_assert(offsetof(FileListEntry, nFileSizeLow) == 16);
static_assert(offsetof(FileListEntry, ftLastWriteTime) == 20);

constexpr DWORD FILELIST_KIND_FILE = 0x1004;

class CFileList {
public:
    CFileList();
    // Reads a sequence in someone else's memory (the clipboard's) and never frees it.
    // cbAvailable bounds the walk; -1 is for a sequence we wrote ourselves, read up to its
    // terminator. The walk also ends at an entry that cannot be one (smaller than 28
    // bytes, not a multiple of 4, or running past the bound); the entries before it are
    // the list.
    explicit CFileList(const void* pEntries, int cbAvailable = -1);
    virtual ~CFileList();
    CFileList(const CFileList&) = delete;
    CFileList& operator=(const CFileList&) = delete;

    // FALSE for a null path or an entry too big to count; the list is then unchanged.
    // FALSE as well when memory is short, and the list is then empty.
    BOOL AddEntry(LPCWSTR pszPath, const WIN32_FIND_DATAW* pFindData);
    // Adds the entry of an existing path, with its find data as the file system has it now.
    BOOL AddPath(LPCWSTR pszPath);
    // One entry per entry of the folder, subfolders included but not entered.
    void AddFolderContents(LPCWSTR pszFolder);

    // Null for an index without an entry.
    const FileListEntry* GetEntry(int nIndex) const;
    // The directory bit of the attributes captured when the entry was added.
    DWORD IsFolder(int nIndex) const;
    // Copies the entry's path, terminated, into pszDest (MAX_PATH code units). FALSE for
    // an index without an entry, an entry of another kind, a null pszDest or a path that
    // does not fit.
    BOOL GetPath(int nIndex, WCHAR* pszDest) const;
    // The same into a buffer of cchDest code units: an entry listed by a path too long for
    // the device (a row whose folder and name together pass MAX_PATH) is read whole, so
    // that the operation given it can say why it cannot act on it.
    BOOL GetPath(int nIndex, WCHAR* pszDest, int cchDest) const;

    BYTE* m_pEntries;
    BOOL m_bOwner;
    int m_cbSize;  // terminator included; 0 without a buffer
    int m_nCount;

private:
    const BYTE* EntryAt(int nIndex) const;
    void MakeEmpty();

    int m_cbCapacity = 0;  // bytes of the owned block; the sequence may not fill it
};
