#include "lifecycle/refusal_texts.h"

#include "core/code_page.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {

std::string FieldText(TextField field) {
  switch (field) {
    case TextField::kTitle: return win::LoadText(IDS_FIELD_TITLE);
    case TextField::kUser:
    case TextField::kUserName: return win::LoadText(IDS_FIELD_USER);
    case TextField::kPassword: return win::LoadText(IDS_FIELD_PASSWORD);
    case TextField::kComment: return win::LoadText(IDS_FIELD_COMMENT);
    case TextField::kPassHint: return win::LoadText(IDS_FIELD_HINT);
    case TextField::kMasterPassword: return win::LoadText(IDS_FIELD_MASTER);
  }
  return {};
}

std::string RefusalText(const RefusedText& text) {
  const std::string field = FieldText(text.refusal.field);
  const std::string where =
      text.refusal.field <= TextField::kComment
          ? win::FormatText(IDS_REFUSED_IN_ITEM, field.c_str(), text.title.c_str())
          : win::FormatText(IDS_REFUSED_IN_DOCUMENT, field.c_str());
  if (text.refusal.reason == TextRefusal::kTooLong) {
    return win::FormatText(IDS_REFUSED_TOO_LONG, where.c_str(), static_cast<int>(kShortTextMax));
  }
  // No piece of a password is shown.
  if (IsSecretField(text.refusal.field)) {
    return win::FormatText(IDS_REFUSED_SECRET_CHARACTER, where.c_str());
  }
  std::string character;
  AppendUtf8(character, text.refusal.codePoint);
  return win::FormatText(IDS_REFUSED_CHARACTER, where.c_str(),
                         CodePointName(text.refusal.codePoint).c_str(), character.c_str());
}

}  // namespace kvl
