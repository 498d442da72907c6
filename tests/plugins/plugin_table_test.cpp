// The plug-in table's rules against scripted plug-ins: start-up loading, the initialisation
// loop, the Options page's actions, faults, and what reaches the settings' list.
#include "plugins/plugin_table.h"

#include <gtest/gtest.h>

#include "plugins/fake_plugins.h"

namespace kvl {
namespace {

using Log = std::vector<std::string>;

std::vector<PluginEntry> Entries(std::initializer_list<const char*> paths) {
  std::vector<PluginEntry> entries;
  for (const char* p : paths) entries.push_back(PluginEntry{p});
  return entries;
}

std::vector<std::string> Paths(const std::vector<PluginEntry>& entries) {
  std::vector<std::string> paths;
  for (const PluginEntry& e : entries) paths.push_back(e.Path);
  return paths;
}

test::PluginScript Named(const std::string& name) {
  test::PluginScript s;
  s.name = name;
  return s;
}

TEST(PluginTableTest, StartUpRemovesInvalidEntriesAndInitialisesTheRestBehindOneWindow) {
  std::vector<PluginEntry> entries =
      Entries({"C:\\gone.dll", "C:\\a.dll", "C:\\three.dll", "C:\\b.dll"});
  test::FakeLoader loader;
  loader.plugins["C:\\a.dll"] = Named("A");
  loader.plugins["C:\\b.dll"] = Named("B");
  loader.plugins["C:\\b.dll"].inits = {5};
  PluginTable table(entries, loader);
  test::RecordingUi ui;
  table.LoadAll(ui, 77);

  EXPECT_EQ(ui.events, (Log{"invalid C:\\gone.dll", "open", "initializing A",
                            "invalid C:\\three.dll", "initializing B", "ask B", "close"}));
  EXPECT_EQ(Paths(entries), (std::vector<std::string>{"C:\\a.dll", "C:\\b.dll"}));
  ASSERT_EQ(table.Count(), 2);
  EXPECT_TRUE(table.Initialized(0));
  EXPECT_FALSE(table.Initialized(1));
  EXPECT_TRUE(entries[0].Initialized);
  EXPECT_NE(entries[0].Library, nullptr);
  EXPECT_EQ(loader.log, (Log{"load C:\\gone.dll", "load C:\\a.dll", "A:name", "A:init",
                             "load C:\\three.dll", "load C:\\b.dll", "B:name", "B:init"}));
}

TEST(PluginTableTest, NoLoadingWindowWhenNothingLoads) {
  for (auto entries : {Entries({}), Entries({"C:\\Plugins\\Dict.dll"})}) {
    const std::size_t messages = entries.size();
    test::FakeLoader loader;
    PluginTable table(entries, loader);
    test::RecordingUi ui;
    table.LoadAll(ui, 1);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), "open"), 0);
    EXPECT_EQ(ui.events.size(), messages);  // the invalid-plug-in message
  }
}

// The configuration question repeats while the user agrees, the settings are accepted and
// chkInit keeps failing.
TEST(PluginTableTest, InitialisationAsksUntilTheUserOrThePluginStops) {
  struct Case {
    const char* what;
    std::deque<std::int32_t> inits;
    std::deque<std::int32_t> settings;
    std::deque<bool> answers;
    bool initialized;
    Log calls;
  };
  const Case cases[] = {
      {"succeeds at once", {0}, {1}, {}, true, {"P:name", "P:init"}},
      {"the user says No", {1}, {1}, {false}, false, {"P:name", "P:init"}},
      {"accepted settings, second init succeeds",
       {1, 0},
       {1},
       {true},
       true,
       {"P:name", "P:init", "P:setting(9)", "P:name", "P:init"}},
      {"settings unchanged: no further question",
       {1},
       {0},
       {true, true},
       false,
       {"P:name", "P:init", "P:setting(9)"}},
      {"asks again while init keeps failing",
       {1, 1, 0},
       {1},
       {true, true},
       true,
       {"P:name", "P:init", "P:setting(9)", "P:name", "P:init", "P:setting(9)", "P:name",
        "P:init"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PluginEntry> entries = Entries({"p.dll"});
    test::FakeLoader loader;
    loader.plugins["p.dll"] = Named("P");
    loader.plugins["p.dll"].inits = c.inits;
    loader.plugins["p.dll"].settings = c.settings;
    PluginTable table(entries, loader);
    test::RecordingUi ui;
    ui.answers = c.answers;
    table.LoadAll(ui, 9);
    EXPECT_EQ(table.Initialized(0), c.initialized);
    Log calls = loader.log;
    calls.erase(calls.begin());  // the load
    EXPECT_EQ(calls, c.calls);
    const auto questions = std::count(ui.events.begin(), ui.events.end(), "ask P");
    EXPECT_EQ(static_cast<std::size_t>(questions),
              std::count(c.calls.begin(), c.calls.end(), "P:init") - (c.initialized ? 1 : 0));
  }
}

// A fault at any call, or a helper that cannot start: one message naming the plug-in (and the
// helper), not initialised, the others go on, and the entry stays installed.
TEST(PluginTableTest, AFaultAtStartUpIsReportedAndLoadingGoesOn) {
  for (const char* stage : {"load", "helper", "name", "init", "setting"}) {
    SCOPED_TRACE(stage);
    std::vector<PluginEntry> entries = Entries({"C:\\x\\bad.dll", "good.dll"});
    test::FakeLoader loader;
    loader.plugins["C:\\x\\bad.dll"] = Named("Bad");
    loader.plugins["C:\\x\\bad.dll"].inits = {1};
    loader.plugins["C:\\x\\bad.dll"].faultAt = stage;
    if (std::string(stage) == "load") loader.faultOnLoad.insert("C:\\x\\bad.dll");
    if (std::string(stage) == "helper") loader.noHelper["C:\\x\\bad.dll"] = "PlugHost64.exe";
    loader.plugins["good.dll"] = Named("Good");
    PluginTable table(entries, loader);
    test::RecordingUi ui;
    ui.answers = {true, true};
    table.LoadAll(ui, 1);
    // Before chkName answered, the plug-in is known by its file name.
    const bool named = std::string(stage) == "init" || std::string(stage) == "setting";
    const std::string shown = named                            ? "fault Bad"
                              : std::string(stage) == "helper" ? "no-helper bad.dll PlugHost64.exe"
                                                               : "fault bad.dll";
    EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), shown), 1);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_FALSE(table.Initialized(0));
    EXPECT_TRUE(table.Faulted(0));
    EXPECT_TRUE(table.Valid(0));
    EXPECT_TRUE(table.Initialized(1));
    // Initialising it again loads it in a new helper, where it faults again; the other calls
    // reach no plug-in code and report the fault again.
    EXPECT_EQ(table.Name(ui, 0), named ? "Bad" : "bad.dll");
    EXPECT_FALSE(table.InitializePlugin(ui, 1, 0));
    EXPECT_EQ(std::count(loader.log.begin(), loader.log.end(), "load C:\\x\\bad.dll"), 2);
    EXPECT_TRUE(table.Configure(ui, 1, 0));
    EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), shown), 3);
    EXPECT_EQ(std::count_if(ui.events.begin(), ui.events.end(),
                            [](const std::string& e) { return e.rfind("fault", 0) == 0; }),
              std::string(stage) == "helper" ? 0 : 3);
  }
}

// A plug-in whose helper cannot start here (an x86_64 plug-in under the i686 package) is still
// installed from Options: the list is shared with a Korvale that may run it.
TEST(PluginTableTest, AnInstallWithoutItsHelperKeepsThePlugin) {
  std::vector<PluginEntry> entries;
  test::FakeLoader loader;
  loader.noHelper["x64.dll"] = "PlugHost64.exe";
  PluginTable table(entries, loader);
  EXPECT_EQ(table.Install("x64.dll"), LoadOutcome::kNoHelper);
  EXPECT_EQ(Paths(entries), (std::vector<std::string>{"x64.dll"}));
  EXPECT_TRUE(table.Faulted(0));
  EXPECT_FALSE(table.Initialized(0));
  EXPECT_EQ(table.MissingHelper(0), "PlugHost64.exe");
}

TEST(PluginTableTest, InstallUninstallAndConfigureKeepTheSettingsListInStep) {
  std::vector<PluginEntry> entries = Entries({"a.dll"});
  test::FakeLoader loader;
  loader.plugins["a.dll"] = Named("A");
  loader.plugins["b.dll"] = Named("B");
  loader.plugins["b.dll"].settings = {0, 1};
  PluginTable table(entries, loader);
  test::RecordingUi ui;
  table.LoadAll(ui, 1);

  EXPECT_EQ(table.Install("three.dll"), LoadOutcome::kInvalid);
  EXPECT_EQ(table.Count(), 1);
  // The same file may be installed twice; installing never initialises.
  EXPECT_EQ(table.Install("b.dll"), LoadOutcome::kLoaded);
  EXPECT_EQ(table.Install("b.dll"), LoadOutcome::kLoaded);
  EXPECT_EQ(Paths(entries), (std::vector<std::string>{"a.dll", "b.dll", "b.dll"}));
  EXPECT_FALSE(table.Initialized(1));
  EXPECT_EQ(table.Name(ui, 1), "B");

  EXPECT_TRUE(table.InitializePlugin(ui, 1, 1));
  EXPECT_FALSE(table.Configure(ui, 5, 1));  // unchanged: still initialised
  EXPECT_TRUE(table.Initialized(1));
  EXPECT_TRUE(table.Configure(ui, 5, 1));  // accepted
  EXPECT_FALSE(table.Initialized(1));

  table.Uninstall(0);
  EXPECT_EQ(Paths(entries), (std::vector<std::string>{"b.dll", "b.dll"}));
  EXPECT_EQ(table.Name(ui, 0), "B");
  EXPECT_TRUE(std::none_of(ui.events.begin(), ui.events.end(),
                           [](const std::string& e) { return e.rfind("fault", 0) == 0; }));

  table.ReleaseAll();
  EXPECT_EQ(entries.size(), 2u);  // still installed, saved at quit
  for (const PluginEntry& e : entries) {
    EXPECT_FALSE(e.Initialized);
    EXPECT_EQ(e.Library, nullptr);
  }
}

TEST(PluginTableTest, AFaultDuringACheckKeepsTheRatingsBeforeIt) {
  std::vector<PluginEntry> entries = Entries({"p.dll"});
  test::FakeLoader loader;
  loader.plugins["p.dll"] = Named("P");
  loader.plugins["p.dll"].faultAt = "check";
  loader.plugins["p.dll"].ratingsBeforeFault = 2;
  PluginTable table(entries, loader);
  test::RecordingUi ui;
  table.LoadAll(ui, 1);
  ASSERT_TRUE(table.Initialized(0));
  const std::vector<Rating> ratings = table.Check(ui, 0, {"a", "bb", "ccc", "dddd"});
  EXPECT_EQ(ratings.size(), 2u);
  EXPECT_EQ(ui.events.back(), "fault P");
  EXPECT_FALSE(table.Initialized(0));
  // A plug-in that is not initialised is never asked to check.
  EXPECT_TRUE(table.Check(ui, 0, {"a"}).empty());
}

TEST(FitPluginText, KeepsUtf8AndReadsOtherBytesAsWindows1252WithinTheLimit) {
  const std::string cyrillic = "\xD0\x9F";  // П
  const auto times = [](std::size_t n, const std::string& text) {
    std::string all;
    for (std::size_t i = 0; i < n; ++i) all += text;
    return all;
  };
  struct Case {
    const char* name;
    std::string handed;
    std::string kept;
  };
  const Case cases[] = {
      {"ASCII", "6 letters", "6 letters"},
      {"UTF-8", cyrillic + " \xE6\x97\xA5 \xF0\x9F\x98\x80",
       cyrillic + " \xE6\x97\xA5 \xF0\x9F\x98\x80"},
      {"Windows-1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"a lead byte without its continuation", "a\xC3(b", "a\xC3\x83(b"},
      // Only a text that fills the buffer was cut by the plug-in: its broken last character goes.
      {"cut by the plug-in", times(127, cyrillic) + "\xD0", times(127, cyrillic)},
      {"ending in a byte of 1252", times(100, "a") + "\xE9", times(100, "a") + "\xC3\xA9"},
      // Read as 1252, a full buffer grows past the limit: it is cut between characters.
      {"growing past the limit", times(200, "\xE9"), times(127, "\xC3\xA9")},
      {"longer than the limit", times(150, cyrillic), times(127, cyrillic)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitPluginText(c.handed), c.kept);
  }
}

TEST(PluginTableTest, NamesAndDetailsKeptAreUtf8WhateverThePluginHands) {
  std::vector<PluginEntry> entries = Entries({"p.dll"});
  test::FakeLoader loader;
  loader.plugins["p.dll"] = Named(
      "Pr\xFC"
      "fer");
  loader.plugins["p.dll"].rate = [](const std::string&) {
    return Rating{0, 50, std::string(254, 'x') + "\xE2\x82"};  // a euro sign cut short
  };
  PluginTable table(entries, loader);
  test::RecordingUi ui;
  table.LoadAll(ui, 1);
  EXPECT_EQ(table.Name(ui, 0),
            "Pr\xC3\xBC"
            "fer");
  const std::vector<Rating> ratings = table.Check(ui, 0, {"a"});
  ASSERT_EQ(ratings.size(), 1u);
  EXPECT_EQ(ratings[0].Details, std::string(254, 'x'));
  EXPECT_EQ(ui.events, (Log{"open",
                            "initializing Pr\xC3\xBC"
                            "fer",
                            "close"}));
}

// A settings call that hangs without a window asks whether to end the plug-in, at start-up and
// from Options, until the user says yes; the plug-in then counts as faulted (no second box tells
// the user what they just chose) and the rest goes on.
TEST(PluginTableTest, AHungSettingsCallIsEndedWhenTheUserSaysSo) {
  std::vector<PluginEntry> entries = Entries({"p.dll", "q.dll"});
  test::FakeLoader loader;
  loader.plugins["p.dll"] = Named("P");
  loader.plugins["p.dll"].inits = {1};
  loader.plugins["p.dll"].hangInSetting = true;
  loader.plugins["q.dll"] = Named("Q");
  PluginTable table(entries, loader);
  test::RecordingUi ui;
  ui.answers = {true};
  ui.endAnswers = {false, true};
  table.LoadAll(ui, 1);
  EXPECT_EQ(ui.events, (Log{"open", "initializing P", "ask P", "ask-end P", "ask-end P",
                            "initializing Q", "close"}));
  EXPECT_TRUE(table.Faulted(0));
  EXPECT_FALSE(table.Initialized(0));
  EXPECT_TRUE(table.Initialized(1));

  // From Options: a new install of Q, whose settings now hang.
  loader.plugins["q.dll"].hangInSetting = true;
  table.Uninstall(1);
  ASSERT_EQ(table.Install("q.dll"), LoadOutcome::kLoaded);
  ui.events.clear();
  EXPECT_TRUE(table.Configure(ui, 1, 1));
  EXPECT_EQ(ui.events, (Log{"ask-end q.dll"}));
  EXPECT_TRUE(table.Faulted(1));
  EXPECT_FALSE(table.Initialized(1));
}

// A fault ends only that helper: Initialize loads the plug-in again, and a plug-in that now
// behaves is initialised, until Korvale quits or it faults again.
TEST(PluginTableTest, APluginThatFaultedCanBeInitialisedAgain) {
  for (const char* stage : {"load", "name", "init", "setting", "check"}) {
    SCOPED_TRACE(stage);
    std::vector<PluginEntry> entries = Entries({"p.dll"});
    test::FakeLoader loader;
    loader.plugins["p.dll"] = Named("P");
    loader.plugins["p.dll"].faultAt = stage;
    if (std::string(stage) == "load") loader.faultOnLoad.insert("p.dll");
    if (std::string(stage) == "setting") loader.plugins["p.dll"].inits = {1};
    PluginTable table(entries, loader);
    test::RecordingUi ui;
    ui.answers = {true};
    table.LoadAll(ui, 1);
    if (std::string(stage) == "check") table.Check(ui, 0, {"a"});
    ASSERT_TRUE(table.Faulted(0));
    ASSERT_FALSE(table.Initialized(0));

    loader.faultOnLoad.clear();
    loader.plugins["p.dll"].faultAt.clear();
    loader.plugins["p.dll"].inits = {0};
    EXPECT_TRUE(table.InitializePlugin(ui, 1, 0));
    EXPECT_FALSE(table.Faulted(0));
    EXPECT_TRUE(entries[0].Initialized);
    EXPECT_NE(entries[0].Library, nullptr);
    EXPECT_EQ(table.Check(ui, 0, {"abc"}), (std::vector<Rating>{{0, 30, "length 3"}}));
    EXPECT_EQ(std::count(loader.log.begin(), loader.log.end(), "load p.dll"), 2);
  }
}

}  // namespace
}  // namespace kvl
