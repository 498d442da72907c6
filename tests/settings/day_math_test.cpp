/*
 * Checks day arithmetic on date values whose fraction is the time of day. CompareDays ignores the
 * time and gives 1 when the second date is on a later day, -1 for an earlier day and 0 for the
 * same day. AddDays crosses month and year ends.
 */
#include "settings/day_math.h"

#include <gtest/gtest.h>

#include "core/dates.h"

namespace kvl {
namespace {

TEST(DayMath, CompareDaysLooksAtWholeDaysOnly) {
  const double day = EncodeDate(2024, 3, 10);
  struct Case {
    double a, b;
    int result;
  };
  const Case cases[] = {
      {day + 10.0 / 24, day + (23 * 60 + 59) / 1440.0, 0},
      {day, day + 1, 1},
      {day + 1, day + 0.99, -1},
      {day + 0.5, day - 400, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareDays(c.a, c.b), c.result) << c.a << " " << c.b;
}

TEST(DayMath, AddDaysCrossesMonthsAndYears) {
  EXPECT_EQ(AddDays(1, EncodeDate(2024, 2, 28)), EncodeDate(2024, 2, 29));
  EXPECT_EQ(AddDays(-60, EncodeDate(2024, 1, 15)), EncodeDate(2023, 11, 16));
  // Adding zero days leaves the quarter-day time untouched.
  EXPECT_EQ(AddDays(0, EncodeDate(2024, 1, 15) + 0.25), EncodeDate(2024, 1, 15) + 0.25);
}

}  // namespace
}  // namespace kvl
