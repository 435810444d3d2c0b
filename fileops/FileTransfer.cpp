// Moving, copying and making shortcuts for the entries of a file list.
#include <utility>

#include "fileops/EntryCursor.h"
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "fileops/FileOpsReport.h"
#include "fileops/LastChange.h"
#include "fileops/ListOperation.h"
#include "platform/win32/folder_contents.h"
#include "platform/win32/shortcut.h"

using fileops::CEntryCursor;
using fileops::ForEachEntry;
using fileops::IsRootPath;
using fileops::ReportError;

namespace {

// Whether pszInner lies below the folder pszOuter (not at it).
bool IsInsideFolder(LPCWSTR pszOuter, LPCWSTR pszInner)
{
    if (IsRootPath(pszInner))
        return false;
    if (IsRootPath(pszOuter))
        return true;
    int i = 0;
    while (pszOuter[i] != 0 && pszOuter[i] == pszInner[i])
        ++i;
    return pszOuter[i] == 0 && pszInner[i] == u'\\';
}

// "Cannot copy" with the full target, or the folder alone when the joined path cannot be
// held.
void ReportCannotCopy(CFileOperation& operation, const CFileOps& ops, LPCWSTR pszName, LPCWSTR pszFolder)
{
    WCHAR szTarget[MAX_PATH];
    if (ops.BuildPath(szTarget, pszFolder, pszName) == nullptr)
        CopyText(szTarget, IsRootPath(pszFolder) ? u"\\" : pszFolder);
    ReportError(operation, ERROR_FILENAME_EXCED_RANGE, u"Cannot copy %s to %s", pszName, szTarget);
}

// What a folder's copy reports its failures to.
struct CFolderCopyReport {
    CFileOperation& operation;
    const CFileOps& ops;
};

// Failures inside a folder being copied, reported as the copy of each entry reports its own.
void ReportFolderCopyFailure(void* pContext, FolderCopyFailure failure, LPCWSTR pszName, LPCWSTR pszTarget,
                             DWORD dwError)
{
    const auto* pReport = static_cast<const CFolderCopyReport*>(pContext);
    if (failure == FolderCopyFailure::CreateFolder)
        ReportError(pReport->operation, dwError, u"Cannot create folder %s", pReport->ops.GetNamePart(pszTarget));
    else
        ReportError(pReport->operation, dwError, u"Cannot copy %s to %s", pszName, pszTarget);
}

// A file's copy as made: the copy has its source's size and last-write time, which the
// list captured, so a copy of 20,000 files spends no further call on each. A source changed
// since it was listed gives a record that its copy does not match, which Undo then keeps.
// A link's copy has times of its own, and is looked at.
void RecordFileCopy(const CEntryCursor& cursor, LPCWSTR pszTarget, std::vector<CLastChange::CEntry>& made)
{
    const auto* pEntry = reinterpret_cast<const BYTE*>(cursor.Entry().GetEntry(0));
    const DWORD dwAttributes = pEntry != nullptr
                                   ? fileops::ReadDword(pEntry + offsetof(FileListEntry, dwFileAttributes))
                                   : 0;
    if (pEntry == nullptr || (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CLastChange::GatherMade(pszTarget, made);
        return;
    }
    CLastChange::CEntry& entry = made.emplace_back();
    entry.to = pszTarget;
    entry.dwAttributes = dwAttributes;
    entry.cbSize = fileops::EntryBytes(cursor);
    constexpr std::size_t kTime = offsetof(FileListEntry, ftLastWriteTime);
    entry.ftLastWrite.dwLowDateTime = fileops::ReadDword(pEntry + kTime);
    entry.ftLastWrite.dwHighDateTime = fileops::ReadDword(pEntry + kTime + 4);
}

}  // namespace

int CFileOps::MoveFiles(CFileList* pList, LPCWSTR pszFolder)
{
    if (pList == nullptr)
        return 0;
    CFileOperation operation(u"Moving");
    // What moved, gathered by the worker, recorded once it has ended.
    std::vector<CLastChange::CEntry> moved;
    // Each entry moves in one call, a folder whole: the list is all the work.
    fileops::RunListOperation(operation, *pList, FALSE, FALSE, [&](const CFileList& list) {
        CListTransfer transfer(operation);
        ForEachEntry(operation, list, FALSE, FALSE, [&](const CEntryCursor&, LPCWSTR pszSource) {
            LPCWSTR pszName = GetNamePart(pszSource);
            WCHAR szTarget[MAX_PATH];
            if (BuildPath(szTarget, pszFolder, pszName) == nullptr) {
                CopyText(szTarget, IsRootPath(pszFolder) ? u"\\" : pszFolder);
                ReportError(operation, ERROR_FILENAME_EXCED_RANGE, u"Cannot move %s to %s", pszName, szTarget);
                return TRUE;
            }
            // The device's move takes a folder whole and a link as itself, never replacing;
            // between file systems it copies, and a stop inside leaves the source whole.
            if (!transfer.Move(pszSource, szTarget)) {
                if (GetLastError() == ERROR_CANCELLED)
                    return FALSE;
                ReportError(operation, GetLastError(), u"Cannot move %s to %s", pszName, szTarget);
            } else if (m_pChange != nullptr) {
                CLastChange::CEntry& entry = moved.emplace_back();
                entry.from = pszSource;
                entry.to = szTarget;
            }
            return TRUE;
        });
    });
    if (m_pChange != nullptr)
        m_pChange->RecordSet(CLastChange::kMove, std::move(moved));
    return 0;
}

int CFileOps::CopyFiles(CFileList* pList, LPCWSTR pszFolder)
{
    if (pList == nullptr)
        return 0;
    CFileOperation operation(u"Copying");
    CFolderCopyReport report{operation, *this};
    // What was made, as made, gathered by the worker, recorded once it has ended.
    std::vector<CLastChange::CEntry> made;
    const auto recordMade = [&](LPCWSTR pszTarget) {
        if (m_pChange != nullptr)
            CLastChange::GatherMade(pszTarget, made);
    };
    fileops::RunListOperation(operation, *pList, TRUE, TRUE, [&](const CFileList& list) {
        // Each copy appears whole or not at all, so a stop, between entries or inside one,
        // leaves nothing half-done. The files are announced first, so that the device can
        // copy the small ones ahead; each still appears only once it is named.
        CListTransfer transfer(operation);
        for (CEntryCursor cursor(list); cursor.Next();) {
            WCHAR szSource[MAX_PATH];
            WCHAR szTarget[MAX_PATH];
            if (!cursor.IsRealFolder() && cursor.Entry().GetPath(0, szSource) &&
                BuildPath(szTarget, pszFolder, GetNamePart(szSource)) != nullptr)
                transfer.ExpectCopy(szSource, szTarget);
        }
        ForEachEntry(operation, list, TRUE, FALSE, [&](const CEntryCursor& cursor, LPCWSTR pszSource) {
            LPCWSTR pszName = GetNamePart(pszSource);
            WCHAR szTarget[MAX_PATH];
            if (BuildPath(szTarget, pszFolder, pszName) == nullptr) {
                ReportCannotCopy(operation, *this, pszName, pszFolder);
                return TRUE;
            }

            if (!cursor.IsRealFolder()) {
                // Files, and links of either kind, which the device copies as links.
                if (!transfer.Copy(pszSource, szTarget)) {
                    if (GetLastError() == ERROR_CANCELLED)
                        return FALSE;
                    ReportError(operation, GetLastError(), u"Cannot copy %s to %s", pszName, szTarget);
                } else if (m_pChange != nullptr) {
                    RecordFileCopy(cursor, szTarget, made);
                }
                return TRUE;
            }

            if (pszFolder != nullptr && lstrcmpW(pszSource, pszFolder) == 0) {
                ReportError(operation, ERROR_SUCCESS,
                            u"Cannot copy %s: The source and destination folders are the same", pszName);
                return TRUE;
            }
            // Into one of its own subfolders the copy would take in its own copies, without end.
            if (IsInsideFolder(pszSource, pszFolder)) {
                ReportError(operation, ERROR_SUCCESS,
                            u"Cannot copy %s: The destination folder is inside the source folder", pszName);
                return TRUE;
            }
            // The device makes the folder only once it holds the source open, so one gone or
            // turned into a link since the list was made leaves no empty folder: a link is
            // copied as a link, as this loop copies links. An existing folder is not merged
            // into. It copies what the folder holds level by level, each entry as this loop
            // copies the entries of the list, and hands back each failure to be reported.
            // A folder of that name is never merged into, so one there already is not ours.
            const BOOL bWasFree = GetFileAttributesW(szTarget) == INVALID_FILE_ATTRIBUTES;
            const BOOL bGoesOn = CopyFolder(pszSource, szTarget, &ReportFolderCopyFailure, &report, &operation);
            // Also what a stop left made of it.
            if (bWasFree)
                recordMade(szTarget);
            return bGoesOn;
        });
    });
    if (m_pChange != nullptr)
        m_pChange->RecordSet(CLastChange::kCopy, std::move(made));
    return 0;
}

int CFileOps::CreateShortcuts(CFileList* pList, LPCWSTR pszFolder)
{
    if (pList == nullptr)
        return 0;
    // Shortcuts are not taken back: nothing before them can be undone past them.
    if (m_pChange != nullptr)
        m_pChange->Clear();
    CFileOperation operation(u"Creating shortcuts");
    fileops::RunListOperation(operation, *pList, FALSE, FALSE, [&](const CFileList& list) {
        ForEachEntry(operation, list, FALSE, FALSE, [&](const CEntryCursor&, LPCWSTR pszSource) {
            LPCWSTR pszName = GetNamePart(pszSource);
            WCHAR szShortcut[MAX_PATH];
            WCHAR szTargetText[MAX_PATH + 2];
            if (!CopyText(szShortcut, IsRootPath(pszFolder) ? u"\\" : pszFolder) ||
                BuildUniquePath(u"Shortcut%s to %s.lnk", szShortcut, pszName) == nullptr) {
                const DWORD dwError = GetLastError();
                // No name fits in the folder: named as the first choice would have been.
                WCHAR szName[MAX_PATH];
                if (FormatText(szName, u"Shortcut%s to %s.lnk", u"", pszName) < 0)
                    CopyText(szName, pszName);
                ReportError(operation, dwError, u"Cannot create %s", szName);
                return TRUE;
            }
            if (FormatText(szTargetText, u"\"%s\"", pszSource) < 0)
                ReportError(operation, ERROR_FILENAME_EXCED_RANGE, u"Cannot create %s", GetNamePart(szShortcut));
            else if (!SHCreateShortcut(szShortcut, szTargetText))
                ReportError(operation, GetLastError(), u"Cannot create %s", GetNamePart(szShortcut));
            return TRUE;
        });
    });
    return 0;
}
