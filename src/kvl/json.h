// The JSON kvl speaks: strings written exactly as Python's json module writes them with
// ensure_ascii=False, and a strict reader of RFC 8259 JSON in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvl::cli {

// Appends text (UTF-8) as a quoted JSON string. Only the quote, the backslash and the controls
// below 0x20 are escaped, in Python's spelling (\n, \u001f, ...); everything else stays raw.
void AppendJsonString(std::string& out, std::string_view text);

struct JsonMember;

// A parsed value. String texts may be secrets: they are wiped when the value goes.
struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // a string's UTF-8 text, or a number as written
  std::vector<JsonValue> elements;
  std::vector<JsonMember> members;  // in the order written; keys are unique
  std::size_t line = 0;             // where the value starts, 1-based
  std::size_t column = 0;

  JsonValue() = default;
  JsonValue(JsonValue&&) noexcept = default;
  JsonValue& operator=(JsonValue&&) noexcept = default;
  ~JsonValue();

  // The member with this key, or null.
  const JsonValue* Find(std::string_view key) const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

struct JsonError {
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based, in characters
  std::string message;
};

// Parses a whole text holding one JSON value; a leading UTF-8 byte order mark is skipped.
// Beyond RFC 8259 it refuses duplicate keys in an object, unpaired surrogate escapes, and
// nesting deeper than kMaxJsonDepth.
bool ParseJson(std::string_view text, JsonValue& root, JsonError& error);

inline constexpr int kMaxJsonDepth = 64;

}  // namespace kvl::cli
