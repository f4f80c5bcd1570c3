#pragma once
// COleDateTime: a moment as DATE, days since 30 December 1899 at midnight with the time of day
// as the fraction (for days before that the fraction still counts forward from midnight).
// Moments are local time, as the programs show them.
#include "platform/mfc/afxstr.h"

#include <ctime>

typedef double DATE;

class COleDateTime
{
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE dt);
    COleDateTime(time_t t);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    static COleDateTime GetCurrentTime();

    // 1 on success; an impossible date or time leaves the object invalid.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    DateTimeStatus GetStatus() const { return m_status; }
    operator DATE() const { return m_dt; }

    // Calendar fields of a valid moment (rounded to the second); -1 for an invalid one.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday
    int GetDayOfYear() const; // 1 = 1 January

    // strftime's conversions in the "C" locale ("%m-%d-%y", "%I:%M:%S %p" ...); empty for an
    // invalid moment.
    CString Format(const char* format) const;

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};
