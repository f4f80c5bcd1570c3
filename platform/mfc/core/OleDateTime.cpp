/*
 * Converts between calendar fields, time_t and DATE, a count of days from 30 December 1899 whose
 * fraction is the time of day. Construction and SetDateTime settle m_dt and m_status; the getters
 * and Format then decode m_dt afresh through fieldsOf. Both directions pass through a day count
 * from 1970-01-01, shifted by kEpoch.
 */
#include "platform/mfc/OleDateTime.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <locale.h>

namespace
{

// Days from 1970-01-01 to a civil date, and back (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t y, int m, int d)
{
    // The year is taken to start in March, which puts the leap day at its end. For 1970-01-01 y
    // becomes 1969, era 4, yoe 369 and doy 306, so doe is 135080 and the result is 584388 + 135080
    // - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    // Adjusting negative values first makes the division round down, so doe stays within
    // 0..146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0; values 10 and 11 are January and February, which belong to
    // the next calendar year.
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

const int64_t kEpoch = daysFromCivil(1899, 12, 30); // day 0 of DATE

// The years DATE covers here, as the class library allows.
bool yearInRange(int y)
{
    return y >= 100 && y <= 9999;
}

struct Fields {
    int year, month, day, hour, minute, second;
    int64_t days; // since 1970-01-01
};

bool fieldsOf(DATE dt, Fields& f)
{
    // Tested before the cast to int64_t, which is undefined for NaN, infinities and values too
    // large.
    if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6)
        return false;
    int64_t day = int64_t(dt); // towards zero: the fraction counts forward from that day
    // For -1.25 the day is -1 and the fraction 0.25, giving 21600 seconds, or 06:00. Rounding can
    // reach a full day: 1.999999 gives 86400, which is carried to day 2 at 00:00.
    int64_t seconds = std::llround(std::fabs(dt - double(day)) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    f.days = kEpoch + day;
    civilFromDays(f.days, f.year, f.month, f.day);
    f.hour = int(seconds / 3600);
    f.minute = int(seconds / 60 % 60);
    f.second = int(seconds % 60);
    return yearInRange(f.year);
}

} // namespace

COleDateTime::COleDateTime(DATE dt)
    : m_dt(dt)
{
    Fields f;
    m_status = fieldsOf(dt, f) ? valid : invalid;
}

COleDateTime::COleDateTime(time_t t)
{
    struct tm local;
    if (!localtime_r(&t, &local)) {
        m_status = invalid;
        return;
    }
    SetDateTime(
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return COleDateTime(std::time(nullptr));
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    static const int kMonthDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is checked before it indexes kMonthDays; && stops at the first failure. The leap
    // day is added for February alone, so 29 February passes in 2000 but not in 1900.
    const bool ok = yearInRange(year) && month >= 1 && month <= 12 && day >= 1
        && day <= kMonthDays[month - 1] + (month == 2 && leap) && hour >= 0 && hour < 24 && minute >= 0
        && minute < 60 && second >= 0 && second < 60;
    if (!ok) {
        // A rejected date leaves the value of day 0 behind, so m_status has to be checked to tell
        // the two apart.
        m_dt = 0;
        m_status = invalid;
        return 0;
    }
    const int64_t day0 = daysFromCivil(year, month, day) - kEpoch;
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before day 0 the time still counts forward: -1.25 is 29 December 1899, 06:00.
    m_dt = day0 >= 0 ? double(day0) + time : double(day0) - time;
    m_status = valid;
    return 1;
}

// Defines a getter that decodes m_dt and returns -1 if the date is invalid.
#define COLE_FIELD(name, expr)                                                                               \
    int COleDateTime::name() const                                                                           \
    {                                                                                                        \
        Fields f;                                                                                            \
        return m_status == valid && fieldsOf(m_dt, f) ? (expr) : -1;                                         \
    }
// The weekday runs from 1 for Sunday. Day 0 gives 4 + 1 = 5, Thursday; the second % 7 keeps days
// before 1970 positive, so day -5 gives 7, Saturday.
COLE_FIELD(GetYear, f.year)
COLE_FIELD(GetMonth, f.month)
COLE_FIELD(GetDay, f.day)
COLE_FIELD(GetHour, f.hour)
COLE_FIELD(GetMinute, f.minute)
COLE_FIELD(GetSecond, f.second)
COLE_FIELD(GetDayOfWeek, int(((f.days + 4) % 7 + 7) % 7) + 1) // 1970-01-01 was a Thursday
COLE_FIELD(GetDayOfYear, int(f.days - daysFromCivil(f.year, 1, 1)) + 1)
#undef COLE_FIELD

CString COleDateTime::Format(const char* format) const
{
    Fields f;
    if (!format || m_status != valid || !fieldsOf(m_dt, f))
        return CString();
    struct tm t {
    };
    // struct tm counts years from 1900 and months, weekdays and days of the year from 0.
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    t.tm_wday = GetDayOfWeek() - 1;
    t.tm_yday = GetDayOfYear() - 1;
    t.tm_isdst = -1;
    // Created once and kept, so day and month names don't depend on the program's current locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char buf[512];
    // strftime_l returns 0 when the text doesn't fit in buf, which yields an empty string.
    const size_t n = strftime_l(buf, sizeof buf, format, &t, c);
    return CString(buf, int(n));
}
