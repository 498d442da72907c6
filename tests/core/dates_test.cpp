/*
 * Checks the day-number calendar: known dates encode to fixed numbers counted from 1899-12-30 as
 * day 0 and decode back, validity follows the Gregorian leap rules for years 1 to 9999, and day
 * numbers outside that range decode to a date IsValidDate refuses.
 */
#include "core/dates.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

TEST(Dates, EncodeAndDecodeKnownDayNumbers) {
  struct Case {
    int y, m, d;
    double day;
  };
  const Case cases[] = {
      {1899, 12, 30, 0},  {1900, 1, 1, 2},      {2000, 2, 29, 36585},
      {2024, 5, 17, 45429}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.day);
    // The time of day does not count (before 1899-12-30 it is counted backwards).
    const CalendarDate back = DecodeDate(c.day + (c.day < 0 ? -0.75 : 0.75));
    EXPECT_EQ(back.Year, c.y);
    EXPECT_EQ(back.Month, c.m);
    EXPECT_EQ(back.Day, c.d);
  }
}

TEST(Dates, ValidityFollowsTheCalendar) {
  EXPECT_TRUE(IsValidDate(2024, 2, 29));
  EXPECT_FALSE(IsValidDate(2023, 2, 29));
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(2024, 13, 1));
  EXPECT_FALSE(IsValidDate(2024, 4, 31));
  EXPECT_FALSE(IsValidDate(2024, 1, 0));
  EXPECT_FALSE(IsValidDate(0, 1, 1));
  EXPECT_FALSE(IsValidDate(10000, 1, 1));
}

TEST(Dates, DayNumbersOutsideTheCalendarDecodeToNoDate) {
  for (double v : {1e12, -1e12, 3e6}) {
    const CalendarDate d = DecodeDate(v);
    EXPECT_FALSE(IsValidDate(d.Year, d.Month, d.Day)) << v;
  }
}

}  // namespace
}  // namespace kvl
