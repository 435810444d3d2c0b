// The list's columns: each one's heading, stored width, text and sort key.
#include "list/FolderColumns.h"

#include <cstdint>

#include "list/CompareText.h"
#include "list/FolderView.h"
#include "platform/win32/filetime.h"
#include "platform/win32/text.h"

namespace {

int CompareValues(std::uint64_t n1, std::uint64_t n2)
{
    return n1 < n2 ? -1 : n1 > n2 ? 1 : 0;
}

std::uint64_t TimeValue(const FILETIME& ft)
{
    return static_cast<std::uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

// ---- Name

LPCWSTR NameText(const RowText& row)
{
    return row.szName;
}

int CompareNames(const ListItemData& first, const ListItemData& second)
{
    return CompareNoCase(first.szName, second.szName);
}

// ---- Size

LPCWSTR SizeText(const RowText& row)
{
    return row.szSize;
}

void FormatSize(const WIN32_FIND_DATAW& data, RowText& row)
{
    row.szSize[0] = 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return;
    // The whole size: a file of 4 GiB must not show as 0, nor one of 5 GiB as 1 GiB.
    const std::uint64_t nSize = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    if (nSize <= 1024)
        FormatText(row.szSize, u"%u", static_cast<unsigned int>(nSize));
    else
        FormatText(row.szSize, u"%dK", static_cast<long long>((nSize + 1023) / 1024));
}

int CompareSizes(const ListItemData& first, const ListItemData& second)
{
    return CompareValues(RecordSize(&first), RecordSize(&second));
}

// ---- Type

LPCWSTR TypeText(const RowText& row)
{
    return row.szType;
}

int CompareTypes(const ListItemData& first, const ListItemData& second)
{
    return CompareNoCase(first.szType, second.szType);
}

// ---- Modified

// The date text of the local minute converted last.
constexpr std::uint64_t kTicksPerMinute = 600000000;  // of 100 ns
struct {
    bool bValid = false;
    std::uint64_t nMinute = 0;
    WCHAR szText[32];
} g_lastDate;

LPCWSTR DateText(const RowText& row)
{
    return row.szDate;
}

void FormatDate(const WIN32_FIND_DATAW& data, RowText& row)
{
    // A time the calendar cannot show (beyond the device's range) gets no date text. The
    // text shows whole minutes of local time, and the entries of a folder are often written
    // within one minute: the last minute's text is used again for the same local minute.
    row.szDate[0] = 0;
    FILETIME ftLocal;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &ftLocal))
        return;
    const std::uint64_t nMinute = TimeValue(ftLocal) / kTicksPerMinute;
    if (g_lastDate.bValid && g_lastDate.nMinute == nMinute) {
        CopyText(row.szDate, g_lastDate.szText);
    } else if (FileTimeToSystemTime(&ftLocal, &st)) {
        FormatText(row.szDate, u"%d/%d/%d %d:%02d%s", static_cast<int>(st.wMonth), static_cast<int>(st.wDay),
                   st.wYear % 100, st.wHour % 12, static_cast<int>(st.wMinute), st.wHour < 12 ? u"a" : u"p");
        g_lastDate.bValid = CopyText(g_lastDate.szText, row.szDate);
        g_lastDate.nMinute = nMinute;
    }
}

int CompareTimes(const ListItemData& first, const ListItemData& second)
{
    return CompareValues(TimeValue(first.ftTime), TimeValue(second.ftTime));
}

}  // namespace

// clang-format off
constexpr FolderColumn kFolderColumns[] = {
    // heading     format        width entry  width key falling  text      format      compare
    {u"Name",     LVCFMT_LEFT,  u"Column0", 140,  0,  FALSE,   NameText, nullptr,    CompareNames},
    {u"Size",     LVCFMT_RIGHT, u"Column1", 37,   1,  FALSE,   SizeText, FormatSize, CompareSizes},
    {u"Type",     LVCFMT_LEFT,  u"Column2", 66,   2,  FALSE,   TypeText, nullptr,    CompareTypes},
    {u"Modified", LVCFMT_LEFT,  u"Column3", 90,   3,  TRUE,    DateText, FormatDate, CompareTimes},
};
// clang-format on

namespace {

// A row for every index (the table takes its size from the declaration, so a row left
// out would be all nulls), and each key its own bit of the direction word.
constexpr bool EveryColumnIsWhole()
{
    for (int i = 0; i < kColumnCount; ++i) {
        const FolderColumn& column = kFolderColumns[i];
        if (!column.pszHeading || !column.pszWidthEntry || !column.pfnText || !column.pfnCompare)
            return false;
        if (column.nSortKey < 0 || column.nSortKey > 30)
            return false;
        for (int j = 0; j < i; ++j) {
            if (kFolderColumns[j].nSortKey == kFolderColumns[i].nSortKey)
                return false;
        }
    }
    return true;
}
static_assert(EveryColumnIsWhole());
static_assert(kColumnName == 0, "the name is the row's label");

}  // namespace

int FolderColumnOfKey(int nKey)
{
    for (int i = 0; i < kColumnCount; ++i) {
        if (kFolderColumns[i].nSortKey == nKey)
            return i;
    }
    return -1;
}
