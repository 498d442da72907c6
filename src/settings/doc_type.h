// The shell registration of the document type: ".kvl" belongs to the file type "Korvale.kvl",
// which opens documents with the running program. Another type that owned ".kvl" before is kept
// in ".kvl"'s value "Korvale back" and handed back when Korvale lets go.
#pragma once

#include <string>

#include "settings/key_store.h"

namespace kvl {

struct DocumentTypeTexts {
  std::string ProgramPath;  // full path of the running program file
  std::string TypeName;     // "Korvale document"
  std::string OpenVerb;     // "&Open"
};

// Both work on the class root; keys that cannot be opened are skipped silently.
void RegisterDocumentType(KeyStore& classes, const DocumentTypeTexts& texts);
void UnregisterDocumentType(KeyStore& classes);

}  // namespace kvl
