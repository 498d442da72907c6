#include "core/code_page.h"

#include <array>
#include <cstdio>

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

}  // namespace

const CodePage& Windows1252() {
  static const Windows1252Page page;
  return page;
}

// Windows-1252 everywhere for now. Korvale on Windows will give its system locale's ANSI page here
// (GetACP answers UTF-8 once the manifest sets it), converted by the system, double-byte pages
// included.
const CodePage& ClassicCodePage() {
  return Windows1252();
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

bool IsValidUtf8(std::string_view text) {
  std::size_t pos = 0;
  char32_t cp = 0;
  while (pos < text.size()) {
    if (!NextCodePoint(text, pos, cp)) return false;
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
