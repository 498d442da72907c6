// Classic documents' code page on POSIX systems: Windows-1252, as on Western Windows systems.
#include "core/code_page.h"

namespace kvl {

const CodePageTable* SystemCodePageTable() {
  return nullptr;
}

}  // namespace kvl
