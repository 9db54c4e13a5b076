/*
 * Checks date and time parts against the Gregorian calendar and stores them only when they name a
 * real moment; otherwise the value stays empty.
 */
#include "program/app/DateTimeValue.h"

namespace {

bool IsLeapYear(int year)
{
    // 2000 and 2024 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

void SetDateTimeChecked(DateTimeValue& value, int year, int month, int day, int hour, int minute, int second)
{
    value = DateTimeValue{};
    if (!year && !month && !day && !hour && !minute && !second) return;
    // The month is tested before DaysInMonth, which indexes its table with month - 1.
    const bool valid = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                       day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 &&
                       second >= 0 && second < 60;
    if (!valid) return;
    value = DateTimeValue{year, month, day, hour, minute, second, true};
}
