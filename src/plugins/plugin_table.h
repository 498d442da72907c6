// The plug-in table: the installed security plug-ins in the order the user installed them, each
// with its library path (stored with the settings), whether it is initialised, and its channel
// while loaded. It carries out start-up loading, the initialisation with its question loop, the
// Options page's install, uninstall, configure and initialise, and release at quit; the windows
// answer through PluginUi.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/plugin_channel.h"
#include "settings/settings.h"

namespace kvl {

// What the plug-in rules show. Each window that drives the table supplies its own, so that the
// messages belong to the right owner (the main window at start-up, the Options window later).
class PluginUi {
 public:
  virtual ~PluginUi() = default;
  // The library at path is missing or is no plug-in; its entry is removed.
  virtual void ShowInvalid(const std::string& path) = 0;
  // The plug-in crashed, hung or ended; name is the best name known for it.
  virtual void ShowFault(const std::string& name) = 0;
  // The helper process that would run the plug-in (helper: its file name) is missing or cannot
  // start; the plug-in stays installed, not initialised.
  virtual void ShowNoHelper(const std::string& name, const std::string& helper) = 0;
  // The loading window: opened before the first plug-in is initialised at start-up (the
  // Options page opens its own), closed after the last.
  virtual void OpenLoadingWindow() = 0;
  virtual void CloseLoadingWindow() = 0;
  virtual void ShowInitializing(const std::string& name) = 0;
  // chkInit failed: configure the plug-in now?
  virtual bool AskConfigure(const std::string& name) = 0;
  // Its settings call shows no window and does not end: end the plug-in?
  virtual bool AskEndPlugin(const std::string& name) = 0;
};

// A text as a plug-in handed it over (its name, a rating's details), as Korvale keeps and shows
// it: UTF-8 of at most kPluginTextMax bytes, cut between characters. A byte that is no part of a
// UTF-8 character is read as its Windows-1252 character, as a plug-in written for that code page
// meant it; a character cut short at the end of a text that fills the whole buffer is left out,
// the plug-in having cut it there.
std::string FitPluginText(std::string_view handed);

class PluginTable {
 public:
  // entries: the settings' plug-in list, which this table keeps in step with its channels.
  PluginTable(std::vector<PluginEntry>& entries, PluginLoader& loader);
  ~PluginTable();
  PluginTable(const PluginTable&) = delete;
  PluginTable& operator=(const PluginTable&) = delete;

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& Path(int i) const { return entries_[Index(i)].Path; }
  bool Initialized(int i) const { return entries_[Index(i)].Initialized; }
  // The validity test: the library was loaded and exports the four calls. A plug-in that
  // faulted keeps its place (it is only not initialised), so it stays valid.
  bool Valid(int i) const;
  bool Faulted(int i) const;
  // The file name of the helper that could not start for plug-in i; empty when it started.
  const std::string& MissingHelper(int i) const { return slots_[Index(i)].MissingHelper; }

  // Start-up: loads every entry in order; an invalid one is reported and removed, every other
  // one initialised behind the loading window (opened only when at least one plug-in loads).
  void LoadAll(PluginUi& ui, std::uintptr_t parent);

  // chkName, then chkInit; when that fails and the user agrees, chkSetting and, when the
  // settings were accepted, the whole again. True when the plug-in is initialised; the flag is
  // set from the result. A plug-in that faulted before is loaded again first, in a new helper.
  bool InitializePlugin(PluginUi& ui, std::uintptr_t parent, int i);

  // The plug-in's name (chkName); for a plug-in that faulted, the last name it gave, or the
  // file name when it never gave one.
  std::string Name(PluginUi& ui, int i);

  // Loads path and appends it, not initialised, when it is a valid plug-in. One whose helper
  // cannot start is appended too (another package's Korvale may run it), counting as faulted.
  LoadOutcome Install(const std::string& path);
  // Releases the library and removes the entry.
  void Uninstall(int i);
  // chkSetting; true when the plug-in now counts as not initialised (settings accepted, or the
  // plug-in faulted).
  bool Configure(PluginUi& ui, std::uintptr_t parent, int i);

  // chkCheck of every password with plug-in i. A fault is reported, the plug-in counts as not
  // initialised, and the ratings made before it are returned.
  std::vector<Rating> Check(PluginUi& ui, int i, const std::vector<std::string>& passwords);

  // Every loaded library is released once; the entries stay (they are saved at quit).
  void ReleaseAll();

 private:
  struct Slot {
    std::unique_ptr<PluginChannel> Channel;
    std::string KnownName;
    bool Faulted = false;
    std::string MissingHelper;  // set when the plug-in's helper could not start
  };

  std::size_t Index(int i) const { return static_cast<std::size_t>(i); }
  void Remove(int i);
  // Takes what a load gave into slot i.
  void Take(int i, LoadedPlugin loaded);
  // After a call answered nothing: the plug-in counts as faulted and not initialised, and the
  // user is told.
  void Fault(PluginUi& ui, int i);
  // Tells the user why plug-in i, faulted, does not run.
  void ReportFault(PluginUi& ui, int i);
  void MarkFaulted(int i);
  std::string FallbackName(int i) const;
  // chkName of the plug-in in slot, fitted; nullopt when it faulted.
  static std::optional<std::string> NameOf(Slot& slot);
  // chkSetting, with the question whether to end a plug-in that seems hung. nullopt when it
  // faulted, which is then recorded (and reported, unless the user ended it).
  std::optional<std::int32_t> Setting(PluginUi& ui, std::uintptr_t parent, int i);

  std::vector<PluginEntry>& entries_;
  PluginLoader& loader_;
  std::vector<Slot> slots_;
};

}  // namespace kvl
