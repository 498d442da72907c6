// Little-endian writing and bounds-checked reading of the document formats' bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/pass_list.h"

namespace kvl {

// A short text as its length byte and its bytes, each XOR the length: readable by anyone, as the
// header texts must be, but not at a glance.
inline void PutMasked(std::vector<std::uint8_t>& out, std::string_view text) {
  const auto len = static_cast<std::uint8_t>(std::min(text.size(), kShortTextMax));
  out.push_back(len);
  for (std::size_t i = 0; i < len; ++i) out.push_back(static_cast<std::uint8_t>(text[i]) ^ len);
}

inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An item's date as both formats store it: year (16 bits), month, day; a day number outside the
// years 1 to 9999 as day number 0.
inline void PutDate(std::vector<std::uint8_t>& out, double dayNumber) {
  CalendarDate date = DecodeDate(dayNumber);
  if (!IsValidDate(date.Year, date.Month, date.Day)) date = {1899, 12, 30};
  Put16(out, static_cast<std::uint16_t>(date.Year));
  out.push_back(static_cast<std::uint8_t>(date.Month));
  out.push_back(static_cast<std::uint8_t>(date.Day));
}

// Reads from a byte span; every read that runs past the end fails.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
  bool Bytes(std::size_t n, const std::uint8_t*& p) {
    if (data_.size() - pos_ < n) return false;
    p = data_.data() + pos_;
    pos_ += n;
    return true;
  }
  bool U8(std::uint8_t& v) {
    const std::uint8_t* p = nullptr;
    if (!Bytes(1, p)) return false;
    v = p[0];
    return true;
  }
  bool U16(std::uint16_t& v) {
    const std::uint8_t* p = nullptr;
    if (!Bytes(2, p)) return false;
    v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    return true;
  }
  bool U32(std::uint32_t& v) {
    const std::uint8_t* p = nullptr;
    if (!Bytes(4, p)) return false;
    v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
        std::uint32_t{p[3]} << 24;
    return true;
  }
  bool I32(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool Masked(std::string& text) {
    std::uint8_t len = 0;
    const std::uint8_t* p = nullptr;
    if (!U8(len) || !Bytes(len, p)) return false;
    text.resize(len);
    for (std::size_t i = 0; i < len; ++i) text[i] = static_cast<char>(p[i] ^ len);
    return true;
  }
  void Seek(std::size_t pos) { pos_ = std::min(pos, data_.size()); }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return data_.size() - pos_; }
  std::span<const std::uint8_t> Rest() const { return data_.subspan(pos_); }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace kvl
