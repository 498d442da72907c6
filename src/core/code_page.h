// Texts inside the programs are UTF-8. A classic document (and a strong one of version 5) holds
// them as bytes of the system's 8-bit code page (single bytes, or double bytes on Chinese,
// Japanese and Korean systems): these convert between the two at the document file, the one
// place where a classic document's texts change encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kvl {

void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes the UTF-8 sequence at pos and moves pos past it. False (pos unchanged) on a sequence
// that is cut short, overlong, a surrogate or above U+10FFFF.
bool NextCodePoint(std::string_view utf8, std::size_t& pos, char32_t& codePoint);

bool IsValidUtf8(std::string_view text);

// No byte from 0x80 up: the same text in UTF-8 and in every code page.
bool IsAscii(std::string_view text);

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
// converts back to the same bytes, so a document opened and saved unchanged is the same file:
// ToUtf8 of any bytes is valid UTF-8 of at most three bytes a byte, and FromUtf8 takes it back.
// FromUtf8 gives only bytes that read back as the very text given, so nothing is ever stored as
// a look-alike or a "?".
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

// A system's own conversion table of a code page whose characters are single bytes, or a lead
// byte and a second byte, asked one character at a time.
class CodePageTable {
 public:
  virtual ~CodePageTable() = default;
  // "Windows-932", for messages.
  virtual std::string Name() const = 0;
  // True when byte begins a character of two bytes.
  virtual bool IsLeadByte(std::uint8_t byte) const = 0;
  // The one character that bytes (a single byte, or a lead byte and the byte after it) stand
  // for; false when the page defines none.
  virtual bool ToCodePoint(std::string_view bytes, char32_t& codePoint) const = 0;
  // The bytes of codePoint itself, never of a look-alike; false when the page has none.
  virtual bool ToBytes(char32_t codePoint, std::string& bytes) const = 0;
};

// A code page read whole from table when it is made; conversions ask the table nothing more.
// A character of the page is a byte or a pair of bytes whose character converts back to the same
// bytes; ASCII is always itself. Bytes that are no character of the page, so that a document
// holding them still opens and saves unchanged:
// - a lead byte whose pair with the next byte is none (undefined, or a second spelling of a
//   character the page writes otherwise) becomes its stand-in, and so does that next byte when
//   it can end a pair of the page (a byte below 0x80 stays itself); a lead byte before any other
//   byte, or at the end, becomes its stand-in alone, and the byte after it starts the next
//   character;
// - any other byte from 0x80 up that is no character becomes its stand-in.
// The stand-in of byte b is U+F7E0 + b (U+F860 for 0x80 to U+F8DF for 0xFF): private use, clear
// of the ranges where the double-byte pages of Windows put their user-defined characters (up to
// U+F848) and their undefined single bytes (from U+F8F0). Should a page give a character of its
// own in that range, those bytes read as stand-ins too. A stand-in converts back to its byte when
// the bytes then read back the same: not before a byte that would make a pair with it, nor for a
// byte that is a character.
std::unique_ptr<CodePage> ReadCodePage(const CodePageTable& table);

// The stand-in of a byte from 0x80 up, and the byte of a stand-in (false for any other character).
char32_t StandInOfByte(std::uint8_t byte);
bool ByteOfStandIn(char32_t codePoint, std::uint8_t& byte);

// The system's 8-bit code page that classic documents are written in: the page put in place for
// tests, else the platform's (SystemCodePageTable), else Windows-1252.
const CodePage& ClassicCodePage();

// The table of the system's 8-bit code page, from src/platform: on Windows the ANSI code page of
// the system locale, null where that is Windows-1252; null natively, where classic documents are
// Windows-1252.
const CodePageTable* SystemCodePageTable();

// Puts page in place of the system's for classic documents, for tests that read and write the
// documents of other systems; nullptr gives the system's back. The page must outlive its use.
void UseClassicCodePage(const CodePage* page);

// The Windows-1252 character of a byte, and the byte of a character (false when there is none).
char32_t CodePointOfByte(std::uint8_t byte);
bool ByteOfCodePoint(char32_t codePoint, std::uint8_t& byte);

// Windows-1252 bytes as UTF-8 text, and back.
std::string BytesToUtf8(std::string_view bytes);
TextConversion Utf8ToBytes(std::string_view utf8, std::string& out);

}  // namespace kvl
