// A number kept between limits, with the limit behaviour of the up-down number boxes: the value
// and the limits given by the program are taken only when they keep Min <= Position <= Max in
// order. Portable, so that rules written against NumberBox run in tests without a window.
#pragma once

#include <cstdint>

namespace kvl {

// What the rules between number boxes see of one box.
class NumberBox {
 public:
  virtual ~NumberBox() = default;
  virtual std::int32_t Min() const = 0;
  virtual std::int32_t Max() const = 0;
  virtual std::int32_t Position() const = 0;
  // A position outside Min..Max is ignored.
  virtual void SetPosition(std::int32_t position) = 0;
  // A Min above Max (or a Max below Min) is ignored; otherwise Position is pulled inside.
  virtual void SetMin(std::int32_t min) = 0;
  virtual void SetMax(std::int32_t max) = 0;
};

class BoundedNumber final : public NumberBox {
 public:
  BoundedNumber() = default;
  BoundedNumber(std::int32_t min, std::int32_t max, std::int32_t position)
      : min_(min), max_(max), position_(position) {}

  std::int32_t Min() const override { return min_; }
  std::int32_t Max() const override { return max_; }
  std::int32_t Position() const override { return position_; }
  void SetPosition(std::int32_t position) override {
    if (position >= min_ && position <= max_) position_ = position;
  }
  void SetMin(std::int32_t min) override {
    if (min > max_) return;
    min_ = min;
    if (position_ < min_) position_ = min_;
  }
  void SetMax(std::int32_t max) override {
    if (max < min_) return;
    max_ = max;
    if (position_ > max_) position_ = max_;
  }

 private:
  std::int32_t min_ = 0;
  std::int32_t max_ = 0;
  std::int32_t position_ = 0;
};

}  // namespace kvl
