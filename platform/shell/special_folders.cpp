// The special folders. The device has one, the recycle bin, whose location the Delete
// command asks for; deleting stays final, so the location is only ever looked at.
#include <new>

#include "platform/shell/shell.h"
#include "platform/win32/errors.h"
#include "platform/win32/text.h"

HRESULT SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder, LPITEMIDLIST* ppidl)
{
    (void)hwndOwner;
    if (ppidl == nullptr)
        return E_FAIL;
    *ppidl = nullptr;
    if (nFolder != CSIDL_BITBUCKET)
        return E_FAIL;
    auto* pidl = new (std::nothrow) ITEMIDLIST;
    if (pidl == nullptr)
        return E_FAIL;
    CopyText(pidl->szPath, u"\\Recycled");
    *ppidl = pidl;
    return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder, void** ppidl)
{
    if (ppidl == nullptr)
        return E_FAIL;
    LPITEMIDLIST pidl = nullptr;
    const HRESULT hr = SHGetSpecialFolderLocation(hwndOwner, nFolder, &pidl);
    *ppidl = pidl;
    return hr;
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPWSTR pszPath)
{
    if (pidl == nullptr || pszPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return CopyText(pszPath, MAX_PATH, pidl->szPath);
}

void SHFree(void* pv)
{
    delete static_cast<ITEMIDLIST*>(pv);
}
