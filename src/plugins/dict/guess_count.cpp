#include "plugins/dict/guess_count.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "plugins/dict/estimator.h"

namespace kvl::dict {
namespace {

// C(n, i) for every part a password can have, worked out once: the sums below take many of them
// for each long keyboard walk or mixed-case part, and lgamma and pow are what cost.
class ChooseTable {
 public:
  ChooseTable() : values_((kMaxPasswordLength + 1) * (kMaxPasswordLength + 1)) {
    for (int n = 0; n <= kSize; ++n) {
      for (int i = 0; i <= n; ++i) values_[At(n, i)] = std::pow(10.0, Log10Choose(n, i));
    }
  }
  double operator()(int n, int i) const {
    if (n > kSize || i < 0 || i > n) return std::pow(10.0, Log10Choose(n, i));
    return values_[At(n, i)];
  }

 private:
  static constexpr int kSize = static_cast<int>(kMaxPasswordLength);
  static std::size_t At(int n, int i) {
    return static_cast<std::size_t>(n) * (kMaxPasswordLength + 1) + static_cast<std::size_t>(i);
  }
  std::vector<double> values_;
};

}  // namespace

double Log10Choose(int n, int k) {
  if (k < 0 || k > n) return -std::numeric_limits<double>::infinity();
  return (std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0)) / std::log(10.0);
}

double Log10ChangePlaces(int n, int limit) {
  static const ChooseTable choose;
  double sum = 0;
  for (int i = 1; i <= limit; ++i) sum += choose(n, i);
  return sum > 0 ? std::log10(sum) : 0.0;
}

}  // namespace kvl::dict
