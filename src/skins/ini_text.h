// An ini file of the Windows profile kind, read from its bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvl::skins {

// The text of a skin's file (skin.ini, info.txt) as UTF-8: a file written in UTF-8 as it is,
// without the mark editors put first; an older one in the classic code page, as classic
// documents of its day (the Windows that read it took its bytes in the system's 8-bit page).
std::string SkinFileText(std::string_view bytes);

// Follows the rules of the Windows profile functions, so a skin reads the same here as it did
// through them: "[name]" opens a section, "key=value" lines fill it, names match without regard
// to (ASCII) case, blanks around names and values are dropped, a value in matching quotes loses
// them, and only the first section of a name and the first key of a name in it count. Lines of
// any other shape (comments among them) are ignored, as are keys before the first section.
class IniText {
 public:
  IniText() = default;
  // bytes: the file, read as SkinFileText.
  explicit IniText(std::string_view bytes);

  // The value, cut between characters to at most kMaxValueLength bytes of UTF-8; nothing when
  // the key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

 private:
  struct Key {
    std::string Name;
    std::string Value;
  };
  struct Section {
    std::string Name;
    std::vector<Key> Keys;
  };
  std::vector<Section> sections_;
};

}  // namespace kvl::skins
