// Korvale's options: every value with its default, loaded from and saved to the current user's
// part of the registry under Software\Tessaron\Korvale.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/key_store.h"

namespace kvl {

inline constexpr char kProgramKey[] = "Software\\Tessaron\\Korvale";
inline constexpr char kSettingsKey[] = "Software\\Tessaron\\Korvale\\Settings";
inline constexpr char kKeysKey[] = "Software\\Tessaron\\Korvale\\Keys";
inline constexpr char kHistoryKey[] = "Software\\Tessaron\\Korvale\\History";
inline constexpr char kPluginsKey[] = "Software\\Tessaron\\Korvale\\Plugins";

inline constexpr int kHistorySize = 10;
inline constexpr char kDefaultFillStyle[] = "^n^t^p^r";
// More plug-in entries than this come only from a damaged registry value; the table stops there.
inline constexpr int kMaxPlugins = 256;
// Virtual-key codes fit in one byte; a stored fill key above this is no key.
inline constexpr std::uint16_t kLastKeyCode = 255;

// One installed security plug-in. Only the path is stored; the rest lives for one run.
struct PluginEntry {
  std::string Path;
  bool Initialized = false;
  void* Library = nullptr;  // the loaded library's handle, when loaded
};

struct Settings {
  // Derived at load from the program's own location; never stored.
  std::string ProgramFolder;
  std::string SkinsFolder;

  // Under Settings.
  std::string LastFile;
  bool AutoLoad = true;
  bool AutoCheck = false;
  // New documents start with strong protection ticked. On by default: a classic document's two
  // check words let one processor core test about 1.3e8 master passwords a second, a strong one's
  // key costs each guess a memory-hard derivation. A stored value is kept.
  bool StrongNew = true;
  bool CleanClip = true;
  bool CloseMin = false;
  bool RegFileType = true;
  bool ShowWelcome = true;
  std::int32_t UndoStep = 0;  // 0: no limit
  std::int32_t HisMaxNum = 10;
  bool AllowFill = true;
  std::int32_t DblPassList = 1;  // 0: edit, 1: show information
  bool AutoBack = true;
  std::int32_t FileExists = 1;  // existing backup file: 0 other name, 1 overwrite, 2 ask
  std::string BackFile = "^d\\^f.kvl";
  std::string BackPath1 = "Backups\\";
  std::string BackPath2;
  std::string BackPath3;
  bool CheckDate = true;
  std::int32_t DateNum = 30;
  std::string SkinName;
  bool RandomSkin = false;
  bool RandomBase = false;
  // The maker's web site and support address. Read when present so that they can be pointed
  // elsewhere (a test server, a mirror); never written, so they follow the program's defaults.
  std::string MakerSite = "https://www.tessaron.com";
  std::string SupportMail = "support@tessaron.com";

  // Under Keys: the fill hotkey.
  std::uint16_t FillSys = 3;    // 1 Alt, 2 Ctrl, 4 Shift
  std::uint16_t FillMain = 80;  // virtual-key code (P); above kLastKeyCode loads as Ctrl+Alt+P

  // Under History: fill styles, most recent first; entries past HistoryCount are unused.
  std::int32_t HistoryCount = 1;
  std::array<std::string, kHistorySize> History{kDefaultFillStyle};

  // Under Plugins.
  std::string LastDir;
  std::vector<PluginEntry> Plugins;
};

// What loading needs from the world outside the registry.
struct SettingsEnvironment {
  std::string ProgramFolder;
  std::function<bool(const std::string&)> FileExists;
  // The random skin pick; given the settings as loaded so far, returns the skin name ("" for
  // the base skin). Unset: SkinName stays as stored.
  std::function<std::string(const Settings&)> PickRandomSkin;
};

// The defaults of every value for a program in programFolder.
Settings DefaultSettings(const std::string& programFolder);

// Sets every value to its default, then reads what the store holds, normalising as it goes.
// A key that cannot be opened leaves its values at their defaults.
void LoadSettings(Settings& settings, KeyStore& store, const SettingsEnvironment& env);

// Writes every value back. History and Plugins end up holding exactly the current entries, under
// our spelling of their names whatever the letter case of what was stored: the entries are
// overwritten, the count written after them, and then anything else removed, so a program stopped
// half-way never leaves an empty plug-in list behind.
void SaveSettings(const Settings& settings, KeyStore& store);

// The backup folder check: true when text (UTF-8) can name a folder on Windows (empty, absolute
// with a drive letter or a network path, or relative to the program folder). No byte of a
// character beyond ASCII is below 0x80 in UTF-8, so none is taken for a "|" or a ":", as the
// second byte of a double-byte character often was.
bool IsAllowedDirPath(const std::string& text);

}  // namespace kvl
