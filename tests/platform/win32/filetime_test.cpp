/*
 * Checks the conversions from 64-bit tick counts to calendar fields and to local time, against
 * fixed values, the host's gmtime_r and TZ rule strings. Ft and Ticks carry values between a plain
 * integer and the two halves of a FILETIME, so the arithmetic stays on integers. The local time
 * tests share a fixture, because the zone is state of the whole process and has to be put back.
 * Where a call must fail, the last error is cleared first, so that the code read afterwards cannot
 * be left over from an earlier call.
 */
#include "platform/win32/filetime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/win32/errors.h"

namespace {

// The low 32 bits come first, as in FILETIME itself: 0x8000000000000000 gives low 0 and high
// 0x80000000.
FILETIME Ft(std::uint64_t ticks)
{
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

std::uint64_t Ticks(const FILETIME& ft)
{
    // The high half is widened before the shift, since shifting a 32-bit DWORD by 32 is undefined.
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// One hour in ticks of 100 ns: 3,600 seconds times 10,000,000.
constexpr std::uint64_t kHour = 36'000'000'000ULL;

struct SystemTimeCase {
    std::uint64_t ticks;
    WORD year, month, day, dayOfWeek, hour, minute, second, ms;
};

// Ticks count from 1601-01-01 00:00 UTC and weekdays from Sunday as 0. The second row is 365 days
// of 864,000,000,000 ticks less 10,000, which is one millisecond before 1602. The row for 2000 is
// a single tick before midnight and still expects 999 ms, so fractions are cut off and never
// rounded up.
const SystemTimeCase kSystemTimeCases[] = {
    {0, 1601, 1, 1, 1, 0, 0, 0, 0},                               // the first instant, a Monday
    {315359999990000ULL, 1601, 12, 31, 1, 23, 59, 59, 999},       // end of the first year
    {94405824000000000ULL, 1900, 3, 1, 4, 0, 0, 0, 0},            // 1900 is no leap year
    {116444736000000000ULL, 1970, 1, 1, 4, 0, 0, 0, 0},           // the Unix epoch, a Thursday
    {125963423999999999ULL, 2000, 2, 29, 2, 23, 59, 59, 999},     // 2000 is a leap year
    {133536836967890000ULL, 2024, 2, 29, 4, 12, 34, 56, 789},     // a leap day
    {9223149887999990000ULL, 30827, 12, 31, 5, 23, 59, 59, 999},  // end of year 30827
    {0x7FFFFFFFFFFFFFFFULL, 30828, 9, 14, 4, 2, 48, 5, 477},      // the largest valid value
};

TEST(FileTimeToSystemTime, KnownValues)
{
    for (const auto& c : kSystemTimeCases) {
        SCOPED_TRACE(c.ticks);
        const FILETIME ft = Ft(c.ticks);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(st.wYear, c.year);
        EXPECT_EQ(st.wMonth, c.month);
        EXPECT_EQ(st.wDay, c.day);
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek);
        EXPECT_EQ(st.wHour, c.hour);
        EXPECT_EQ(st.wMinute, c.minute);
        EXPECT_EQ(st.wSecond, c.second);
        EXPECT_EQ(st.wMilliseconds, c.ms);
    }
}

TEST(FileTimeToSystemTime, AgreesWithGmtimeAcrossTheCenturies)
{
    // 1601..9999 in uneven steps, so that every month, weekday and time of day comes by.
    constexpr std::int64_t kEpochSeconds = 11'644'473'600;
    constexpr std::int64_t kEnd = 253'402'300'799 + kEpochSeconds;  // 9999-12-31 23:59:59
    // A step is 13 days, 1 hour and 7 seconds, so the weekday, hour and second all shift from one
    // step to the next. That makes about 235,000 comparisons.
    for (std::int64_t s = 0; s <= kEnd; s += 86'400 * 13 + 3'607) {
        const FILETIME ft = Ft(static_cast<std::uint64_t>(s) * 10'000'000ULL);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        // Negative for dates before 1970: the first step gives -11,644,473,600, which needs a
        // 64-bit time_t.
        const std::time_t t = static_cast<std::time_t>(s - kEpochSeconds);
        std::tm tm{};
        ASSERT_NE(gmtime_r(&t, &tm), nullptr);
        // tm_year counts from 1900 and tm_mon from 0, hence the additions. ASSERT ends the test at
        // the first mismatch instead of reporting each later step too, and s tells which instant
        // it was.
        ASSERT_EQ(st.wYear, tm.tm_year + 1900) << s;
        ASSERT_EQ(st.wMonth, tm.tm_mon + 1) << s;
        ASSERT_EQ(st.wDay, tm.tm_mday) << s;
        ASSERT_EQ(st.wDayOfWeek, tm.tm_wday) << s;
        ASSERT_EQ(st.wHour, tm.tm_hour) << s;
        ASSERT_EQ(st.wMinute, tm.tm_min) << s;
        ASSERT_EQ(st.wSecond, tm.tm_sec) << s;
    }
}

TEST(FileTimeToSystemTime, RefusesTooLargeValuesAndNullPointers)
{
    SYSTEMTIME st{};
    // The first value is one more than the largest one accepted in the table above.
    for (std::uint64_t ticks : {0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL}) {
        const FILETIME ft = Ft(ticks);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    const FILETIME ft = Ft(0);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &st));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FileTimeToSystemTime(&ft, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Sets TZ for one test and puts the old one back afterwards.
class LocalFileTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ")) {
            // Copied into a string, because a later setenv may invalidate the pointer getenv
            // returned. An unset TZ leaves m_oldTz without a value, which keeps it apart from a TZ
            // set to an empty string.
            m_oldTz = tz;
        }
    }
    void TearDown() override
    {
        if (m_oldTz) {
            setenv("TZ", m_oldTz->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Makes the C library take up the restored zone.
        tzset();
    }
    // Can be called repeatedly within a test: TearDown returns to what SetUp saved, not to the
    // zone before the last call.
    static void UseTz(const char* tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }
    // The local value minus the UTC value, in ticks.
    static std::int64_t Offset(std::uint64_t utcTicks)
    {
        const FILETIME ft = Ft(utcTicks);
        FILETIME local{};
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(FileTimeToLocalFileTime(&ft, &local));
        // For a zone behind UTC the unsigned difference wraps, and the cast makes it negative
        // again: five hours behind comes out as -180,000,000,000.
        return static_cast<std::int64_t>(Ticks(local) - utcTicks);
    }

private:
    std::optional<std::string> m_oldTz;
};

constexpr std::uint64_t kJanuary2024 = 133497936000000000ULL;  // 2024-01-15 12:00 UTC
constexpr std::uint64_t kJuly2024 = 133655184000000000ULL;     // 2024-07-15 12:00 UTC

TEST_F(LocalFileTime, UtcLeavesTheValueAlone)
{
    UseTz("UTC0");
    EXPECT_EQ(Offset(kJanuary2024), 0);
    EXPECT_EQ(Offset(kJuly2024), 0);
    EXPECT_EQ(Offset(0), 0);
}

TEST_F(LocalFileTime, FollowsTheRuleInForceAtThatInstant)
{
    // In a TZ string the sign is reversed: CET-1 is one hour ahead of UTC. Summer time runs from
    // the last Sunday in March to the last Sunday in October.
    UseTz("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(Offset(kJanuary2024), static_cast<std::int64_t>(kHour));
    EXPECT_EQ(Offset(kJuly2024), static_cast<std::int64_t>(2 * kHour));
    // Summer time starts at 2024-03-31 01:00 UTC.
    EXPECT_EQ(Offset(133563203990000000ULL), static_cast<std::int64_t>(kHour));
    // One second after the instant checked just before, so the change has to fall exactly here.
    EXPECT_EQ(Offset(133563204000000000ULL), static_cast<std::int64_t>(2 * kHour));
    // Far ahead too (2100-07-01 00:00 UTC). Before 1970 glibc applies a TZ rule string as
    // it stood in 1970, so that is the host's business and not checked here.
    EXPECT_EQ(Offset(157625568000000000ULL), static_cast<std::int64_t>(2 * kHour));
    // The fraction of a second is kept.
    EXPECT_EQ(Offset(kJuly2024 + 1234567), static_cast<std::int64_t>(2 * kHour));

    UseTz("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(Offset(kJanuary2024), -5 * static_cast<std::int64_t>(kHour));
    EXPECT_EQ(Offset(kJuly2024), -4 * static_cast<std::int64_t>(kHour));
}

TEST_F(LocalFileTime, RefusesWhatItCannotRepresent)
{
    FILETIME local{};
    UseTz("EST5");
    FILETIME ft = Ft(0);  // 1601-01-01 00:00 UTC is still 1600 in New York
    // Five hours before tick 0 would be negative, which the unsigned count cannot hold.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FileTimeToLocalFileTime(&ft, &local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    UseTz("CET-1");
    // Adding an hour to this value would wrap round to a small one.
    ft = Ft(0xFFFFFFFFFFFFFFFFULL);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FileTimeToLocalFileTime(&ft, &local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FileTimeToLocalFileTime(&ft, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
