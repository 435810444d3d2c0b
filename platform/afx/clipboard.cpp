// The clipboard's state: which window holds it open, the blocks set since EmptyClipboard,
// the blocks this program last gave the desktop, and the blocks read from another program
// for the time the clipboard is open. Every block here belongs to the clipboard.
#include "platform/afx/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/clipboard_block.h"
#include "platform/afx/clipboard_files.h"
#include "platform/win32/errors.h"
#include "platform/win32/local_heap.h"

namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;
constexpr UINT kLastRegisteredFormat = 0xFFFF;

using Blocks = std::map<UINT, HLOCAL>;

struct ClipboardState {
    std::vector<std::u16string> formatNames;  // by id, from kFirstRegisteredFormat
    bool bOpen = false;
    HWND hOwner = nullptr;
    bool bEmptied = false;
    Blocks pending;                    // set since EmptyClipboard; the desktop's at CloseClipboard
    Blocks owned;                      // what this program last gave the desktop
    QPointer<QMimeData> ownedData;     // the desktop's copy of them, while the desktop keeps it
    Blocks read;                       // read from another program while open
    std::vector<ForeignItem> leftOut;  // what those reads could not take
    std::vector<HLOCAL> dropped;       // let go of while open: callers may read them until Close
    QPointer<QClipboard> watched;

    ~ClipboardState()
    {
        FreeAll(pending);
        FreeAll(owned);
        FreeAll(read);
        for (HLOCAL hMem : dropped)
            LocalFree(hMem);
    }

    static void FreeAll(Blocks& blocks)
    {
        for (auto& [uFormat, hMem] : blocks)
            LocalFree(hMem);
        blocks.clear();
    }

    // Frees the blocks now, or at CloseClipboard if a caller may still be reading them.
    void Drop(Blocks& blocks)
    {
        if (!bOpen) {
            FreeAll(blocks);
            return;
        }
        for (auto& [uFormat, hMem] : blocks)
            dropped.push_back(hMem);
        blocks.clear();
    }
};

ClipboardState& State()
{
    static ClipboardState state;
    return state;
}

const std::u16string* FormatName(UINT uFormat)
{
    const ClipboardState& s = State();
    if (uFormat < kFirstRegisteredFormat || uFormat - kFirstRegisteredFormat >= s.formatNames.size())
        return nullptr;
    return &s.formatNames[uFormat - kFirstRegisteredFormat];
}

QClipboard* DesktopClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

bool OwnsDesktopClipboard()
{
    ClipboardState& s = State();
    QClipboard* clipboard = DesktopClipboard();
    return clipboard != nullptr && s.ownedData != nullptr && clipboard->mimeData() == s.ownedData.data();
}

// The blocks this program gave the desktop go once anything else has taken their place.
void ReleaseIfReplaced()
{
    ClipboardState& s = State();
    if (!s.owned.empty() && !OwnsDesktopClipboard()) {
        s.Drop(s.owned);
        s.ownedData = nullptr;
    }
}

void WatchDesktopClipboard()
{
    ClipboardState& s = State();
    QClipboard* clipboard = DesktopClipboard();
    if (clipboard == nullptr || s.watched == clipboard)
        return;
    QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { ReleaseIfReplaced(); });
    s.watched = clipboard;
}

// Gives the blocks set since EmptyClipboard to the desktop, in one record of every format.
void Publish()
{
    ClipboardState& s = State();
    QClipboard* clipboard = DesktopClipboard();
    if (clipboard == nullptr) {
        s.Drop(s.pending);
        return;
    }
    auto data = std::make_unique<QMimeData>();
    for (const auto& [uFormat, hMem] : s.pending) {
        const auto* pBlock = static_cast<const BYTE*>(hMem);
        const UINT cbBlock = LocalSize(hMem);
        afx_clipboard::OfferBlock(*FormatName(uFormat), pBlock, cbBlock, *data);
    }
    s.Drop(s.owned);
    s.owned.swap(s.pending);
    if (s.owned.empty()) {
        s.ownedData = nullptr;
        clipboard->clear();
        return;
    }
    // Known as ours before the desktop is told, since telling it reports a change at once.
    s.ownedData = data.get();
    clipboard->setMimeData(data.release());
}

// A block of the format from what another program put on the clipboard.
HLOCAL ReadForeign(const std::u16string& name, std::vector<ForeignItem>& leftOut)
{
    QClipboard* clipboard = DesktopClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data ? afx_clipboard::ReadFormat(*data, name, &leftOut) : nullptr;
}

}  // namespace

UINT RegisterClipboardFormatW(LPCWSTR lpszFormat)
{
    if (lpszFormat == nullptr || *lpszFormat == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        ClipboardState& s = State();
        const std::u16string name(lpszFormat);
        for (std::size_t i = 0; i < s.formatNames.size(); ++i) {
            if (s.formatNames[i] == name)
                return kFirstRegisteredFormat + static_cast<UINT>(i);
        }
        if (s.formatNames.size() > kLastRegisteredFormat - kFirstRegisteredFormat) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        s.formatNames.push_back(name);
        return kFirstRegisteredFormat + static_cast<UINT>(s.formatNames.size() - 1);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

BOOL OpenClipboard(HWND hWndNewOwner)
{
    ClipboardState& s = State();
    if (DesktopClipboard() == nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (s.bOpen) {
        if (s.hOwner != hWndNewOwner) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return TRUE;
    }
    WatchDesktopClipboard();
    ReleaseIfReplaced();
    s.bOpen = true;
    s.hOwner = hWndNewOwner;
    s.leftOut.clear();
    s.bEmptied = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& s = State();
    if (!s.bOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    if (ClipboardFaultSettings().bEmptyFails) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    s.Drop(s.pending);
    s.Drop(s.owned);
    s.ownedData = nullptr;
    s.bEmptied = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    ClipboardState& s = State();
    if (!s.bOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (!s.bEmptied) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (hMem == nullptr || FormatName(uFormat) == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (ClipboardFaultSettings().bSetFails) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        const auto it = s.pending.find(uFormat);
        if (it == s.pending.end()) {
            s.pending.emplace(uFormat, hMem);
        } else if (it->second != hMem) {
            s.dropped.push_back(it->second);
            it->second = hMem;
        }
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat)
{
    ClipboardState& s = State();
    if (!s.bOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    const std::u16string* pName = FormatName(uFormat);
    if (pName == nullptr)
        return nullptr;
    auto find = [](const Blocks& blocks, UINT u) -> HANDLE {
        const auto it = blocks.find(u);
        return it == blocks.end() ? nullptr : it->second;
    };
    if (s.bEmptied)
        return find(s.pending, uFormat);
    ReleaseIfReplaced();
    if (!s.owned.empty())
        return find(s.owned, uFormat);
    if (HANDLE hMem = find(s.read, uFormat))
        return hMem;
    try {
        HLOCAL hMem = ReadForeign(*pName, s.leftOut);
        if (hMem != nullptr)
            s.read.emplace(uFormat, hMem);
        return hMem;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL CloseClipboard()
{
    ClipboardState& s = State();
    if (!s.bOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    BOOL bResult = TRUE;
    if (s.bEmptied) {
        try {
            Publish();
        } catch (...) {
            s.Drop(s.pending);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            bResult = FALSE;
        }
    }
    s.bOpen = false;
    s.hOwner = nullptr;
    s.bEmptied = false;
    ClipboardState::FreeAll(s.read);
    s.leftOut.clear();
    for (HLOCAL hMem : s.dropped)
        LocalFree(hMem);
    s.dropped.clear();
    return bResult;
}

BOOL GetClipboardLeftOut(std::vector<ForeignItem>& items)
{
    ClipboardState& s = State();
    if (!s.bOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    items = s.leftOut;
    return TRUE;
}

ClipboardFaults& ClipboardFaultSettings()
{
    static ClipboardFaults faults;
    return faults;
}
