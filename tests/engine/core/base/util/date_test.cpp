// Tests of calendar dates, local days under several time zones included.
#include "engine/core/base/util/date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/base/log/log.h"

namespace {

// Sets TZ for the scope of a test and restores it after. POSIX zone rules
// need no time-zone database.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    const char* old = std::getenv("TZ");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (hadOld_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool hadOld_ = false;
  std::string old_;
};

constexpr int64_t kDay = 86400;

TEST(DateTest, LocalDayUnderTimeZones) {
  struct Case {
    const char* tz;
    int64_t stamp;
    int32_t day;
  } cases[] = {
      {"UTC0", 0, 0},
      {"UTC0", kDay - 1, 0},
      {"UTC0", kDay, 1},
      // East of UTC: just before UTC midnight it is already the next day.
      {"JST-9", kDay - 60, 1},
      {"JST-9", 15 * 3600 - 1, 0},
      // West of UTC: the first hours of a UTC day are still the day before,
      // also before 1970.
      {"EST5EDT,M3.2.0,M11.1.0", 2 * kDay + 3600, 1},
      {"EST5EDT,M3.2.0,M11.1.0", 3600, -1},
      // Summer time: 2024-06-30 22:30 UTC is 00:30 on 1 July in Berlin.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 19904 * kDay + 22 * 3600 + 1800, 19905},
      // Winter in Berlin: 23:30 UTC on day 19700 is 00:30 local the next day.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 19700 * kDay + 23 * 3600 + 1800, 19701},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 19700 * kDay + 22 * 3600 + 1800, 19700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tz << " @" << c.stamp);
    ScopedTimeZone zone(c.tz);
    EXPECT_EQ(TimeAndDate::LocalDayFromTimeStamp(c.stamp), c.day);
  }
}

std::vector<std::string> g_logged;
void Capture(const char* text) { g_logged.push_back(text); }

TEST(DateTest, UnconvertibleStampWarnsAndGivesDayZero) {
  util::Log& log = util::Log::Instance();
  const util::Log::Hook oldHook = log.hook;
  log.hook = &Capture;
  g_logged.clear();
  // Its year does not fit the C library's broken-down time.
  const int32_t day = TimeAndDate::LocalDayFromTimeStamp(std::numeric_limits<int64_t>::max());
  log.hook = oldHook;
  EXPECT_EQ(day, 0);
  ASSERT_EQ(g_logged.size(), 1u);
  EXPECT_NE(g_logged[0].find("> Invalid timestamp in TimeAndDate::LocalDayFromTimeStamp  [MSG_WARNING]\n"),
            std::string::npos)
      << g_logged[0];
}

TEST(DateTest, TodayFollowsTheClock) {
  ScopedTimeZone zone("UTC0");
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  int32_t today = TimeAndDate::Today();
  EXPECT_TRUE(today == now / kDay || today == now / kDay + 1);
}

TEST(DateTest, CalendarParts) {
  struct Case {
    int32_t day, month, dayOfMonth, sundayWeek, mondayWeek;
  } cases[] = {
      {0, 0, 1, -4, -3},                     // Thursday 1 January 1970
      {31, 1, 1, 31 - 0, 31 - 6},            // Sunday 1 February 1970
      {789, 1, 29, 789 - 2, 789 - 1},        // Tuesday 29 February 1972
      {790, 2, 1, 789 - 2, 789 - 1},         // Wednesday 1 March 1972
      {19905, 6, 1, 19905 - 1, 19905},       // Monday 1 July 2024
      {24855, 0, 19, 24855 - 2, 24855 - 1},  // Tuesday 19 January 2038
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(TimeAndDate::MonthOfDay(c.day), c.month);
    EXPECT_EQ(TimeAndDate::DayOfMonth(c.day), c.dayOfMonth);
    EXPECT_EQ(TimeAndDate::WeekStart(c.day, true), c.sundayWeek);
    EXPECT_EQ(TimeAndDate::WeekStart(c.day, false), c.mondayWeek);
  }
}

TEST(DateTest, CalendarPartsIgnoreTheLocalZone) {
  ScopedTimeZone zone("JST-9");
  EXPECT_EQ(TimeAndDate::DayOfMonth(31), 1);
  EXPECT_EQ(TimeAndDate::WeekStart(0, true), -4);
}

}  // namespace
