#include "kvl/json.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "core/burn.h"
#include "core/code_page.h"

namespace kvl::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

class Parser {
 public:
  Parser(std::string_view text, JsonError& error) : text_(text), error_(error) {}

  bool ParseDocument(JsonValue& root) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    SkipSpace();
    if (AtEnd()) return Fail("no JSON value");
    if (!ParseValue(root, 0)) return false;
    SkipSpace();
    if (!AtEnd()) return Fail("unexpected text after the JSON value");
    return true;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }

  // Line and column of pos_, counted on from the last position asked for: the parser mostly moves
  // forward, so the whole text is counted about once.
  void Locate(std::size_t& line, std::size_t& column) {
    if (pos_ < counted_) counted_ = 0, line_ = 1, column_ = 1;
    for (; counted_ < pos_ && counted_ < text_.size(); ++counted_) {
      const auto c = static_cast<std::uint8_t>(text_[counted_]);
      if (c == '\n') {
        ++line_;
        column_ = 1;
      } else if ((c & 0xC0) != 0x80) {
        ++column_;
      }
    }
    line = line_;
    column = column_;
  }

  bool Fail(std::string message) {
    Locate(error_.line, error_.column);
    error_.message = std::move(message);
    return false;
  }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      ++pos_;
    }
  }

  bool ParseValue(JsonValue& value, int depth) {
    Locate(value.line, value.column);
    const char c = Peek();
    if (c == '{' || c == '[') {
      if (depth >= kMaxJsonDepth) return Fail("values nested too deeply");
      return c == '{' ? ParseObject(value, depth) : ParseArray(value, depth);
    }
    if (c == '"') {
      value.kind = JsonValue::Kind::kString;
      return ParseString(value.text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(value);
    for (auto [word, kind, flag] : {std::tuple{"true", JsonValue::Kind::kBool, true},
                                    std::tuple{"false", JsonValue::Kind::kBool, false},
                                    std::tuple{"null", JsonValue::Kind::kNull, false}}) {
      if (text_.substr(pos_).starts_with(word)) {
        pos_ += std::string_view(word).size();
        value.kind = kind;
        value.boolean = flag;
        return true;
      }
    }
    return Fail("expected a value");
  }

  bool ParseObject(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::kObject;
    ++pos_;
    SkipSpace();
    if (!AtEnd() && Peek() == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      if (AtEnd() || Peek() != '"') return Fail("expected a string key");
      JsonMember member;
      const std::size_t keyAt = pos_;
      if (!ParseString(member.key)) return false;
      if (value.Find(member.key) != nullptr) {
        pos_ = keyAt;
        return Fail("duplicate key \"" + member.key + "\"");
      }
      SkipSpace();
      if (AtEnd() || Peek() != ':') return Fail("expected ':'");
      ++pos_;
      SkipSpace();
      if (AtEnd()) return Fail("expected a value");
      if (!ParseValue(member.value, depth + 1)) return false;
      value.members.push_back(std::move(member));
      SkipSpace();
      if (AtEnd()) return Fail("expected ',' or '}'");
      if (Peek() == '}') {
        ++pos_;
        return true;
      }
      if (Peek() != ',') return Fail("expected ',' or '}'");
      ++pos_;
      SkipSpace();
    }
  }

  bool ParseArray(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::kArray;
    ++pos_;
    SkipSpace();
    if (!AtEnd() && Peek() == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      if (AtEnd()) return Fail("expected a value");
      if (!ParseValue(value.elements.emplace_back(), depth + 1)) return false;
      SkipSpace();
      if (AtEnd()) return Fail("expected ',' or ']'");
      if (Peek() == ']') {
        ++pos_;
        return true;
      }
      if (Peek() != ',') return Fail("expected ',' or ']'");
      ++pos_;
      SkipSpace();
    }
  }

  bool ParseNumber(JsonValue& value) {
    const std::size_t start = pos_;
    auto digits = [this] {
      const std::size_t from = pos_;
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
      return pos_ - from;
    };
    if (Peek() == '-') ++pos_;
    if (!AtEnd() && Peek() == '0') {
      ++pos_;
    } else if (digits() == 0) {
      return Fail("malformed number");
    }
    if (!AtEnd() && Peek() == '.') {
      ++pos_;
      if (digits() == 0) return Fail("malformed number");
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      ++pos_;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++pos_;
      if (digits() == 0) return Fail("malformed number");
    }
    value.kind = JsonValue::Kind::kNumber;
    value.text.assign(text_.substr(start, pos_ - start));
    return true;
  }

  bool Hex4(std::uint32_t& unit) {
    if (text_.size() - pos_ < 4) return Fail("malformed \\u escape");
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_ + i];
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return Fail("malformed \\u escape");
      }
    }
    pos_ += 4;
    return true;
  }

  bool ParseString(std::string& out) {
    ++pos_;  // the opening quote
    // Sized once from the raw text, which is never shorter: no regrowth leaves copies behind.
    std::size_t end = pos_;
    while (end < text_.size() && text_[end] != '"') end += text_[end] == '\\' ? 2 : 1;
    out.clear();
    out.reserve(std::min(end, text_.size()) - pos_);
    for (;;) {
      if (AtEnd()) return Fail("string not closed");
      const auto c = static_cast<std::uint8_t>(Peek());
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return Fail("control character in a string (write it as an escape)");
      if (c == '\\') {
        if (!ParseEscape(out)) return false;
        continue;
      }
      const std::size_t from = pos_;
      char32_t cp = 0;
      if (!NextCodePoint(text_, pos_, cp)) return Fail("text is not valid UTF-8");
      out.append(text_.substr(from, pos_ - from));
    }
  }

  bool ParseEscape(std::string& out) {
    ++pos_;
    if (AtEnd()) return Fail("string not closed");
    const char c = Peek();
    ++pos_;
    switch (c) {
      case '"': out.push_back('"'); return true;
      case '\\': out.push_back('\\'); return true;
      case '/': out.push_back('/'); return true;
      case 'b': out.push_back('\b'); return true;
      case 'f': out.push_back('\f'); return true;
      case 'n': out.push_back('\n'); return true;
      case 'r': out.push_back('\r'); return true;
      case 't': out.push_back('\t'); return true;
      case 'u': break;
      default: --pos_; return Fail("unknown escape");
    }
    const std::size_t escapeAt = pos_ - 2;
    std::uint32_t unit = 0;
    if (!Hex4(unit)) return false;
    char32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::uint32_t low = 0;
      if (text_.substr(pos_, 2) != "\\u") {
        pos_ = escapeAt;
        return Fail("unpaired surrogate escape");
      }
      pos_ += 2;
      if (!Hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) {
        pos_ = escapeAt;
        return Fail("unpaired surrogate escape");
      }
      cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      pos_ = escapeAt;
      return Fail("unpaired surrogate escape");
    }
    AppendUtf8(out, cp);
    return true;
  }

  std::string_view text_;
  JsonError& error_;
  std::size_t pos_ = 0;
  std::size_t counted_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<std::uint8_t>(c) < 0x20) {
          out += "\\u00";
          out.push_back(kHex[static_cast<std::uint8_t>(c) >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

JsonValue::~JsonValue() {
  Burn(text);
}

const JsonValue* JsonValue::Find(std::string_view key) const {
  const auto it = std::find_if(members.begin(), members.end(),
                               [key](const JsonMember& m) { return m.key == key; });
  return it == members.end() ? nullptr : &it->value;
}

bool ParseJson(std::string_view text, JsonValue& root, JsonError& error) {
  root = JsonValue();
  return Parser(text, error).ParseDocument(root);
}

}  // namespace kvl::cli
