/*
 * Builds a SkinDescription. BaseSkin fills it from string table entries. LoadSkinDescription then
 * uses the SkinFiles callbacks to decide whether a skin folder's skin.ini is laid over it with
 * ApplySkinIni. Only the font keys keep the earlier value when absent or "no". Colours, rectangles
 * and the transparent colour always take the parsed value, so an absent one becomes black or an
 * empty rectangle.
 */
#include "skins/skin_loading.h"

#include <utility>

namespace kvl::skins {
namespace {

// The "no" keys: absent, or exactly "no", both mean "keep what is there".
std::optional<std::string> GivenValue(const IniText& ini, const char* section, const char* key) {
  std::optional<std::string> value = ini.Value(section, key);
  // Only the exact text "no" counts as not given. An empty value still overwrites, giving an empty
  // font name, size 0 or black.
  if (value && IsNo(*value)) return std::nullopt;
  return value;
}

void OverlayFont(SkinFont& font, const IniText& ini, const char* section, const char* nameKey,
                 const char* sizeKey, const char* colorKey) {
  if (auto name = GivenValue(ini, section, nameKey)) font.Name = std::move(*name);
  if (auto size = GivenValue(ini, section, sizeKey)) font.Size = ParseNumber(*size);
  if (auto color = GivenValue(ini, section, colorKey)) font.Color = ParseColor(*color);
}

SkinRect RectOf(const IniText& ini, const char* section, const char* key) {
  // An absent key parses like an empty text: all four fields are 0, so the control is hidden.
  return ParseRect(ini.Value(section, key).value_or(std::string()));
}

Rgb ColorOf(const IniText& ini, const char* section, const char* key) {
  return ParseColor(ini.Value(section, key).value_or(std::string()));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder + "\\" + name;
}

}  // namespace

SkinDescription BaseSkin(const EntryText& entry) {
  SkinDescription skin;
  // Each entry is read in skin.ini syntax, so a missing entry (empty text) gives black or an
  // empty, hidden rectangle.
  const auto color = [&](int id) { return ParseColor(entry(id)); };
  const auto rect = [&](int id) { return ParseRect(entry(id)); };

  skin.TransColor = color(101);
  skin.WindowFont = {entry(102), ParseNumber(entry(103)), color(104)};
  skin.TreeFont = skin.WindowFont;
  skin.TreeRect = rect(105);
  skin.TreeColor = color(106);
  skin.HotspotRect(Hotspot::Min) = rect(107);
  skin.HotspotRect(Hotspot::Close) = rect(108);
  skin.FieldRect(Field::Title) = rect(109);
  skin.FieldRect(Field::Name) = rect(110);
  skin.FieldRect(Field::Pass) = rect(111);
  skin.FieldRect(Field::Date) = rect(112);
  skin.FieldRect(Field::Find) = rect(113);
  skin.FieldColor(Field::Title) = color(114);
  skin.FieldColor(Field::Name) = color(115);
  skin.FieldColor(Field::Pass) = color(116);
  skin.FieldColor(Field::Date) = color(117);
  skin.FieldColor(Field::Find) = color(118);
  skin.HotspotRect(Hotspot::Find) = rect(119);
  skin.HotspotRect(Hotspot::New) = rect(120);
  skin.HotspotRect(Hotspot::Open) = rect(121);
  skin.HotspotRect(Hotspot::Save) = rect(122);
  skin.HotspotRect(Hotspot::Add) = rect(123);
  skin.HotspotRect(Hotspot::Edit) = rect(124);
  skin.HotspotRect(Hotspot::Del) = rect(125);
  skin.HotspotRect(Hotspot::Sys) = rect(126);
  // Entries 127 to 129 give the tree font its own name, size and colour, replacing the copy of the
  // window font.
  skin.TreeFont = {entry(127), ParseNumber(entry(128)), color(129)};
  return skin;
}

void ApplySkinIni(SkinDescription& skin, const IniText& ini, const std::string& skinFolder,
                  const std::function<bool(const std::string&)>& fileExists) {
  // A file key counts only when its value is non-empty and the file exists in the skin folder;
  // otherwise the base picture or icon stays.
  const auto existingFile = [&](const char* key) -> std::optional<std::string> {
    const std::optional<std::string> name = ini.Value("General", key);
    if (!name || name->empty()) return std::nullopt;
    std::string path = JoinPath(skinFolder, *name);
    if (!fileExists(path)) return std::nullopt;
    return path;
  };

  if (auto picture = existingFile("Main")) skin.PictureFile = std::move(*picture);
  skin.TransColor = ColorOf(ini, "General", "TransColor");
  for (std::size_t slot = 0; slot < kIconCount; ++slot) {
    // Slots without a key keep the base icon whatever skin.ini holds.
    if (kIconSlots[slot].Key == nullptr) continue;
    if (auto icon = existingFile(kIconSlots[slot].Key)) skin.IconFiles[slot] = std::move(*icon);
  }

  OverlayFont(skin.WindowFont, ini, "Font", "Name", "Size", "Color");
  // The tree font starts from the window font as this skin.ini left it. Passlist keys that are
  // absent or "no" therefore inherit the skin's window font, not the base tree font.
  skin.TreeFont = skin.WindowFont;
  OverlayFont(skin.TreeFont, ini, "Passlist", "FontName", "FontSize", "FontColor");
  skin.TreeRect = RectOf(ini, "Passlist", "Position");
  skin.TreeColor = ColorOf(ini, "Passlist", "Color");

  for (std::size_t i = 0; i < kHotspotCount; ++i) {
    skin.Hotspots[i] = RectOf(ini, "Buttons", kHotspotKeys[i]);
  }
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    skin.FieldRects[i] = RectOf(ini, kFieldSections[i], "Position");
  }
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    skin.FieldColors[i] = ColorOf(ini, kFieldSections[i], "Color");
  }
}

std::string SkinFolder(const std::string& skinsFolder, const std::string& skinName) {
  return JoinPath(skinsFolder, skinName);
}

SkinDescription LoadSkinDescription(const std::string& skinsFolder, std::string& skinName,
                                    const EntryText& entry, const SkinFiles& files) {
  const std::string folder = SkinFolder(skinsFolder, skinName);
  // The folder is checked before anything else, so a vanished skin's name is cleared even though
  // the base skin is returned either way.
  if (!skinName.empty() && !files.FolderExists(folder)) skinName.clear();

  SkinDescription skin = BaseSkin(entry);
  if (skinName.empty()) return skin;
  const std::string iniPath = JoinPath(folder, "skin.ini");
  if (!files.FileExists(iniPath)) return skin;
  const std::optional<std::string> text = files.ReadFile(iniPath);
  if (!text) return skin;
  ApplySkinIni(skin, IniText(*text), folder, files.FileExists);
  return skin;
}

}  // namespace kvl::skins
