#include "plugins/plugin_table.h"

#include <algorithm>

#include "core/code_page.h"
#include "core/pass_list.h"
#include "settings/path_text.h"

namespace kvl {
namespace {

// Where a text that fills the plug-in's buffer ends without a character the buffer's end cut
// short: before its lead byte when fewer continuation bytes follow than the lead asks for.
std::size_t WithoutCutCharacter(std::string_view text) {
  if (text.size() < kPluginTextMax) return text.size();
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<std::uint8_t>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t length = byte >= 0xF8   ? 1
                               : byte >= 0xF0 ? 4
                               : byte >= 0xE0 ? 3
                               : byte >= 0xC0 ? 2
                                              : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

}  // namespace

std::string FitPluginText(std::string_view handed) {
  handed = handed.substr(0, WithoutCutCharacter(handed));
  std::string text;
  text.reserve(handed.size() * 3);
  for (std::size_t pos = 0; pos < handed.size();) AppendUtf8(text, NextCharacter(handed, pos));
  text.resize(ShortTextSize(text, kPluginTextMax));
  return text;
}

PluginTable::PluginTable(std::vector<PluginEntry>& entries, PluginLoader& loader)
    : entries_(entries), loader_(loader), slots_(entries.size()) {}

PluginTable::~PluginTable() {
  ReleaseAll();
}

bool PluginTable::Valid(int i) const {
  const Slot& slot = slots_[Index(i)];
  return slot.Channel != nullptr || slot.Faulted;
}

bool PluginTable::Faulted(int i) const {
  return slots_[Index(i)].Faulted;
}

void PluginTable::Take(int i, LoadedPlugin loaded) {
  Slot& slot = slots_[Index(i)];
  slot = Slot{};
  slot.Faulted =
      loaded.Outcome == LoadOutcome::kFaulted || loaded.Outcome == LoadOutcome::kNoHelper;
  slot.MissingHelper = std::move(loaded.Helper);
  slot.Channel = std::move(loaded.Channel);
  entries_[Index(i)].Initialized = false;
  entries_[Index(i)].Library = slot.Channel.get();
}

void PluginTable::LoadAll(PluginUi& ui, std::uintptr_t parent) {
  // The entries come from the settings, read after this table was made.
  ReleaseAll();
  slots_.clear();
  slots_.resize(entries_.size());
  bool windowOpen = false;
  for (int i = 0; i < Count();) {
    LoadedPlugin loaded = loader_.Load(Path(i));
    const LoadOutcome outcome = loaded.Outcome;
    Take(i, std::move(loaded));
    if (outcome == LoadOutcome::kInvalid) {
      ui.ShowInvalid(Path(i));
      Remove(i);
      continue;  // the same i now holds the next entry
    }
    if (outcome == LoadOutcome::kFaulted || outcome == LoadOutcome::kNoHelper) {
      ReportFault(ui, i);
      ++i;
      continue;
    }
    if (!windowOpen) {
      ui.OpenLoadingWindow();
      windowOpen = true;
    }
    InitializePlugin(ui, parent, i);
    ++i;
  }
  if (windowOpen) ui.CloseLoadingWindow();
}

bool PluginTable::InitializePlugin(PluginUi& ui, std::uintptr_t parent, int i) {
  // A plug-in that faulted gets a new helper: its fault ended only the old one.
  if (slots_[Index(i)].Faulted || !slots_[Index(i)].Channel) {
    const std::string knownName = slots_[Index(i)].KnownName;
    Take(i, loader_.Load(Path(i)));
    slots_[Index(i)].KnownName = knownName;
    if (!slots_[Index(i)].Channel) slots_[Index(i)].Faulted = true;
  }
  Slot& slot = slots_[Index(i)];
  bool initialized = false;
  for (;;) {
    if (slot.Faulted || !slot.Channel) {
      if (slot.Faulted) ReportFault(ui, i);
      break;
    }
    const std::optional<std::string> name = NameOf(slot);
    if (!name) {
      Fault(ui, i);
      break;
    }
    slot.KnownName = *name;
    ui.ShowInitializing(*name);
    const std::optional<std::int32_t> init = slot.Channel->Init();
    if (!init) {
      Fault(ui, i);
      break;
    }
    if (*init == 0) {
      initialized = true;
      break;
    }
    if (!ui.AskConfigure(*name)) break;
    const std::optional<std::int32_t> accepted = Setting(ui, parent, i);
    if (!accepted || *accepted == 0) break;
  }
  entries_[Index(i)].Initialized = initialized;
  return initialized;
}

std::string PluginTable::Name(PluginUi& ui, int i) {
  Slot& slot = slots_[Index(i)];
  if (slot.Channel && !slot.Faulted) {
    if (std::optional<std::string> name = NameOf(slot)) {
      slot.KnownName = *name;
      return *name;
    }
    Fault(ui, i);
  }
  return FallbackName(i);
}

LoadOutcome PluginTable::Install(const std::string& path) {
  LoadedPlugin loaded = loader_.Load(path);
  const LoadOutcome outcome = loaded.Outcome;
  if (outcome != LoadOutcome::kLoaded && outcome != LoadOutcome::kNoHelper) return outcome;
  entries_.push_back(PluginEntry{path});
  slots_.emplace_back();
  Take(Count() - 1, std::move(loaded));
  return outcome;
}

void PluginTable::Uninstall(int i) {
  Remove(i);
}

bool PluginTable::Configure(PluginUi& ui, std::uintptr_t parent, int i) {
  const Slot& slot = slots_[Index(i)];
  if (!slot.Channel || slot.Faulted) {
    Fault(ui, i);
    return true;
  }
  const std::optional<std::int32_t> accepted = Setting(ui, parent, i);
  if (!accepted) return true;
  if (*accepted == 0) return false;
  entries_[Index(i)].Initialized = false;
  return true;
}

std::vector<Rating> PluginTable::Check(PluginUi& ui, int i,
                                       const std::vector<std::string>& passwords) {
  Slot& slot = slots_[Index(i)];
  if (!slot.Channel || slot.Faulted || !Initialized(i)) return {};
  std::vector<Rating> ratings = slot.Channel->Check(passwords);
  if (ratings.size() < passwords.size() || slot.Channel->Faulted()) Fault(ui, i);
  ratings.resize(std::min(ratings.size(), passwords.size()));
  for (Rating& rating : ratings) rating.Details = FitPluginText(rating.Details);
  return ratings;
}

void PluginTable::ReleaseAll() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].Channel.reset();
    if (i < entries_.size()) {
      entries_[i].Initialized = false;
      entries_[i].Library = nullptr;
    }
  }
}

void PluginTable::Remove(int i) {
  slots_.erase(slots_.begin() + i);
  entries_.erase(entries_.begin() + i);
}

void PluginTable::Fault(PluginUi& ui, int i) {
  MarkFaulted(i);
  ReportFault(ui, i);
}

void PluginTable::ReportFault(PluginUi& ui, int i) {
  const Slot& slot = slots_[Index(i)];
  if (slot.MissingHelper.empty()) {
    ui.ShowFault(FallbackName(i));
  } else {
    ui.ShowNoHelper(FallbackName(i), slot.MissingHelper);
  }
}

void PluginTable::MarkFaulted(int i) {
  slots_[Index(i)].Faulted = true;
  entries_[Index(i)].Initialized = false;
}

std::optional<std::int32_t> PluginTable::Setting(PluginUi& ui, std::uintptr_t parent, int i) {
  bool endedByUser = false;
  const std::optional<std::int32_t> accepted =
      slots_[Index(i)].Channel->Setting(parent, [this, &ui, i, &endedByUser] {
        endedByUser = ui.AskEndPlugin(FallbackName(i));
        return !endedByUser;
      });
  if (!accepted) {
    // The user who just chose to end it needs no second box saying it stopped working.
    if (endedByUser) {
      MarkFaulted(i);
    } else {
      Fault(ui, i);
    }
  }
  return accepted;
}

std::optional<std::string> PluginTable::NameOf(Slot& slot) {
  std::optional<std::string> name = slot.Channel->Name();
  if (name) *name = FitPluginText(*name);
  return name;
}

std::string PluginTable::FallbackName(int i) const {
  const Slot& slot = slots_[Index(i)];
  return slot.KnownName.empty() ? NameOfFile(Path(i)) : slot.KnownName;
}

}  // namespace kvl
