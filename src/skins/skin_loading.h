// The order in which a skin is put together: the base skin first, then what the skin folder's
// skin.ini says. Pure rules over texts; the Skin class (skin.h) does the reading and the drawing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "skins/ini_text.h"
#include "skins/skin_description.h"

namespace kvl::skins {

// String table entries holding the base skin's values, in skin.ini syntax.
inline constexpr int kFirstBaseSkinEntry = 101;
inline constexpr int kLastBaseSkinEntry = 129;

// The base skin's transparent colour; the base picture's region is always made with it.
inline constexpr Rgb kBaseTransColor{128, 0, 128};

// Gives the text of a string table entry, empty when there is none.
using EntryText = std::function<std::string(int id)>;

// The base skin from entries 101 to 129; everything they do not name is hidden and black.
SkinDescription BaseSkin(const EntryText& entry);

// Lays skin.ini over a base skin: picture and icon files of the skin folder that exist, fonts,
// then the item tree, hotspots and fields, each of the latter with its default when absent.
void ApplySkinIni(SkinDescription& skin, const IniText& ini, const std::string& skinFolder,
                  const std::function<bool(const std::string&)>& fileExists);

// What loading needs to look at on disk.
struct SkinFiles {
  std::function<bool(const std::string&)> FolderExists;
  std::function<bool(const std::string&)> FileExists;
  // The whole file; nothing when it cannot be read.
  std::function<std::optional<std::string>(const std::string&)> ReadFile;
};

// The folder of the skin of that name.
std::string SkinFolder(const std::string& skinsFolder, const std::string& skinName);

// The skin named skinName, or the base skin for an empty name. A name whose folder is missing is
// cleared, so that the next save of the settings stores the base skin. A folder without a
// readable skin.ini gives the base skin and keeps the name.
SkinDescription LoadSkinDescription(const std::string& skinsFolder, std::string& skinName,
                                    const EntryText& entry, const SkinFiles& files);

}  // namespace kvl::skins
