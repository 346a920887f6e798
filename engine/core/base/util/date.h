// Calendar dates: time stamps to local day numbers and day numbers to calendar parts.
#pragma once

#include <cstdint>

// A day number counts days since 1 January 1970.
namespace TimeAndDate {

// The local-time day of a time stamp (seconds since 1970-01-01 00:00 UTC),
// daylight saving included. An unconvertible stamp logs a warning and gives 0.
int32_t LocalDayFromTimeStamp(int64_t timeStamp);
// The local day of the C library clock.
int32_t Today();
// First day of the week holding day: Sunday first, or Monday first.
int32_t WeekStart(int32_t day, bool sundayFirst);
// 0..11.
int32_t MonthOfDay(int32_t day);
// 1..31.
int32_t DayOfMonth(int32_t day);

}  // namespace TimeAndDate
