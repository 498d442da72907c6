// How each document version stores its texts, and what a save must refuse. Inside the programs
// every text is UTF-8; a classic document (version 4) and a strong one of version 5 hold the
// bytes of the classic code page, a strong one of version 6 holds UTF-8 itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/pass_list.h"

namespace kvl {

// True when the texts of a document of this version are stored as UTF-8.
bool StoresUtf8(std::uint8_t version);

// The version a document of header's format is written as.
std::uint8_t VersionWritten(DocumentFormat format);

// A text as stored in a document of version: replaces stored. False when the classic code page
// cannot hold it or it is not valid UTF-8.
bool TextToStore(std::uint8_t version, std::string_view utf8, std::string& stored);

// A stored text as UTF-8: replaces utf8 (reserve three bytes a byte first when the text is a
// secret). False for a version-6 text that is not valid UTF-8, which only damage makes.
bool StoredText(std::uint8_t version, std::string_view stored, std::string& utf8);

// The same without a copy where none is needed (ASCII, or UTF-8 kept as it is): the text itself,
// else its conversion in scratch. Empty optional where the functions above return false.
std::optional<std::string_view> TextToStoreView(std::uint8_t version, std::string_view utf8,
                                                std::string& scratch);
std::optional<std::string_view> StoredTextView(std::uint8_t version, std::string_view stored,
                                               std::string& scratch);

// The texts a save asks for: those of the header and the items, and the master password.
enum class TextField { kTitle, kUser, kPassword, kComment, kUserName, kPassHint, kMasterPassword };

// "title", "master password", for messages.
std::string_view TextFieldName(TextField field);

// A password or the master password: a message about it names no character of it.
bool IsSecretField(TextField field);

// The first text a save of header's format cannot store, or none.
struct TextRefusal {
  enum Reason {
    kNone,
    kInvalidUtf8,    // not UTF-8 at all: a caller's fault
    kNotInCodePage,  // a classic document: codePoint has no byte in the classic code page
    kTooLong,        // a strong document: more than kShortTextMax bytes of UTF-8
  } reason = kNone;
  TextField field = TextField::kTitle;
  std::size_t item = 0;  // index in the item source, for the four item texts
  char32_t codePoint = 0;
  explicit operator bool() const { return reason != kNone; }
};

// Every text is checked, the master password too (whose length rules stay PasswordRejected's).
// Classic texts longer than kShortTextMax bytes in the code page are cut, as they always were.
TextRefusal FindRefusedText(const DocumentHeader& header, std::string_view password,
                            const ItemSource& items);

}  // namespace kvl
