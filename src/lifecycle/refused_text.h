// A text that a save of the open document met and its format cannot store, and where it is.
#pragma once

#include <string>

#include "core/document_texts.h"
#include "core/pass_list.h"

namespace kvl {

struct RefusedText {
  TextRefusal refusal;
  // The title of the item the text is in, for the four item texts; empty for the document's own.
  std::string title;
  explicit operator bool() const { return static_cast<bool>(refusal); }
};

// The first text a save of document, in its format, refuses (none when it saves).
RefusedText RefusedTextOf(const TPassList& document);

}  // namespace kvl
