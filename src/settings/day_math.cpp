/*
 * Adds whole days to day numbers and compares two dates by their day alone.
 */
#include "settings/day_math.h"

#include <cmath>

namespace kvl {

double AddDays(int days, double date) {
  return date + days;
}

int CompareDays(double a, double b) {
  const double dayA = std::trunc(a);
  const double dayB = std::trunc(b);
  if (dayA == dayB) return 0;
  return dayB > dayA ? 1 : -1;
}

}  // namespace kvl
