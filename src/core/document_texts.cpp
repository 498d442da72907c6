#include "core/document_texts.h"

#include "core/burn.h"
#include "core/code_page.h"
#include "core/document_format.h"

namespace kvl {
namespace {

TextRefusal Check(std::uint8_t version, std::string_view utf8, TextField field, std::size_t item,
                  std::string& scratch) {
  if (StoresUtf8(version)) {
    // Cutting would split a character, and the master password's length is PasswordRejected's.
    if (field != TextField::kMasterPassword && utf8.size() > kShortTextMax) {
      return {TextRefusal::kTooLong, field, item, 0};
    }
    if (!IsAscii(utf8) && !IsValidUtf8(utf8)) return {TextRefusal::kInvalidUtf8, field, item, 0};
    return {};
  }
  if (IsAscii(utf8)) return {};  // every page holds ASCII: most texts need no conversion
  const TextConversion result = ClassicCodePage().FromUtf8(utf8, scratch);
  switch (result.status) {
    case TextConversion::kOk: return {};
    case TextConversion::kInvalidUtf8: return {TextRefusal::kInvalidUtf8, field, item, 0};
    case TextConversion::kUnrepresentable:
      return {TextRefusal::kNotInCodePage, field, item, result.codePoint};
  }
  return {};
}

}  // namespace

bool StoresUtf8(std::uint8_t version) {
  return version >= kStrongDocumentVersion;
}

std::uint8_t VersionWritten(DocumentFormat format) {
  return format == DocumentFormat::kStrong ? kStrongDocumentVersion : kDocumentVersion;
}

std::optional<std::string_view> TextToStoreView(std::uint8_t version, std::string_view utf8,
                                                std::string& scratch) {
  if (IsAscii(utf8)) return utf8;
  if (StoresUtf8(version)) return IsValidUtf8(utf8) ? std::optional(utf8) : std::nullopt;
  if (ClassicCodePage().FromUtf8(utf8, scratch).status != TextConversion::kOk) return {};
  return std::string_view(scratch);
}

std::optional<std::string_view> StoredTextView(std::uint8_t version, std::string_view stored,
                                               std::string& scratch) {
  if (IsAscii(stored)) return stored;
  if (StoresUtf8(version)) return IsValidUtf8(stored) ? std::optional(stored) : std::nullopt;
  ClassicCodePage().ToUtf8(stored, scratch);
  return std::string_view(scratch);
}

bool TextToStore(std::uint8_t version, std::string_view utf8, std::string& stored) {
  if (StoresUtf8(version) || IsAscii(utf8)) {
    stored.assign(utf8);
    return StoresUtf8(version) ? IsValidUtf8(utf8) : true;
  }
  return ClassicCodePage().FromUtf8(utf8, stored).status == TextConversion::kOk;
}

bool StoredText(std::uint8_t version, std::string_view stored, std::string& utf8) {
  if (StoresUtf8(version) || IsAscii(stored)) {
    utf8.assign(stored);
    return !StoresUtf8(version) || IsValidUtf8(stored);
  }
  ClassicCodePage().ToUtf8(stored, utf8);
  return true;
}

bool IsSecretField(TextField field) {
  return field == TextField::kPassword || field == TextField::kMasterPassword;
}

std::string_view TextFieldName(TextField field) {
  switch (field) {
    case TextField::kTitle: return "title";
    case TextField::kUser: return "user";
    case TextField::kPassword: return "password";
    case TextField::kComment: return "comment";
    case TextField::kUserName: return "user name";
    case TextField::kPassHint: return "password hint";
    case TextField::kMasterPassword: return "master password";
  }
  return "text";
}

TextRefusal FindRefusedText(const DocumentHeader& header, std::string_view password,
                            const ItemSource& items) {
  const std::uint8_t version = VersionWritten(header.Format);
  SecretText scratch;
  scratch.text.reserve(3 * kShortTextMax);  // sized once: a password may pass through it
  if (auto r = Check(version, password, TextField::kMasterPassword, 0, scratch.text)) return r;
  if (auto r = Check(version, header.UserName, TextField::kUserName, 0, scratch.text)) return r;
  if (auto r = Check(version, header.PassHint, TextField::kPassHint, 0, scratch.text)) return r;
  for (std::size_t i = 0; i < items.Count(); ++i) {
    const ItemView item = items.Item(i);
    const std::pair<std::string_view, TextField> texts[] = {{item.Title, TextField::kTitle},
                                                            {item.User, TextField::kUser},
                                                            {item.Password, TextField::kPassword},
                                                            {item.Comment, TextField::kComment}};
    for (const auto& [text, field] : texts) {
      if (auto r = Check(version, text, field, i, scratch.text)) return r;
    }
  }
  return {};
}

}  // namespace kvl
