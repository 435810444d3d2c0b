// Type names and icon indexes of entries. Folders are "Folder"; a file's type is the
// desktop's MIME type matched by its name alone, looked up once per distinct extension
// (a listing of many files asks the database only a handful of times).
#include <QMimeDatabase>
#include <QMimeType>

#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/shell/shell.h"
#include "platform/shell/shell_internal.h"
#include "platform/win32/device_host_path.h"
#include "platform/win32/errors.h"
#include "platform/win32/guarded.h"
#include "platform/win32/text.h"

namespace {

struct TypeInfo {
    std::u16string typeName;
    int iIcon;
};

int g_nTypeLookups = 0;

QString FromWide(const std::u16string& s)
{
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

std::u16string ToWide(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// The types met so far, by lower-cased extension. A listing asks once per entry, so a hit
// costs one hash and no allocation: the key is looked up as a view of a stack buffer.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view key) const { return std::hash<std::u16string_view>{}(key); }
};
using TypeCache = std::unordered_map<std::u16string, TypeInfo, KeyHash, std::equal_to<>>;

// What follows the last "." of the path's last component, or null for none.
LPCWSTR ExtensionOf(LPCWSTR pszPath)
{
    LPCWSTR dot = nullptr;
    for (LPCWSTR p = pszPath; *p; ++p) {
        if (*p == u'\\')
            dot = nullptr;
        else if (*p == u'.')
            dot = p;
    }
    return dot ? dot + 1 : nullptr;
}

TypeInfo LookUpType(const std::u16string& ext)
{
    ++g_nTypeLookups;
    static QMimeDatabase db;
    // By name only: the file's content is never read.
    QMimeType mime = ext.empty()
                         ? db.mimeTypeForName(QStringLiteral("application/octet-stream"))
                         : db.mimeTypeForFile(QStringLiteral("x.") + FromWide(ext), QMimeDatabase::MatchExtension);
    QString typeName;
    if (mime.isValid() && !mime.isDefault())
        typeName = mime.comment().isEmpty() ? mime.name() : mime.comment();
    else if (!ext.empty())
        typeName = FromWide(ext).toUpper() + QStringLiteral(" File");
    else
        typeName = QStringLiteral("File");
    // The type's own icon, then its parents' (a C++ source is a C source is plain text),
    // then its media's generic one: the first that the theme has.
    QStringList iconNames;
    if (mime.isValid()) {
        iconNames.append(mime.iconName());
        for (const QString& ancestor : mime.allAncestors()) {
            const QMimeType parent = db.mimeTypeForName(ancestor);
            if (parent.isValid() && !parent.isDefault())
                iconNames.append(parent.iconName());
        }
        iconNames.append(mime.genericIconName());
    }
    const int iIcon = shell::IconIndexForTheme(iconNames);
    return TypeInfo{ToWide(typeName), iIcon};
}

TypeCache& Cache()
{
    static TypeCache cache;
    return cache;
}

const TypeInfo& FileType(LPCWSTR pszPath)
{
    TypeCache& cache = Cache();
    LPCWSTR ext = ExtensionOf(pszPath);
    std::size_t n = 0;
    bool bAscii = true;
    for (; ext && ext[n]; ++n)
        bAscii = bAscii && ext[n] < 0x80;

    // ASCII (nearly every extension) is lower-cased here; the rest goes through Qt.
    char16_t key[64];
    std::u16string other;
    std::u16string_view view;
    if (bAscii && n <= std::size(key)) {
        for (std::size_t i = 0; i < n; ++i)
            key[i] = ext[i] >= u'A' && ext[i] <= u'Z' ? static_cast<char16_t>(ext[i] + (u'a' - u'A')) : ext[i];
        view = std::u16string_view(key, n);
    } else {
        other = ToWide(FromWide(std::u16string(ext, n)).toLower());
        view = other;
    }
    auto found = cache.find(view);
    if (found != cache.end())
        return found->second;
    std::u16string stored(view);
    TypeInfo info = LookUpType(stored);
    return cache.emplace(std::move(stored), std::move(info)).first->second;
}

// Copies as much of text as fits, terminated, without splitting a surrogate pair.
template <std::size_t N> void CopyCut(WCHAR (&dst)[N], const std::u16string& text)
{
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
        --n;
    text.copy(dst, n);
    dst[n] = 0;
}

LPCWSTR NamePart(LPCWSTR pszPath)
{
    LPCWSTR name = pszPath;
    for (LPCWSTR p = pszPath; *p; ++p) {
        if (*p == u'\\')
            name = p + 1;
    }
    return name;
}

DWORD_PTR ListHandle(UINT uFlags)
{
    return reinterpret_cast<DWORD_PTR>(shell::SystemImageList((uFlags & SHGFI_SMALLICON) != 0));
}

}  // namespace

int shell::TypeLookupCount()
{
    return g_nTypeLookups;
}

void shell::ResetTypeCacheForTest()
{
    Cache().clear();
}

DWORD_PTR SHGetFileInfo(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo, UINT uFlags)
{
    return Guarded(DWORD_PTR{0}, [&]() -> DWORD_PTR {
        const bool bWantsList = (uFlags & (SHGFI_SYSICONINDEX | SHGFI_ICON)) != 0;
        if (!pszPath || !*pszPath) {
            // No entry: the caller asks for the system image list itself (small or large).
            if (!bWantsList) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            if (psfi && cbFileInfo >= sizeof(SHFILEINFOW))
                psfi->iIcon = 0;
            return ListHandle(uFlags);
        }
        if (!psfi || cbFileInfo < sizeof(SHFILEINFOW)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }

        bool bFolder;
        if (uFlags & SHGFI_USEFILEATTRIBUTES) {
            // The caller knows the entry already: the file system is not asked.
            bFolder = (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        } else {
            const device::EntryKind kind = device::KindOf(pszPath);
            if (kind == device::EntryKind::Missing)
                return 0;
            bFolder = kind == device::EntryKind::Folder;
        }
        static const std::u16string kFolderType = u"Folder";
        const TypeInfo* pFile = bFolder ? nullptr : &FileType(pszPath);

        if (uFlags & (SHGFI_SYSICONINDEX | SHGFI_ICON)) {
            psfi->iIcon = bFolder ? shell::kFolderIcon : pFile->iIcon;
            psfi->hIcon = nullptr;
        }
        if (uFlags & SHGFI_TYPENAME)
            CopyCut(psfi->szTypeName, bFolder ? kFolderType : pFile->typeName);
        if (uFlags & SHGFI_DISPLAYNAME)
            CopyCut(psfi->szDisplayName, std::u16string(NamePart(pszPath)));
        return (uFlags & SHGFI_SYSICONINDEX) ? ListHandle(uFlags) : 1;
    });
}
