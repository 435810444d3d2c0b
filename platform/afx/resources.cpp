// The application's resource tables, looked up by id.
#include "platform/afx/resources.h"

#include "platform/win32/text.h"

namespace {

// Null until AfxSetResources runs, and every lookup below then answers null. Just the pointer is
// kept, so the table and the arrays it points to must outlive their last use.
const ResourceTable* g_pResources = nullptr;

// A linear scan in table order, so of two entries with the same id the first wins. A null array or
// a count of zero gives null, which lets a program leave out a table it does not need.
template <typename T> const T* FindById(const T* pItems, int nItems, UINT nID)
{
    for (int i = 0; pItems && i < nItems; ++i) {
        if (pItems[i].nID == nID)
            return &pItems[i];
    }
    return nullptr;
}

}  // namespace

void AfxSetResources(const ResourceTable* pTable)
{
    g_pResources = pTable;
}

const ResourceTable* AfxGetResources()
{
    return g_pResources;
}

const MenuResource* AfxFindMenu(UINT nID)
{
    return g_pResources ? FindById(g_pResources->pMenus, g_pResources->nMenus, nID) : nullptr;
}

const AcceleratorResource* AfxFindAccelerators(UINT nID)
{
    return g_pResources ? FindById(g_pResources->pAccelerators, g_pResources->nAccelerators, nID) : nullptr;
}

const DialogTemplate* AfxFindDialog(UINT nID)
{
    return g_pResources ? FindById(g_pResources->pDialogs, g_pResources->nDialogs, nID) : nullptr;
}

const BitmapResource* AfxFindBitmap(UINT nID)
{
    return g_pResources ? FindById(g_pResources->pBitmaps, g_pResources->nBitmaps, nID) : nullptr;
}

const IconResource* AfxFindIcon(UINT nID)
{
    return g_pResources ? FindById(g_pResources->pIcons, g_pResources->nIcons, nID) : nullptr;
}

const VersionResource* AfxFindVersion()
{
    return g_pResources ? g_pResources->pVersion : nullptr;
}

LPCWSTR AfxFindString(UINT nID)
{
    const StringEntry* pEntry = g_pResources ? FindById(g_pResources->pStrings, g_pResources->nStrings, nID) : nullptr;
    return pEntry ? pEntry->pszText : nullptr;
}

int LoadStringW(UINT nID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax <= 0)
        return 0;
    // Emptied before the lookup, so that an id without a string leaves the caller empty text, not
    // the buffer's old contents.
    lpBuffer[0] = 0;
    LPCWSTR pszText = AfxFindString(nID);
    // A string that exists but is empty also returns 0, so the result does not tell it from a
    // missing one.
    if (!pszText || !CopyText(lpBuffer, static_cast<std::size_t>(cchBufferMax), pszText))
        return 0;
    return lstrlenW(lpBuffer);
}
