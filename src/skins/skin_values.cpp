#include "skins/skin_values.h"

#include <array>
#include <climits>

namespace kvl::skins {
namespace {

// Cuts text into count fields at ','. Each cut takes the part before the first ',' as the field
// and goes on with the part after it; when no ',' is left the field stays empty and the whole
// rest goes on. The last field is whatever remains.
template <std::size_t count>
std::array<int, count> CutFields(std::string_view text) {
  std::array<int, count> fields{};
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) continue;
    fields[i] = ParseNumber(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  fields[count - 1] = ParseNumber(text);
  return fields;
}

std::uint8_t ColorPart(int number) {
  return static_cast<std::uint8_t>(((number % 256) + 256) % 256);
}

}  // namespace

int ParseNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long magnitude = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

Rgb ParseColor(std::string_view text) {
  const auto fields = CutFields<3>(text);
  return {ColorPart(fields[0]), ColorPart(fields[1]), ColorPart(fields[2])};
}

SkinRect ParseRect(std::string_view text) {
  const auto fields = CutFields<4>(text);
  return {fields[0], fields[1], fields[2], fields[3]};
}

}  // namespace kvl::skins
