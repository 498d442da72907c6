// Whole-day arithmetic on day numbers (days since 1899-12-30, fraction = time of day).
#pragma once

namespace kvl {

double AddDays(int days, double date);

// 0 when a and b fall on the same day; 1 when b is on a later day, -1 when on an earlier one.
int CompareDays(double a, double b);

}  // namespace kvl
