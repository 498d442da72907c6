#include "options/option_rules.h"

#include "fill/fill_style.h"
#include "settings/fill_hotkey.h"

namespace kvl {
namespace {

// The modifier bits of the stored hotkey, and those of the hotkey control, pair by pair.
struct ModifierPair {
  std::uint16_t stored;
  std::uint8_t control;
};
constexpr ModifierPair kModifiers[] = {{kFillAlt, 4}, {kFillCtrl, 2}, {kFillShift, 1}};
constexpr std::uint8_t kControlExtendedKey = 8;

// Keys that the hotkey control names apart from their number-pad twins only with the extended
// bit: Page Up to Down arrow, Insert, Delete, the pad's divide key and Num Lock.
bool IsExtendedKey(std::uint16_t key) {
  return (key >= 0x21 && key <= 0x28) || key == 0x2D || key == 0x2E || key == 0x6F || key == 0x90;
}

}  // namespace

std::int32_t ShownNumber(const NumberFieldRange& range, std::int32_t stored) {
  return stored >= range.Min && stored <= range.Max ? stored : range.Initial;
}

OptionControls ControlsFromSettings(const Settings& s) {
  OptionControls c;
  c.LastFile = s.AutoLoad;
  c.Correct = s.AutoCheck;
  c.Strong = s.StrongNew;
  c.CleanClip = s.CleanClip;
  c.RegType = s.RegFileType;
  c.CloseMin = s.CloseMin;
  c.Welcome = s.ShowWelcome;
  c.Undo = ShownNumber(kUndoRange, s.UndoStep);
  c.History = ShownNumber(kHistoryRange, s.HisMaxNum);
  c.Fill = s.AllowFill;
  c.FillSys = s.FillSys;
  c.FillMain = s.FillMain;
  c.ShowItem = s.DblPassList == 1;
  c.Backup = s.AutoBack;
  c.ExistingFile = s.FileExists == 1   ? ExistingFileChoice::Overwrite
                   : s.FileExists == 2 ? ExistingFileChoice::Ask
                                       : ExistingFileChoice::Rename;
  c.Filename = s.BackFile;
  c.Path1 = s.BackPath1;
  c.Path2 = s.BackPath2;
  c.Path3 = s.BackPath3;
  c.Update = s.CheckDate;
  c.Days = ShownNumber(kDaysRange, s.DateNum);
  return c;
}

void SettingsFromControls(const OptionControls& c, Settings& s) {
  s.AutoLoad = c.LastFile;
  s.AutoCheck = c.Correct;
  s.StrongNew = c.Strong;
  s.CleanClip = c.CleanClip;
  s.RegFileType = c.RegType;
  s.CloseMin = c.CloseMin;
  s.ShowWelcome = c.Welcome;
  s.UndoStep = c.Undo;
  s.HisMaxNum = c.History;
  s.AllowFill = c.Fill;
  s.FillSys = c.FillSys;
  s.FillMain = c.FillMain;
  s.DblPassList = c.ShowItem ? 1 : 0;
  s.AutoBack = c.Backup;
  s.FileExists = static_cast<std::int32_t>(c.ExistingFile);
  s.BackFile = c.Filename;
  s.BackPath1 = c.Path1;
  s.BackPath2 = c.Path2;
  s.BackPath3 = c.Path3;
  s.CheckDate = c.Update;
  s.DateNum = c.Days;
  CutFillHistory(s);
}

OptionEnabling EnablingOf(const OptionControls& c) {
  return {c.Fill, c.Backup, c.Update};
}

std::uint16_t HotkeyControlWord(std::uint16_t fillSys, std::uint16_t fillMain) {
  std::uint8_t modifiers = 0;
  for (const ModifierPair& m : kModifiers) {
    if (fillSys & m.stored) modifiers |= m.control;
  }
  if (IsExtendedKey(fillMain)) modifiers |= kControlExtendedKey;
  return static_cast<std::uint16_t>(modifiers << 8 | (fillMain & 0xFF));
}

FillHotkey FillHotkeyOfControlWord(std::uint16_t word) {
  const auto modifiers = static_cast<std::uint8_t>(word >> 8);
  std::uint16_t fillSys = 0;
  for (const ModifierPair& m : kModifiers) {
    if (modifiers & m.control) fillSys |= m.stored;
  }
  const auto key = static_cast<std::uint16_t>(word & 0xFF);
  return {RequiredFillModifiers(fillSys, key), key};
}

std::string BackupFolderPath(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

std::string PluginPageAddress(const Settings& settings) {
  return settings.MakerSite + "/redirect/kvlplug.htm";
}

}  // namespace kvl
