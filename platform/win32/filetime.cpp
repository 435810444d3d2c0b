// FILETIME conversions: calendar arithmetic, and the host's time-zone rules.
#include "platform/win32/filetime.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/guarded.h"

namespace {

// Runs tzset on the first call and when TZ has changed since. The text is copied because the
// environment's own string may be altered or replaced.
void RefreshTimeZone()
{
    static bool s_bKnown = false;
    static std::string s_tz;
    static bool s_bSet = false;
    const char* tz = std::getenv("TZ");
    // An unset TZ and an empty one select different zones, so whether it was set is compared apart
    // from its text.
    if (s_bKnown && s_bSet == (tz != nullptr) && (!tz || s_tz == tz))
        return;
    tzset();
    s_bKnown = true;
    s_bSet = tz != nullptr;
    s_tz = tz ? tz : "";
}

}  // namespace

namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kTicksPerMillisecond = 10'000;
constexpr std::uint64_t kSecondsPerDay = 86'400;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochDays = 134'774;
// The first value with the top bit set, which would be negative as a signed 64-bit number.
constexpr std::uint64_t kFirstInvalid = 0x8000000000000000ULL;

std::uint64_t ToTicks(const FILETIME& ft)
{
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FromTicks(std::uint64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

struct CivilDate {
    std::int64_t year;
    unsigned month;  // 1..12
    unsigned day;    // 1..31
};

// Days since 1970-01-01 to the proleptic Gregorian date (H. Hinnant's civil_from_days).
CivilDate CivilFromDays(std::int64_t z)
{
    // Counts from 0000-03-01 instead. With years that start in March, the leap day comes last and
    // shifts no other month. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10,
    // which gives 1 January 1970.
    z += 719'468;
    // Rounds down for negative days too, where plain division would round towards zero and make
    // doe negative.
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const auto doe = static_cast<unsigned>(z - era * 146'097);                   // [0, 146096]
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
    const unsigned mp = (5 * doy + 2) / 153;                                     // [0, 11]
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;                             // [1, 31]
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;                                // [1, 12]
    // January and February end a year that began in March, so they belong to the next calendar
    // year.
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    return CivilDate{y, m, d};
}

}  // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime)
{
    return Guarded(FALSE, [&] {
        if (lpFileTime == nullptr || lpLocalFileTime == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The input is read in full before the output is written, so both pointers may name the
        // same FILETIME. A failure leaves the output untouched.
        const std::uint64_t ticks = ToTicks(*lpFileTime);
        const std::int64_t unixSeconds = static_cast<std::int64_t>(ticks / kTicksPerSecond) - kUnixEpochSeconds;
        // Matters where time_t is narrower than 64 bits: the cast below would otherwise change the
        // instant.
        if (unixSeconds < static_cast<std::int64_t>(std::numeric_limits<std::time_t>::min()) ||
            unixSeconds > static_cast<std::int64_t>(std::numeric_limits<std::time_t>::max())) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }

        // localtime_r need not look at TZ again by itself; tzset makes a changed TZ count.
        // It is not cheap, and a listing converts every entry's time: only a changed TZ runs it.
        RefreshTimeZone();
        const auto t = static_cast<std::time_t>(unixSeconds);
        std::tm tmLocal{};
        if (localtime_r(&t, &tmLocal) == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }

        // The offset in force at that instant, applied to the whole value (fraction kept).
        const std::int64_t offsetSeconds = tmLocal.tm_gmtoff;
        // Holds the size of the offset without its sign, as ticks are unsigned. At five hours
        // behind UTC, -18000 seconds become 180,000,000,000 ticks to subtract.
        const std::uint64_t offsetTicks =
            static_cast<std::uint64_t>(offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) * kTicksPerSecond;
        std::uint64_t localTicks;
        if (offsetSeconds >= 0) {
            if (ticks > std::numeric_limits<std::uint64_t>::max() - offsetTicks) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            localTicks = ticks + offsetTicks;
        } else {
            // A time in the first hours of 1601 has no local form west of UTC; the subtraction
            // would wrap to a huge value.
            if (ticks < offsetTicks) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            localTicks = ticks - offsetTicks;
        }
        *lpLocalFileTime = FromTicks(localTicks);
        return TRUE;
    });
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime)
{
    if (lpFileTime == nullptr || lpSystemTime == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::uint64_t ticks = ToTicks(*lpFileTime);
    // Also keeps the year within a WORD: the largest accepted value falls in the year 30828.
    if (ticks >= kFirstInvalid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    // For 116444736000000000 ticks this gives 11644473600 seconds, 134774 days and second 0 of the
    // day: 1970-01-01, with weekday 134775 % 7 = 4, a Thursday.
    const std::uint64_t totalSeconds = ticks / kTicksPerSecond;
    const std::uint64_t days = totalSeconds / kSecondsPerDay;  // since 1601-01-01
    const std::uint64_t secondOfDay = totalSeconds % kSecondsPerDay;
    const CivilDate date = CivilFromDays(static_cast<std::int64_t>(days) - kUnixEpochDays);

    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(date.year);
    st.wMonth = static_cast<WORD>(date.month);
    // 1601-01-01 was a Monday (1).
    st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    st.wDay = static_cast<WORD>(date.day);
    st.wHour = static_cast<WORD>(secondOfDay / 3600);
    st.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    st.wSecond = static_cast<WORD>(secondOfDay % 60);
    // Whatever is finer than a millisecond is cut off, not rounded.
    st.wMilliseconds = static_cast<WORD>(ticks / kTicksPerMillisecond % 1000);
    *lpSystemTime = st;
    return TRUE;
}

DWORD GetTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps to 0 about every 49.7 days. Unsigned
    // subtraction of two counts still gives the right interval if it is shorter than that.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
