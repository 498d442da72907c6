// Calendar dates as day numbers: days since 1899-12-30, the fraction being the time of day.
#pragma once

namespace kvl {

struct CalendarDate {
  int Year = 0;
  int Month = 0;
  int Day = 0;
};

bool IsValidDate(int year, int month, int day);

// The day number of a valid date (years 1 to 9999) at midnight.
double EncodeDate(int year, int month, int day);

// The calendar date of the whole-day part of a day number (truncated toward zero, as the
// date-time type of the platform counts negative days).
CalendarDate DecodeDate(double dateTime);

// Today's date at midnight, in local time.
double Today();

}  // namespace kvl
