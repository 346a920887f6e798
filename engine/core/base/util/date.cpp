// Calendar dates through the C library's time conversions.
#include "engine/core/base/util/date.h"

#include <ctime>

#include "engine/core/base/log/log.h"

namespace TimeAndDate {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Broken-down UTC time of ten seconds past midnight of the day.
bool DayParts(int32_t day, std::tm* out) {
  std::time_t stamp = static_cast<std::time_t>(static_cast<int64_t>(day) * kSecondsPerDay + 10);
  return gmtime_r(&stamp, out) != nullptr;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// 0 = Sunday .. 6 = Saturday.
int32_t WeekdayOfDay(int32_t day) {
  std::tm parts{};
  if (!DayParts(day, &parts)) return static_cast<int32_t>(((static_cast<int64_t>(day) + 4) % 7 + 7) % 7);
  return parts.tm_wday;
}

}  // namespace

int32_t LocalDayFromTimeStamp(int64_t timeStamp) {
  std::time_t stamp = static_cast<std::time_t>(timeStamp);
  std::tm local{};
  if (localtime_r(&stamp, &local) == nullptr) {
    LOG_WARNING("Invalid timestamp in TimeAndDate::LocalDayFromTimeStamp");
    return 0;
  }
  // The zone's own offset at that instant, daylight saving included. (Reading
  // the UTC parts back as local time would take them as standard time and
  // lose the summer hour.) Floor division keeps days before 1970 whole.
  return static_cast<int32_t>(FloorDiv(timeStamp + local.tm_gmtoff, kSecondsPerDay));
}

int32_t Today() { return LocalDayFromTimeStamp(static_cast<int64_t>(std::time(nullptr))); }

int32_t WeekStart(int32_t day, bool sundayFirst) {
  int64_t weekday = WeekdayOfDay(day);
  return static_cast<int32_t>(sundayFirst ? day - weekday : day - (weekday + 6) % 7);
}

int32_t MonthOfDay(int32_t day) {
  std::tm parts{};
  return DayParts(day, &parts) ? parts.tm_mon : 0;
}

int32_t DayOfMonth(int32_t day) {
  std::tm parts{};
  return DayParts(day, &parts) ? parts.tm_mday : 1;
}

}  // namespace TimeAndDate
