// What the Options dialog shows for the settings and what it writes back: the radio choices as
// numbers, the number fields' limits, the fill hotkey in the system hotkey control's own bits,
// and which controls a check box switches on and off. Portable, so it is tested without windows.
#pragma once

#include <cstdint>
#include <string>

#include "settings/settings.h"

namespace kvl {

// A number field: values change only between Min and Max; a stored value outside them is not
// taken, and the field keeps the value it starts with.
struct NumberFieldRange {
  std::int32_t Min;
  std::int32_t Max;
  std::int32_t Initial;
};
inline constexpr NumberFieldRange kUndoRange{0, 100, 0};
inline constexpr NumberFieldRange kHistoryRange{1, kHistorySize, kHistorySize};
inline constexpr NumberFieldRange kDaysRange{1, 366, 30};

// What a number field shows for a stored value.
std::int32_t ShownNumber(const NumberFieldRange& range, std::int32_t stored);

// The existing-backup-file choice, in the order of its radio buttons.
enum class ExistingFileChoice { Rename, Overwrite, Ask };

// The state of every control of the dialog.
struct OptionControls {
  // System
  bool LastFile = false;
  bool Correct = false;
  bool Strong = false;
  bool CleanClip = false;
  bool RegType = false;
  bool CloseMin = false;
  bool Welcome = false;
  std::int32_t Undo = kUndoRange.Initial;
  std::int32_t History = kHistoryRange.Initial;
  // Operation
  bool Fill = false;
  std::uint16_t FillSys = 0;   // modifier bits as stored: 1 Alt, 2 Ctrl, 4 Shift
  std::uint16_t FillMain = 0;  // virtual-key code
  bool ShowItem = false;       // "Show the item information" rather than "Edit the item"
  // Backup
  bool Backup = false;
  ExistingFileChoice ExistingFile = ExistingFileChoice::Rename;
  std::string Filename;
  std::string Path1;
  std::string Path2;
  std::string Path3;
  // Security
  bool Update = false;
  std::int32_t Days = kDaysRange.Initial;
};

OptionControls ControlsFromSettings(const Settings& settings);

// Copies every control back into its setting. A history longer than the new HisMaxNum loses its
// oldest styles.
void SettingsFromControls(const OptionControls& controls, Settings& settings);

// Which controls the check boxes leave enabled.
struct OptionEnabling {
  bool Hotkey;        // the "Hotkey:" label and the hotkey box
  bool BackupPlaces;  // the existing-file choices, the backup paths and their browse buttons
  bool Days;          // the password period and its label
};
OptionEnabling EnablingOf(const OptionControls& controls);

// The system hotkey control holds a key as one word: the virtual-key code in the low byte and its
// own modifier bits (1 Shift, 2 Ctrl, 4 Alt, 8 extended key) in the high byte.
std::uint16_t HotkeyControlWord(std::uint16_t fillSys, std::uint16_t fillMain);
struct FillHotkey {
  std::uint16_t FillSys;
  std::uint16_t FillMain;
};
FillHotkey FillHotkeyOfControlWord(std::uint16_t word);

// A chosen folder as a backup path: it ends in "\", as the backup name is joined to it.
std::string BackupFolderPath(std::string folder);

// The maker's page of plug-ins.
std::string PluginPageAddress(const Settings& settings);

}  // namespace kvl
