// CLastChange: the last change made to the file system from this window, kept so that Undo
// can take it back, once. The main frame owns it; the operations of CFileOps write it when
// the command hands it to them (CFileOps::RecordChange). Undo takes back only what is still
// as the change left it, and never replaces anything: a change made since, by this program
// or another, leaves its entries alone. A delete is final and clears the record.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/win32.h"

class CLastChange {
public:
    enum Kind { kNone, kRename, kMove, kNewFolder, kCopy };
    // What Undo came to.
    enum UndoResult {
        kNothingToUndo,  // no record, or nothing of it is still as the change left it
        kUndone,         // taken back, as far as it could be; failures were reported
        kDeclined,       // the person answered No: the record stays
    };

    // One entry of a change: where it was and where the change left it. For a copy, each
    // entry made, the copies of the list first in each group and then what was made inside
    // them, with what it was as made.
    struct CEntry {
        std::u16string from;  // before the change; empty for an entry that was made
        std::u16string to;    // where the change left it
        DWORD dwAttributes = 0;
        ULONGLONG cbSize = 0;
        FILETIME ftLastWrite = {};
        BOOL bTop = TRUE;  // an entry of the change itself, not one inside a copied folder
    };

    CLastChange();
    CLastChange(const CLastChange&) = delete;
    CLastChange& operator=(const CLastChange&) = delete;

    Kind GetKind() const { return m_nKind; }
    BOOL CanUndo() const { return m_nKind != kNone; }
    void Clear();
    // A rename, a folder made, or a moved or copied set (whose entries come from the
    // worker that did the work, gathered apart and handed over once it has ended). An
    // empty set records nothing: nothing changed, and the change before is still the last.
    void RecordRename(LPCWSTR pszFrom, LPCWSTR pszTo);
    void RecordNewFolder(LPCWSTR pszPath);
    void RecordSet(Kind nKind, std::vector<CEntry>&& entries);

    // Takes the change back, as a file operation of its own off this thread; a copy after
    // one question. The record is gone afterwards, unless the person said No.
    UndoResult Undo();

    // Called whenever the record comes or goes, so that the owner can show whether there
    // is anything to undo.
    void SetNotify(void (*pfnNotify)(void* pContext, BOOL bCanUndo), void* pContext);

    // The entries made by copying to pszTarget, as they are now: the entry itself, then,
    // for a folder, everything inside it (never through a link). FALSE when the entry
    // cannot be found.
    static BOOL GatherMade(LPCWSTR pszTarget, std::vector<CEntry>& entries);

private:
    void Set(Kind nKind);

    Kind m_nKind;
    std::vector<CEntry> m_entries;
    void (*m_pfnNotify)(void*, BOOL);
    void* m_pNotifyContext;
};
