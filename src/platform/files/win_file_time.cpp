// FILETIME conversions: local time through the C library's view of TZ, calendar fields by the
// proleptic Gregorian calendar.
#include <cstdint>
#include <ctime>

#include "platform/win_file.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600LL;

std::uint64_t Ticks(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME FromTicks(std::uint64_t ticks) {
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Larger values would turn negative in the signed arithmetic of the conversions.
bool InRange(std::uint64_t ticks) {
    return ticks <= 0x7FFFFFFFFFFFFFFFull;
}

}  // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    if (utc == nullptr || local == nullptr || !InRange(Ticks(*utc))) return FALSE;
    const std::uint64_t ticks = Ticks(*utc);
    // localtime_r need not read TZ by itself, so a changed zone is picked up here.
    tzset();
    const auto seconds = static_cast<std::time_t>(
        static_cast<std::int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970);
    std::tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr) return FALSE;
    // The offset is the one in force at that moment, daylight saving included. Adding it to the
    // full tick count keeps the fraction of a second; one hour east adds 36000000000 ticks.
    const std::int64_t shifted =
        static_cast<std::int64_t>(ticks) + parts.tm_gmtoff * kTicksPerSecond;
    // Times just after the start of 1601 fall before it in zones west of UTC.
    if (shifted < 0) return FALSE;
    *local = FromTicks(static_cast<std::uint64_t>(shifted));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* system) {
    if (time == nullptr || system == nullptr || !InRange(Ticks(*time))) return FALSE;
    const std::uint64_t ticks = Ticks(*time);
    const auto total_seconds = static_cast<std::int64_t>(ticks / kTicksPerSecond);
    const std::int64_t days = total_seconds / 86400;  // since 1601-01-01, a Monday
    const std::int64_t second_of_day = total_seconds % 86400;

    // Civil date from a day count (days since 0000-03-01 in the proleptic calendar).
    const std::int64_t z = days + 584694;  // 1601-01-01 is day 584694 after 0000-03-01
    // Eras are 400-year cycles of 146097 days, and years run from March so that the leap day comes
    // last. For 1970-01-01, z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which
    // gives day 1, month 1.
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, hence the 1: 369 + 1600
    // + 1 = 1970.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // The largest year SYSTEMTIME allows; InRange still lets part of 30828 through. Nothing has
    // been written to *system yet.
    if (year > 30827) return FALSE;

    system->wYear = static_cast<WORD>(year);
    system->wMonth = static_cast<WORD>(month);
    system->wDay = static_cast<WORD>(day);
    // Sunday is 0, so day 0, a Monday, gives 1.
    system->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    system->wHour = static_cast<WORD>(second_of_day / 3600);
    system->wMinute = static_cast<WORD>(second_of_day / 60 % 60);
    system->wSecond = static_cast<WORD>(second_of_day % 60);
    system->wMilliseconds = static_cast<WORD>(ticks / 10000 % 1000);
    return TRUE;
}
