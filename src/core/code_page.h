// Texts inside the programs are UTF-8. A classic document (and a strong one of version 5) holds
// them as bytes of an 8-bit code page: these convert between the two at the document file, the
// one place where a classic document's texts change encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvl {

void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes the UTF-8 sequence at pos and moves pos past it. False (pos unchanged) on a sequence
// that is cut short, overlong, a surrogate or above U+10FFFF.
bool NextCodePoint(std::string_view utf8, std::size_t& pos, char32_t& codePoint);

bool IsValidUtf8(std::string_view text);

// The character at pos of a text that ought to be UTF-8 but may not be (one a plug-in handed
// over, a damaged one): a valid sequence is decoded, any other byte read as its Windows-1252
// character, as texts were written before they were UTF-8. Moves pos past what it read.
char32_t NextCharacter(std::string_view text, std::size_t& pos);

// "U+20AC" for messages.
std::string CodePointName(char32_t codePoint);

// What became of a text converted from UTF-8 to a code page.
struct TextConversion {
  enum Status { kOk, kInvalidUtf8, kUnrepresentable } status = kOk;
  char32_t codePoint = 0;  // the character the code page cannot hold, for kUnrepresentable
};

// The code page of classic documents. Every byte string a document holds has a UTF-8 form that
// converts back to the same bytes, so a document opened and saved unchanged is the same file.
// A double-byte page fits behind the same two calls: its bytes come in pairs, its UTF-8 does not.
class CodePage {
 public:
  virtual ~CodePage() = default;
  // "Windows-1252", for messages.
  virtual std::string_view Name() const = 0;
  // Replaces utf8 with the text of bytes. Callers that hold secrets reserve utf8 first, three
  // bytes for each byte, so that it never grows.
  virtual void ToUtf8(std::string_view bytes, std::string& utf8) const = 0;
  // Replaces bytes with the code page's form of utf8; on failure bytes holds what was converted
  // before the character that stopped it.
  virtual TextConversion FromUtf8(std::string_view utf8, std::string& bytes) const = 0;
};

// Windows-1252, the page of Western systems, the same on every platform: the five bytes it
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value,
// as Windows converts them, so all 256 byte values survive a trip through UTF-8.
const CodePage& Windows1252();

// The system's 8-bit code page that classic documents are written in.
const CodePage& ClassicCodePage();

// The Windows-1252 character of a byte, and the byte of a character (false when there is none).
char32_t CodePointOfByte(std::uint8_t byte);
bool ByteOfCodePoint(char32_t codePoint, std::uint8_t& byte);

// Windows-1252 bytes as UTF-8 text, and back.
std::string BytesToUtf8(std::string_view bytes);
TextConversion Utf8ToBytes(std::string_view utf8, std::string& out);

}  // namespace kvl
