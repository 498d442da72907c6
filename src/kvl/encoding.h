// Document texts are Windows-1252 bytes; everything kvl reads or writes is UTF-8. This converts
// between the two so that every one of the 256 byte values survives a trip out and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvl::cli {

// The character of a document byte. The five bytes Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, as Windows converts them.
char32_t CodePointOfByte(std::uint8_t byte);

// The document byte of a character; false when Windows-1252 has none for it.
bool ByteOfCodePoint(char32_t codePoint, std::uint8_t& byte);

void AppendUtf8(std::string& out, char32_t codePoint);

// Document bytes as UTF-8 text.
std::string BytesToUtf8(std::string_view bytes);

// Decodes the UTF-8 sequence at pos and moves pos past it. False (pos unchanged) on a sequence
// that is cut short, overlong, a surrogate or above U+10FFFF.
bool NextCodePoint(std::string_view utf8, std::size_t& pos, char32_t& codePoint);

bool IsValidUtf8(std::string_view text);

struct Utf8ToBytesResult {
  enum Status { kOk, kInvalidUtf8, kUnrepresentable } status = kOk;
  char32_t codePoint = 0;  // the character Windows-1252 cannot hold, for kUnrepresentable
};

// UTF-8 text as document bytes. On failure out holds the bytes converted so far.
Utf8ToBytesResult Utf8ToBytes(std::string_view utf8, std::string& out);

// A password typed at a UTF-8 terminal, as the document bytes the program would have made of it:
// the Windows-1252 bytes when the text is valid UTF-8 of characters that code page holds (typing
// "ä" gives byte E4), else the typed bytes unchanged.
std::string TypedPasswordBytes(std::string_view typed);

// "U+20AC" for messages.
std::string CodePointName(char32_t codePoint);

}  // namespace kvl::cli
