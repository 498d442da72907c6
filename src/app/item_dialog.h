// TfrmInsert and TfrmEdit: the four texts of a password item.
#pragma once

#include <windows.h>

#include <string>

#include "core/pass_list.h"

namespace kvl {

struct ItemTexts {
  std::string Title;
  std::string User;
  std::string Comment;
  std::string Password;
};

// Insert (original null) or edit (original: the item's texts as they were). True when
// confirmed; texts then holds what was typed, each at most 255 bytes of UTF-8 unless left as the
// item had it.
bool ShowItemDialog(HWND owner, const TPassList& document, const ItemTexts* original,
                    ItemTexts& texts);

}  // namespace kvl
