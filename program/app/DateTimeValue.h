#pragma once
// A calendar date and time with a validity status, as database date columns
// are read into.
#include <cstdint>

struct DateTimeValue {
    int32_t year = 0, month = 0, day = 0;
    int32_t hour = 0, minute = 0, second = 0;
    bool valid = false;

    // All parts 0 and invalid.
    bool IsEmpty() const { return !valid && !year && !month && !day && !hour && !minute && !second; }
    bool operator==(const DateTimeValue&) const = default;
};

// Sets the value from its parts; it is valid only when the parts name a real
// moment (years 100 to 9999). All parts 0 give the empty date.
void SetDateTimeChecked(DateTimeValue& value, int year, int month, int day, int hour, int minute, int second);
