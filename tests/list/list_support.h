// Helpers of the list pane's tests: find records made by hand, file times from calendar
// fields, and what the pane's rows hold.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "list/FolderView.h"
#include "platform/win32/text.h"

inline WIN32_FIND_DATAW FindRecord(const std::u16string& name, DWORD dwAttributes = 0, DWORD dwSize = 0,
                                   FILETIME ftTime = {0, 0})
{
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = dwAttributes;
    data.nFileSizeLow = dwSize;
    data.ftLastWriteTime = ftTime;
    CopyText(data.cFileName, name.c_str());
    return data;
}

inline FILETIME MakeFileTime(unsigned long long value)
{
    return {static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

// The file time of a UTC calendar instant.
inline FILETIME FileTimeUtc(int year, int month, int day, int hour, int minute)
{
    // Days from 1601-01-01 by the proleptic Gregorian calendar.
    auto daysFromCivil = [](long long y, unsigned m, unsigned d) {
        y -= m <= 2;
        const long long era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<long long>(doe) - 719468;  // since 1970-01-01
    };
    const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + 134774;
    const long long seconds = days * 86400 + hour * 3600 + minute * 60;
    return MakeFileTime(static_cast<unsigned long long>(seconds) * 10000000ull);
}

// Sets TZ for the span of a test and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

// The text of one column of every row, in row order.
inline std::vector<std::u16string> ColumnTexts(CFolderView* pView, int nSubItem)
{
    std::vector<std::u16string> texts;
    const CListCtrl& list = pView->GetListCtrl();
    WCHAR szText[MAX_PATH];
    for (int i = 0; i < list.GetItemCount(); ++i) {
        szText[0] = 0;
        list.GetItemText(i, nSubItem, szText, MAX_PATH);
        texts.push_back(szText);
    }
    return texts;
}

// The whole names in the rows' records, in row order ("?" for a row without one).
inline std::vector<std::u16string> RecordNames(CFolderView* pView)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < pView->GetListCtrl().GetItemCount(); ++i) {
        const ListItemData* pRecord = pView->GetItemRecord(i);
        names.push_back(pRecord ? pRecord->szName : u"?");
    }
    return names;
}
