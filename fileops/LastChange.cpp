// The record of the last change and its Undo. Undo first looks at what the change left,
// then takes back what is still as it was left, each step as the operations take their own
// (never replacing, never through a link), and reports each step that fails with its
// reason. What has changed since is left alone; when that is all of it, there is nothing to
// undo.
#include "fileops/LastChange.h"

#include <algorithm>
#include <utility>

#include "fileops/FileFinder.h"
#include "fileops/FileOps.h"
#include "fileops/FileOpsReport.h"
#include "fileops/ListOperation.h"
#include "platform/win32/file_operation.h"
#include "platform/win32/folder_contents.h"
#include "platform/win32/text.h"

using fileops::ReportError;

namespace {

using CEntry = CLastChange::CEntry;

CEntry MakeEntry(LPCWSTR pszFrom, LPCWSTR pszTo, const WIN32_FIND_DATAW* pFindData)
{
    CEntry entry;
    entry.from = pszFrom != nullptr ? pszFrom : u"";
    entry.to = pszTo;
    if (pFindData != nullptr) {
        entry.dwAttributes = pFindData->dwFileAttributes;
        entry.cbSize = (static_cast<ULONGLONG>(pFindData->nFileSizeHigh) << 32) | pFindData->nFileSizeLow;
        entry.ftLastWrite = pFindData->ftLastWriteTime;
    }
    return entry;
}

// The find data of exactly this entry. A name may hold what a search takes for a
// wildcard, so the search's answers are matched against the name itself.
BOOL FindExact(LPCWSTR pszPath, WIN32_FIND_DATAW& findData)
{
    CFileOps ops;
    LPCWSTR pszName = ops.GetNamePart(pszPath);
    HANDLE hFind = FindFirstFileW(pszPath, &findData);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL bFound = FALSE;
    do {
        bFound = lstrcmpW(findData.cFileName, pszName) == 0;
    } while (!bFound && FindNextFileW(hFind, &findData));
    FindClose(hFind);
    if (!bFound)
        SetLastError(ERROR_FILE_NOT_FOUND);
    return bFound;
}

BOOL IsRealFolder(DWORD dwAttributes)
{
    return (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

BOOL Exists(const std::u16string& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Free for an entry to come back to: nothing there, in a folder that is still there.
BOOL IsFree(const std::u16string& path)
{
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The folder a path lies in, as a message names it.
std::u16string FolderOf(const std::u16string& path)
{
    const std::size_t nLast = path.rfind(u'\\');
    return nLast == std::u16string::npos || nLast == 0 ? std::u16string(u"\\") : path.substr(0, nLast);
}

LPCWSTR NameOf(const std::u16string& path)
{
    const std::size_t nLast = path.rfind(u'\\');
    return path.c_str() + (nLast == std::u16string::npos ? 0 : nLast + 1);
}

bool ByPath(const CEntry& a, const CEntry& b)
{
    return a.to < b.to;
}

// Whether a copy is still as it was made: the same entries, of the same kinds, and each
// file (or link) of the same size and last-write time. A folder's own time is not asked:
// it moves with whatever came and went inside, and what is inside is compared itself.
BOOL IsAsMade(std::vector<CEntry> made)
{
    std::vector<CEntry> now;
    if (made.empty() || !CLastChange::GatherMade(made.front().to.c_str(), now) || now.size() != made.size())
        return FALSE;
    std::sort(made.begin(), made.end(), ByPath);
    std::sort(now.begin(), now.end(), ByPath);
    constexpr DWORD kKind = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const CEntry& a = made[i];
        const CEntry& b = now[i];
        if (a.to != b.to || (a.dwAttributes & kKind) != (b.dwAttributes & kKind))
            return FALSE;
        // The low 32 bits, all that a list keeps of the size of a file copied from it.
        if (!IsRealFolder(a.dwAttributes) && (static_cast<DWORD>(a.cbSize) != static_cast<DWORD>(b.cbSize) ||
                                              a.ftLastWrite.dwLowDateTime != b.ftLastWrite.dwLowDateTime ||
                                              a.ftLastWrite.dwHighDateTime != b.ftLastWrite.dwHighDateTime))
            return FALSE;
    }
    return TRUE;
}

// Puts moved or renamed entries back: each that is still where the change left it, to a
// place that is still free. Nothing to undo when none is.
CLastChange::UndoResult UndoMoves(CFileOperation& operation, CLastChange::Kind nKind,
                                  const std::vector<CEntry>& entries)
{
    DWORD nBack = 0;
    for (const CEntry& entry : entries) {
        if (Exists(entry.to) && IsFree(entry.from))
            ++nBack;
    }
    if (nBack == 0)
        return CLastChange::kNothingToUndo;
    operation.Totals(static_cast<DWORD>(entries.size()), 0);
    CListTransfer transfer(operation);
    for (const CEntry& entry : entries) {
        if (!operation.Entry(entry.to.c_str(), 0))
            break;
        // The move never replaces: a name taken since keeps what took it.
        if (transfer.Move(entry.to.c_str(), entry.from.c_str()))
            continue;
        const DWORD dwError = GetLastError();
        if (dwError == ERROR_CANCELLED)
            break;
        if (nKind == CLastChange::kRename)
            ReportError(operation, dwError, u"Cannot rename %s to %s", NameOf(entry.to), NameOf(entry.from));
        else
            ReportError(operation, dwError, u"Cannot move %s back to %s", NameOf(entry.to),
                        FolderOf(entry.from).c_str());
    }
    return CLastChange::kUndone;
}

// Removes the folder made, while it is still that folder and still empty.
CLastChange::UndoResult UndoNewFolder(CFileOperation& operation, const std::vector<CEntry>& entries)
{
    if (entries.empty())
        return CLastChange::kNothingToUndo;
    const std::u16string& path = entries.front().to;
    WIN32_FIND_DATAW findData;
    if (!FindExact(path.c_str(), findData) || !IsRealFolder(findData.dwFileAttributes))
        return CLastChange::kNothingToUndo;
    CFileFinder finder;
    WIN32_FIND_DATAW* pInside = nullptr;
    const BOOL bHolds = finder.FindFirst(&pInside, path.c_str());
    const DWORD dwError = GetLastError();
    finder.Close();
    delete pInside;
    if (bHolds || (dwError != ERROR_FILE_NOT_FOUND && dwError != ERROR_NO_MORE_FILES))
        return CLastChange::kNothingToUndo;

    operation.Totals(1, 0);
    // Refused for a folder that filled since.
    if (operation.Entry(path.c_str(), 0) && !RemoveDirectoryW(path.c_str()))
        ReportError(operation, GetLastError(), u"Cannot remove %s", path.c_str());
    return CLastChange::kUndone;
}

// The question before the copies go: how many, and how many are kept.
void FormatCopiesQuestion(WCHAR (&szQuestion)[fileops::kMessageChars], int nCopies, LPCWSTR pszOnly, int nChanged)
{
    if (nCopies == 1)
        FormatText(szQuestion, u"Undo Copy will delete the copy '%s'. Deleting is final. Are you sure?", pszOnly);
    else
        FormatText(szQuestion, u"Undo Copy will delete the %d copies it made. Deleting is final. Are you sure?",
                   nCopies);
    WCHAR szKept[MAX_PATH];
    if (nChanged == 1)
        AppendText(szQuestion, u"\n\nOne copy that has changed since it was made is kept.");
    else if (nChanged > 1 &&
             FormatText(szKept, u"\n\n%d copies that have changed since they were made are kept.", nChanged) >= 0)
        AppendText(szQuestion, szKept);
}

// Removes the copies that are still as they were made, after one question that says how
// many; the rest stay.
CLastChange::UndoResult UndoCopies(CFileOperation& operation, const std::vector<CEntry>& entries)
{
    // The copies, each as a group: its own entry, then what was made inside it.
    std::vector<std::pair<std::size_t, std::size_t>> asMade;
    int nChanged = 0;
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t j = i + 1;
        while (j < entries.size() && !entries[j].bTop)
            ++j;
        if (IsAsMade(std::vector<CEntry>(entries.begin() + static_cast<std::ptrdiff_t>(i),
                                         entries.begin() + static_cast<std::ptrdiff_t>(j))))
            asMade.emplace_back(i, j);
        else if (Exists(entries[i].to))
            ++nChanged;
        i = j;
    }
    if (asMade.empty())
        return CLastChange::kNothingToUndo;

    WCHAR szQuestion[fileops::kMessageChars];
    FormatCopiesQuestion(szQuestion, static_cast<int>(asMade.size()), NameOf(entries[asMade.front().first].to),
                         nChanged);
    if (operation.Ask(szQuestion, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return CLastChange::kDeclined;

    DWORD nTotal = 0;
    for (const auto& group : asMade)
        nTotal += static_cast<DWORD>(group.second - group.first);
    operation.Totals(nTotal, 0);
    CListTransfer transfer(operation);
    for (const auto& group : asMade) {
        // Exactly what was made, each folder after what is inside it: anything that came
        // in since keeps its folder.
        std::vector<CEntry> made(entries.begin() + static_cast<std::ptrdiff_t>(group.first),
                                 entries.begin() + static_cast<std::ptrdiff_t>(group.second));
        std::sort(made.begin(), made.end(), [](const CEntry& a, const CEntry& b) { return b.to < a.to; });
        BOOL bReported = FALSE;
        for (const CEntry& entry : made) {
            LPCWSTR pszPath = entry.to.c_str();
            if (!operation.Entry(pszPath, 0))
                return CLastChange::kUndone;
            if (IsRealFolder(entry.dwAttributes)) {
                // A folder kept full by a failure inside was reported with that failure.
                if (!RemoveDirectoryW(pszPath)) {
                    const DWORD dwError = GetLastError();
                    if (!bReported || dwError != ERROR_DIR_NOT_EMPTY)
                        ReportError(operation, dwError, u"Cannot remove %s", pszPath);
                    bReported = TRUE;
                }
                continue;
            }
            // A read-only original gave a read-only copy; it goes all the same, being ours.
            if ((entry.dwAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
                (entry.dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                SetFileAttributesW(pszPath, entry.dwAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
            if (!transfer.Delete(pszPath)) {
                ReportError(operation, GetLastError(), u"Cannot delete %s", pszPath);
                bReported = TRUE;
            }
        }
    }
    return CLastChange::kUndone;
}

}  // namespace

CLastChange::CLastChange() : m_nKind(kNone), m_pfnNotify(nullptr), m_pNotifyContext(nullptr) {}

void CLastChange::Set(Kind nKind)
{
    const BOOL bHad = CanUndo();
    m_nKind = nKind;
    if (m_pfnNotify != nullptr && bHad != CanUndo())
        m_pfnNotify(m_pNotifyContext, CanUndo());
}

void CLastChange::Clear()
{
    m_entries.clear();
    Set(kNone);
}

void CLastChange::RecordRename(LPCWSTR pszFrom, LPCWSTR pszTo)
{
    // Naming the folder just made is part of making it: Undo removes it under its name.
    if (m_nKind == kNewFolder && m_entries.size() == 1 && m_entries.front().to == pszFrom) {
        m_entries.front().to = pszTo;
        return;
    }
    m_entries.clear();
    m_entries.push_back(MakeEntry(pszFrom, pszTo, nullptr));
    Set(kRename);
}

void CLastChange::RecordNewFolder(LPCWSTR pszPath)
{
    m_entries.clear();
    m_entries.push_back(MakeEntry(nullptr, pszPath, nullptr));
    Set(kNewFolder);
}

void CLastChange::RecordSet(Kind nKind, std::vector<CEntry>&& entries)
{
    if (entries.empty())
        return;
    m_entries = std::move(entries);
    Set(nKind);
}

void CLastChange::SetNotify(void (*pfnNotify)(void*, BOOL), void* pContext)
{
    m_pfnNotify = pfnNotify;
    m_pNotifyContext = pContext;
}

CLastChange::UndoResult CLastChange::Undo()
{
    // The work has its own copy: nothing here changes under it.
    const Kind nKind = m_nKind;
    std::vector<CEntry> entries = std::move(m_entries);
    m_entries.clear();
    UndoResult nResult = kNothingToUndo;
    if (nKind != kNone) {
        // Looking, asking and acting, all on the worker: a large change is a long look.
        CFileOperation operation(u"Undoing");
        operation.Run([&] {
            if (nKind == kNewFolder)
                nResult = UndoNewFolder(operation, entries);
            else if (nKind == kCopy)
                nResult = UndoCopies(operation, entries);
            else
                nResult = UndoMoves(operation, nKind, entries);
        });
    }
    if (nResult == kDeclined) {
        m_entries = std::move(entries);
        return nResult;
    }
    Set(kNone);
    return nResult;
}

BOOL CLastChange::GatherMade(LPCWSTR pszTarget, std::vector<CEntry>& entries)
{
    WIN32_FIND_DATAW findData;
    if (!FindExact(pszTarget, findData))
        return FALSE;
    entries.push_back(MakeEntry(nullptr, pszTarget, &findData));
    if (!IsRealFolder(findData.dwFileAttributes))
        return TRUE;
    // Depth first from a list of folders still to read; links are entries, never entered.
    std::vector<std::u16string> folders{pszTarget};
    CFileFinder finder;
    WIN32_FIND_DATAW* pFindData = nullptr;
    while (!folders.empty()) {
        const std::u16string folder = std::move(folders.back());
        folders.pop_back();
        if (!finder.FindFirst(&pFindData, folder.c_str()))
            continue;
        do {
            WCHAR szPath[MAX_PATH];
            if (finder.BuildPath(szPath, folder.c_str(), pFindData->cFileName) == nullptr)
                continue;
            CEntry& entry = entries.emplace_back(MakeEntry(nullptr, szPath, pFindData));
            entry.bTop = FALSE;
            if (IsRealFolder(pFindData->dwFileAttributes))
                folders.emplace_back(szPath);
        } while (finder.FindNext(&pFindData));
        finder.Close();
    }
    delete pFindData;
    return TRUE;
}
