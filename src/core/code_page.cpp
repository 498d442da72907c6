#include "core/code_page.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace kvl {
namespace {

// Characters of the bytes 0x80 to 0x9F; the rest of Windows-1252 is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

class Windows1252Page final : public CodePage {
 public:
  std::string_view Name() const override { return "Windows-1252"; }

  void ToUtf8(std::string_view bytes, std::string& utf8) const override {
    utf8.clear();
    utf8.reserve(bytes.size() * 3);  // no regrowth: no stray copies of a secret
    for (char c : bytes) AppendUtf8(utf8, CodePointOfByte(static_cast<std::uint8_t>(c)));
  }

  TextConversion FromUtf8(std::string_view utf8, std::string& bytes) const override {
    bytes.clear();
    bytes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
      char32_t cp = 0;
      std::uint8_t byte = 0;
      if (!NextCodePoint(utf8, pos, cp)) return {TextConversion::kInvalidUtf8, 0};
      if (!ByteOfCodePoint(cp, byte)) return {TextConversion::kUnrepresentable, cp};
      bytes.push_back(static_cast<char>(byte));
    }
    return {};
  }
};

constexpr char32_t kStandInBase = 0xF7E0;  // + the byte: U+F860 (0x80) to U+F8DF (0xFF)

// A page of single and double bytes, read from the system's table once.
class TablePage final : public CodePage {
 public:
  explicit TablePage(const CodePageTable& table) : name_(table.Name()) {
    singles_.fill(kNone);
    rowOf_.fill(-1);
    for (int b = 0; b < 0x80; ++b) {
      singles_[b] = static_cast<char32_t>(b);
      bytesOf_.emplace(static_cast<char32_t>(b), static_cast<std::uint16_t>(b));
    }
    for (int b = 0x80; b <= 0xFF; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      if (!table.IsLeadByte(byte)) {
        singles_[b] = Read(table, std::string(1, static_cast<char>(b)), byte);
        continue;
      }
      rowOf_[b] = static_cast<std::int16_t>(rows_.size());
      std::array<char32_t, 256>& row = rows_.emplace_back();
      for (int t = 0; t < 256; ++t) {
        const char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
        row[t] = Read(table, std::string(pair, 2), static_cast<std::uint16_t>(b << 8 | t));
        if (row[t] != kNone) trail_[t] = true;
      }
    }
  }

  std::string_view Name() const override { return name_; }

  void ToUtf8(std::string_view bytes, std::string& utf8) const override {
    utf8.clear();
    utf8.reserve(bytes.size() * 3);  // no regrowth: no stray copies of a secret
    std::size_t pos = 0;
    char32_t read[2];
    while (pos < bytes.size()) {
      const int count = Step(bytes, pos, read);
      for (int i = 0; i < count; ++i) AppendUtf8(utf8, read[i]);
    }
  }

  TextConversion FromUtf8(std::string_view utf8, std::string& bytes) const override {
    bytes.clear();
    bytes.reserve(utf8.size());  // a character never takes more bytes here than in UTF-8
    std::size_t pos = 0;
    while (pos < utf8.size()) {
      char32_t cp = 0;
      if (!NextCodePoint(utf8, pos, cp)) return {TextConversion::kInvalidUtf8, 0};
      std::uint8_t byte = 0;
      if (const auto it = bytesOf_.find(cp); it != bytesOf_.end()) {
        if (it->second > 0xFF) bytes.push_back(static_cast<char>(it->second >> 8));
        bytes.push_back(static_cast<char>(it->second & 0xFF));
      } else if (ByteOfStandIn(cp, byte)) {
        bytes.push_back(static_cast<char>(byte));
      } else {
        return {TextConversion::kUnrepresentable, cp};
      }
    }
    return ReadsBack(utf8, bytes);
  }

 private:
  static constexpr char32_t kNone = 0xFFFFFFFF;

  // The character the table gives bytes when it converts back to the same bytes, else kNone;
  // code is how bytesOf_ keeps them. A single byte's character is one of at most three bytes of
  // UTF-8, as callers reserve.
  char32_t Read(const CodePageTable& table, const std::string& bytes, std::uint16_t code) {
    char32_t cp = 0;
    std::string back;
    std::uint8_t standIn = 0;
    const char32_t last = bytes.size() == 1 ? 0xFFFF : 0x10FFFF;
    if (!table.ToCodePoint(bytes, cp) || cp < 0x80 || cp > last || (cp >= 0xD800 && cp <= 0xDFFF) ||
        ByteOfStandIn(cp, standIn) || !table.ToBytes(cp, back) || back != bytes ||
        !bytesOf_.emplace(cp, code).second) {
      return kNone;
    }
    return cp;
  }

  // The characters of the bytes at pos (one, or two for a pair the page lacks), moving pos past
  // them; the rules are ReadCodePage's.
  int Step(std::string_view bytes, std::size_t& pos, char32_t (&read)[2]) const {
    const auto b = static_cast<std::uint8_t>(bytes[pos++]);
    if (rowOf_[b] < 0) {
      read[0] = singles_[b] != kNone ? singles_[b] : StandInOfByte(b);
      return 1;
    }
    read[0] = StandInOfByte(b);
    if (pos == bytes.size()) return 1;
    const auto t = static_cast<std::uint8_t>(bytes[pos]);
    const char32_t pair = rows_[static_cast<std::size_t>(rowOf_[b])][t];
    if (pair != kNone) {
      read[0] = pair;
      ++pos;
      return 1;
    }
    if (!trail_[t]) return 1;
    ++pos;
    read[1] = t < 0x80 ? char32_t{t} : StandInOfByte(t);
    return 2;
  }

  // kOk when bytes read back as utf8, character by character; else bytes is cut before the
  // characters that read back otherwise, and the first of them is named.
  TextConversion ReadsBack(std::string_view utf8, std::string& bytes) const {
    std::size_t at = 0;
    std::size_t textAt = 0;
    char32_t read[2];
    while (at < bytes.size()) {
      const std::size_t start = at;
      const std::size_t textStart = textAt;
      const int count = Step(bytes, at, read);
      for (int i = 0; i < count; ++i) {
        char32_t cp = 0;
        if (!NextCodePoint(utf8, textAt, cp) || cp != read[i]) {
          std::size_t first = textStart;
          NextCodePoint(utf8, first, cp);
          bytes.resize(start);
          return {TextConversion::kUnrepresentable, cp};
        }
      }
    }
    return {};
  }

  std::string name_;
  std::array<char32_t, 256> singles_;            // a byte's character, kNone for no character alone
  std::array<std::int16_t, 256> rowOf_;          // a lead byte's row in rows_, -1 for other bytes
  std::vector<std::array<char32_t, 256>> rows_;  // the characters of a lead byte's pairs
  std::array<bool, 256> trail_{};                // bytes that end some pair of the page
  std::unordered_map<char32_t, std::uint16_t> bytesOf_;  // a byte, or lead << 8 | second byte
};

std::atomic<const CodePage*> g_inPlace{nullptr};

}  // namespace

const CodePage& Windows1252() {
  static const Windows1252Page page;
  return page;
}

std::unique_ptr<CodePage> ReadCodePage(const CodePageTable& table) {
  return std::make_unique<TablePage>(table);
}

char32_t StandInOfByte(std::uint8_t byte) {
  return kStandInBase + byte;
}

bool ByteOfStandIn(char32_t codePoint, std::uint8_t& byte) {
  if (codePoint < kStandInBase + 0x80 || codePoint > kStandInBase + 0xFF) return false;
  byte = static_cast<std::uint8_t>(codePoint - kStandInBase);
  return true;
}

const CodePage& ClassicCodePage() {
  if (const CodePage* page = g_inPlace.load()) return *page;
  static const std::unique_ptr<CodePage> system = [] {
    const CodePageTable* table = SystemCodePageTable();
    return table != nullptr ? ReadCodePage(*table) : nullptr;
  }();
  return system ? *system : Windows1252();
}

void UseClassicCodePage(const CodePage* page) {
  g_inPlace.store(page);
}

char32_t CodePointOfByte(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

bool ByteOfCodePoint(char32_t codePoint, std::uint8_t& byte) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    byte = static_cast<std::uint8_t>(codePoint);
    return true;
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == codePoint) {
      byte = static_cast<std::uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string BytesToUtf8(std::string_view bytes) {
  std::string out;
  Windows1252().ToUtf8(bytes, out);
  return out;
}

bool NextCodePoint(std::string_view s, std::size_t& pos, char32_t& codePoint) {
  if (pos >= s.size()) return false;
  const auto lead = static_cast<std::uint8_t>(s[pos]);
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  if (s.size() - pos < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(s[pos + i]);
    if ((next & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  codePoint = cp;
  pos += length;
  return true;
}

namespace {

// Where the ASCII at the start of text ends; eight bytes a step.
std::size_t AsciiEnd(std::string_view text) {
  std::size_t pos = 0;
  for (; pos + 8 <= text.size(); pos += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + pos, 8);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos;
}

}  // namespace

bool IsAscii(std::string_view text) {
  return AsciiEnd(text) == text.size();
}

bool IsValidUtf8(std::string_view text) {
  std::size_t pos = AsciiEnd(text);
  char32_t cp = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
    } else if (!NextCodePoint(text, pos, cp)) {
      return false;
    }
  }
  return true;
}

char32_t NextCharacter(std::string_view text, std::size_t& pos) {
  char32_t cp = 0;
  if (NextCodePoint(text, pos, cp)) return cp;
  return CodePointOfByte(static_cast<std::uint8_t>(text[pos++]));
}

TextConversion Utf8ToBytes(std::string_view utf8, std::string& out) {
  return Windows1252().FromUtf8(utf8, out);
}

std::string CodePointName(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

}  // namespace kvl
