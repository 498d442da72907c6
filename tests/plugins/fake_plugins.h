// Scripted plug-ins and a recording PluginUi for the plug-in rules' tests: each plug-in answers
// as its script says and faults (as a crash or hang would) at the call its script names.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugins/plugin_channel.h"
#include "plugins/plugin_table.h"

namespace kvl::test {

struct PluginScript {
  std::string name = "Fake";
  std::deque<std::int32_t> inits = {0};     // successive chkInit results; the last one repeats
  std::deque<std::int32_t> settings = {1};  // successive chkSetting results; the last repeats
  std::string faultAt;                      // "name", "init", "setting", "check" or ""
  bool hangInSetting = false;  // chkSetting never returns nor shows a window: it asks the caller
  std::size_t ratingsBeforeFault = 0;  // for a fault in "check"
  // The rating of a password; by default the password's length times 10.
  std::function<Rating(const std::string&)> rate = [](const std::string& p) {
    return Rating{0, static_cast<std::int32_t>(p.size()) * 10,
                  "length " + std::to_string(p.size())};
  };
};

class FakeChannel final : public PluginChannel {
 public:
  FakeChannel(PluginScript script, std::vector<std::string>& log)
      : script_(std::move(script)), log_(log) {}

  std::optional<std::string> Name() override {
    if (Call("name")) return std::nullopt;
    return script_.name;
  }
  std::optional<std::int32_t> Init() override {
    if (Call("init")) return std::nullopt;
    return Next(script_.inits);
  }
  std::optional<std::int32_t> Setting(std::uintptr_t parent,
                                      const StillWaiting& stillWaiting) override {
    if (Call("setting(" + std::to_string(parent) + ")", "setting")) return std::nullopt;
    if (script_.hangInSetting) {
      // Each round stands for one call limit without a window; a hang never ends by itself.
      for (int round = 0; round < 100; ++round) {
        if (!stillWaiting()) break;
      }
      faulted_ = true;
      return std::nullopt;
    }
    return Next(script_.settings);
  }
  std::vector<Rating> Check(const std::vector<std::string>& passwords) override {
    std::vector<Rating> ratings;
    if (Call("check(" + std::to_string(passwords.size()) + ")", "check")) {
      for (std::size_t i = 0; i < script_.ratingsBeforeFault && i < passwords.size(); ++i) {
        ratings.push_back(script_.rate(passwords[i]));
      }
      return ratings;
    }
    for (const std::string& p : passwords) ratings.push_back(script_.rate(p));
    return ratings;
  }
  bool Faulted() const override { return faulted_; }

 private:
  // Logs the call; true when it faults (now or before).
  bool Call(const std::string& what, const std::string& kind = {}) {
    log_.push_back(script_.name + ":" + what);
    if (faulted_) return true;
    faulted_ = script_.faultAt == (kind.empty() ? what : kind);
    return faulted_;
  }
  static std::int32_t Next(std::deque<std::int32_t>& results) {
    const std::int32_t r = results.front();
    if (results.size() > 1) results.pop_front();
    return r;
  }

  PluginScript script_;
  std::vector<std::string>& log_;
  bool faulted_ = false;
};

class FakeLoader final : public PluginLoader {
 public:
  std::map<std::string, PluginScript> plugins;  // by path; any other path is invalid
  std::set<std::string> faultOnLoad;
  std::map<std::string, std::string> noHelper;  // path -> the helper that cannot start
  std::vector<std::string> log;

  LoadedPlugin Load(const std::string& path) override {
    log.push_back("load " + path);
    LoadedPlugin loaded;
    if (faultOnLoad.count(path)) {
      loaded.Outcome = LoadOutcome::kFaulted;
    } else if (auto helper = noHelper.find(path); helper != noHelper.end()) {
      loaded.Outcome = LoadOutcome::kNoHelper;
      loaded.Helper = helper->second;
    } else if (auto it = plugins.find(path); it != plugins.end()) {
      loaded.Outcome = LoadOutcome::kLoaded;
      loaded.Channel = std::make_unique<FakeChannel>(it->second, log);
    }
    return loaded;
  }
};

class RecordingUi final : public PluginUi {
 public:
  std::vector<std::string> events;
  std::deque<bool> answers;     // to the configuration question; No when none are left
  std::deque<bool> endAnswers;  // to the question whether to end a hung plug-in; Yes when none

  void ShowInvalid(const std::string& path) override { events.push_back("invalid " + path); }
  void ShowFault(const std::string& name) override { events.push_back("fault " + name); }
  void ShowNoHelper(const std::string& name, const std::string& helper) override {
    events.push_back("no-helper " + name + " " + helper);
  }
  void OpenLoadingWindow() override { events.push_back("open"); }
  void CloseLoadingWindow() override { events.push_back("close"); }
  void ShowInitializing(const std::string& name) override {
    events.push_back("initializing " + name);
  }
  bool AskConfigure(const std::string& name) override {
    events.push_back("ask " + name);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  bool AskEndPlugin(const std::string& name) override {
    events.push_back("ask-end " + name);
    if (endAnswers.empty()) return true;
    const bool yes = endAnswers.front();
    endAnswers.pop_front();
    return yes;
  }
};

}  // namespace kvl::test
