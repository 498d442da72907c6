// What a skin says about the main window: fonts, colours, the places of hotspots, fields and the
// item tree, and where its picture and icons come from. Built by the loading rules
// (skin_loading.h) and turned into Windows objects by the Skin class (skin.h).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "skins/skin_values.h"

namespace kvl::skins {

// The hotspots a skin places, in the order of the keys of section Buttons.
enum class Hotspot {
  Min,
  Close,
  Sys,
  Find,
  New,
  Open,
  Save,
  Saveas,
  CloseFile,
  Quit,
  Undo,
  Redo,
  Copy,
  Add,
  Edit,
  Del,
  Report,
  Clear,
  Mintor,
  Option,
  Check,
  Skin,
  Help,
  About,
};
inline constexpr std::size_t kHotspotCount = 24;
inline constexpr std::array<const char*, kHotspotCount> kHotspotKeys = {
    "Min",       "Close", "Sys",    "Find",   "New",   "Open", "Save", "Saveas",
    "CloseFile", "Quit",  "Undo",   "Redo",   "Copy",  "Add",  "Edit", "Del",
    "Report",    "Clear", "Mintor", "Option", "Check", "Skin", "Help", "About"};

// The fields a skin places; each key is also the name of the field's section.
enum class Field { Title, Name, Pass, Date, Comment, Find };
inline constexpr std::size_t kFieldCount = 6;
inline constexpr std::array<const char*, kFieldCount> kFieldSections = {"Title", "Name",    "Pass",
                                                                        "Date",  "Comment", "Find"};

// The icon list: 30 images of 16 x 16 pixels. Slots 0 to 16 have a picture of their own in the
// program; the rest start as "Empty".
inline constexpr int kIconSize = 16;
inline constexpr std::size_t kIconCount = 30;
struct IconSlot {
  const char* Resource;  // the base skin's bitmap resource
  const char* Key;       // the key of section General that replaces it; null for none
};
inline constexpr std::array<IconSlot, kIconCount> kIconSlots = {{
    {"WhiteLeaf", nullptr}, {"RedLeaf", nullptr}, {"YellowLeaf", nullptr}, {"GreenLeaf", nullptr},
    {"Mintor", nullptr},    {"New", "New"},       {"Open", "Open"},        {"Save", "Save"},
    {"User", "User"},       {"Undo", "Undo"},     {"Redo", "Redo"},        {"Copy", "Copy"},
    {"Insert", "Add"},      {"Edit", "Edit"},     {"Delete", "Delete"},    {"Options", "Options"},
    {"Help", "Help"},       {"Empty", "Close"},   {"Empty", "Saveas"},     {"Empty", "Quit"},
    {"Empty", "Report"},    {"Empty", "Clear"},   {"Empty", "Update"},     {"Empty", nullptr},
    {"Empty", "About"},     {"Empty", "Check"},   {"Empty", nullptr},      {"Empty", "Skin"},
    {"Empty", "Web"},       {"Empty", "Mail"},
}};

struct SkinFont {
  std::string Name;
  int Size = 0;  // points
  Rgb Color;

  friend bool operator==(const SkinFont&, const SkinFont&) = default;
};

struct SkinDescription {
  // Full path of the picture's bitmap file; empty for the base picture.
  std::string PictureFile;
  // Full path of each slot's bitmap file; empty for the base icon.
  std::array<std::string, kIconCount> IconFiles;

  Rgb TransColor;
  SkinFont WindowFont;
  SkinFont TreeFont;
  SkinRect TreeRect;
  Rgb TreeColor;
  std::array<SkinRect, kHotspotCount> Hotspots{};
  std::array<SkinRect, kFieldCount> FieldRects{};
  std::array<Rgb, kFieldCount> FieldColors{};

  const SkinRect& HotspotRect(Hotspot h) const { return Hotspots[static_cast<std::size_t>(h)]; }
  SkinRect& HotspotRect(Hotspot h) { return Hotspots[static_cast<std::size_t>(h)]; }
  const SkinRect& FieldRect(Field f) const { return FieldRects[static_cast<std::size_t>(f)]; }
  SkinRect& FieldRect(Field f) { return FieldRects[static_cast<std::size_t>(f)]; }
  const Rgb& FieldColor(Field f) const { return FieldColors[static_cast<std::size_t>(f)]; }
  Rgb& FieldColor(Field f) { return FieldColors[static_cast<std::size_t>(f)]; }
};

}  // namespace kvl::skins
