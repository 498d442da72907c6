// How the messages name a text a document cannot store, from the string table.
#pragma once

#include <string>

#include "core/document_texts.h"
#include "lifecycle/refused_text.h"

namespace kvl {

// "title", "master password".
std::string FieldText(TextField field);

// What is wrong with the text: 'The title of the item "Банк" has the character U+0411 (Б), which
// a document with classic protection cannot hold.'
std::string RefusalText(const RefusedText& text);

}  // namespace kvl
