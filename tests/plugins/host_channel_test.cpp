// Real plug-in libraries in PlugHost.exe: the test plug-in, copied under the names that choose
// its part, is loaded, called, and made to fault in every way a library can.
#include "plugins/host_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "e2e/driver.h"
#include "plugins/fake_plugins.h"
#include "plugins/plugin_table.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;
using std::chrono_literals::operator""ms;

class HostChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / "kvl-plughost";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The test plug-in under name (without ".dll").
  std::string Plugin(const std::string& name, const char* build = KVL_TEST_PLUGIN) {
    const fs::path path = folder_ / (name + ".dll");
    fs::copy_file(e2e::WindowsPath(build), path, fs::copy_options::overwrite_existing);
    return path.string();
  }

  fs::path folder_;
  HostLoader loader_{e2e::WindowsPath(KVL_PLUGHOST_EXE), 1500ms};
};

TEST_F(HostChannelTest, APluginAnswersItsFourCalls) {
  LoadedPlugin loaded = loader_.Load(Plugin("rate-1"));
  ASSERT_EQ(loaded.Outcome, LoadOutcome::kLoaded);
  PluginChannel& p = *loaded.Channel;
  EXPECT_EQ(p.Name(), "rate-1");
  EXPECT_EQ(p.Init(), 0);
  EXPECT_EQ(p.Setting(0, [] { return true; }), 1);
  const std::vector<Rating> ratings = p.Check({"50/71", "abcd", "50", "long"});
  ASSERT_EQ(ratings.size(), 4u);
  EXPECT_EQ(ratings[0], (Rating{0, 71, "rate-1 says 71"}));
  EXPECT_EQ(ratings[1], (Rating{0, 40, "rate-1 says 40"}));
  EXPECT_EQ(ratings[2].Result, 1);
  EXPECT_EQ(ratings[3], (Rating{0, 50, std::string(255, 'd')}));  // 300 claimed, 255 read
  EXPECT_FALSE(p.Faulted());
}

// Texts cross as UTF-8 both ways, and the plug-in's own A calls speak UTF-8 too: it names itself
// after its file, in a folder of another script.
TEST_F(HostChannelTest, TextsOfAnyScriptCrossAsUtf8) {
  const std::string name = "echo-\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBA\xD0\xB0";
  const fs::path folder = folder_ / fs::path(u8"\u041F\u043B\u0430\u0433\u0438\u043D\u044B");
  fs::create_directories(folder);
  const fs::path path = folder / fs::path(std::u8string(name.begin(), name.end()) + u8".dll");
  fs::copy_file(e2e::WindowsPath(KVL_TEST_PLUGIN), path);
  const std::u8string utf8 = path.u8string();
  LoadedPlugin loaded = loader_.Load(std::string(utf8.begin(), utf8.end()));
  ASSERT_EQ(loaded.Outcome, LoadOutcome::kLoaded);
  PluginChannel& p = *loaded.Channel;
  EXPECT_EQ(p.Name(), name);
  const std::vector<std::string> passwords = {
      "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C",  // пароль
      "\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x94\x91",          // 日本 and an emoji
  };
  const std::vector<Rating> ratings = p.Check(passwords);
  ASSERT_EQ(ratings.size(), 2u);
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    const auto bytes = static_cast<std::int32_t>(passwords[i].size());
    EXPECT_EQ(ratings[i], (Rating{0, bytes, name + ": " + passwords[i]}));
  }
}

TEST_F(HostChannelTest, TenThousandPasswordsInOneCheck) {
  LoadedPlugin loaded = loader_.Load(Plugin("rate-0"));
  ASSERT_EQ(loaded.Outcome, LoadOutcome::kLoaded);
  std::vector<std::string> passwords;
  for (int i = 0; i < 10000; ++i) passwords.push_back(std::to_string(i % 100));
  const std::vector<Rating> ratings = loaded.Channel->Check(passwords);
  ASSERT_EQ(ratings.size(), passwords.size());
  EXPECT_EQ(ratings[9999].Points, 99);
}

TEST_F(HostChannelTest, LibrariesThatAreNoPluginAreInvalid) {
  const fs::path text = folder_ / "text.dll";
  std::ofstream(text) << "not a library";
  for (const std::string& path : {Plugin("three", KVL_TEST_PLUGIN_THREE), text.string(),
                                  (folder_ / "missing.dll").string()}) {
    EXPECT_EQ(loader_.Load(path).Outcome, LoadOutcome::kInvalid) << path;
  }
}

TEST_F(HostChannelTest, ALongNameIsCut) {
  LoadedPlugin loaded = loader_.Load(Plugin("longname"));
  ASSERT_EQ(loaded.Outcome, LoadOutcome::kLoaded);
  EXPECT_EQ(loaded.Channel->Name(), std::string(255, 'n'));
}

// Every fault ends only the helper: the call answers nothing, the channel stays faulted, and
// this process goes on.
TEST_F(HostChannelTest, EveryFaultInsideAPluginIsContained) {
  for (const char* kind : {"av", "div", "stack", "throw", "abort", "exit", "hang"}) {
    for (const char* stage : {"name", "init", "check"}) {
      const std::string name = std::string("fault-") + kind + "-" + stage;
      SCOPED_TRACE(name);
      LoadedPlugin loaded = loader_.Load(Plugin(name));
      ASSERT_EQ(loaded.Outcome, LoadOutcome::kLoaded);
      PluginChannel& p = *loaded.Channel;
      const std::string s = stage;
      if (s == "name") {
        EXPECT_FALSE(p.Name().has_value());
      } else {
        EXPECT_EQ(p.Name(), name);
        if (s == "init") {
          EXPECT_FALSE(p.Init().has_value());
        } else {
          EXPECT_EQ(p.Init(), 0);
          EXPECT_TRUE(p.Check({"a", "b"}).empty());
        }
      }
      EXPECT_TRUE(p.Faulted());
      EXPECT_FALSE(p.Init().has_value());
    }
  }
}

// chkSetting has no time limit, but a plug-in that shows no window for the call limit is
// reported, again after each further limit, and ended when the user says so. One that shows a
// window is never asked about, however long it takes.
TEST_F(HostChannelTest, ASettingsCallWithoutAWindowCanBeEnded) {
  // Long enough for a new process's first window to come up on a busy machine.
  HostLoader loader(e2e::WindowsPath(KVL_PLUGHOST_EXE), 3000ms);
  struct Case {
    const char* plugin;
    std::optional<std::int32_t> result;
    int questions;
  };
  for (const Case& c : {Case{"fault-hang-setting", std::nullopt, 2}, Case{"slowdialog", 1, 0}}) {
    SCOPED_TRACE(c.plugin);
    LoadedPlugin loaded = loader.Load(Plugin(c.plugin));
    ASSERT_EQ(loaded.Outcome, LoadOutcome::kLoaded);
    int questions = 0;
    // The first question is answered "go on waiting", the second "end it".
    auto call = std::async(std::launch::async, [&] {
      return loaded.Channel->Setting(0, [&] { return ++questions < 2; });
    });
    if (call.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      std::fprintf(stderr, "%s: chkSetting still runs after 20 s\n", c.plugin);
      std::fflush(stderr);
      ::TerminateProcess(::GetCurrentProcess(), 1);
    }
    EXPECT_EQ(call.get(), c.result);
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(loaded.Channel->Faulted(), !c.result.has_value());
  }
}

#ifndef KVL_TEST_PLUGIN32
constexpr char kNoPlugin32[] =
    "no i686 test plug-in: i686-w64-mingw32-g++-posix was not found when this build was "
    "configured (install g++-mingw-w64-i686)";
#endif

// The helper is chosen by the processor in the library's PE header, here of the built x86_64 and
// i686 test plug-ins.
TEST_F(HostChannelTest, EachLibraryGoesToTheHelperOfItsProcessor) {
#ifndef KVL_TEST_PLUGIN32
  GTEST_SKIP() << kNoPlugin32;
#else
  const std::string host = e2e::WindowsPath(KVL_PLUGHOST_EXE);
  const std::string helper32 = host.substr(0, host.find_last_of("\\/") + 1) + "PlugHost32.exe";
  const fs::path text = folder_ / "text.dll";
  std::ofstream(text) << "not a library";
  EXPECT_EQ(loader_.HelperFor(Plugin("x64")), host);
  EXPECT_EQ(loader_.HelperFor(Plugin("i686", KVL_TEST_PLUGIN32)), helper32);
  EXPECT_EQ(loader_.HelperFor(text.string()), host);
  EXPECT_EQ(loader_.HelperFor((folder_ / "missing.dll").string()), host);
  EXPECT_TRUE(fs::exists(helper32));  // built beside PlugHost.exe, as the package has it
#endif
}

// Both packages share one plug-in list, so an i686 plug-in must survive the x86_64 Korvale's
// start-up. On Windows it loads in PlugHost32.exe; a Wine that runs no 32-bit program cannot start
// that helper, and the plug-in then only counts as not initialised. Either way it stays installed.
TEST_F(HostChannelTest, StartUpKeepsAnI686PluginInstalled) {
#ifndef KVL_TEST_PLUGIN32
  GTEST_SKIP() << kNoPlugin32;
#else
  const std::string path = Plugin("rate-0", KVL_TEST_PLUGIN32);
  std::vector<PluginEntry> entries{PluginEntry{path}};
  PluginTable table(entries, loader_);
  test::RecordingUi ui;
  table.LoadAll(ui, 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Path, path);
  EXPECT_TRUE(table.Valid(0));
  EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), "invalid " + path), 0);
#endif
}

// A helper process may be anything that holds the pipe's other end. Whatever it sends, each call
// ends within its limit, and a name is never longer than the contract's 255 bytes.
TEST(HostileHelperTest, EveryCallEndsWithinItsLimit) {
  HostLoader hostile(e2e::WindowsPath(KVL_HOSTILE_HOST_EXE), 1500ms);
  struct Case {
    const char* part;
    std::function<bool(PluginChannel&)> faults;  // makes the call; true when it faulted
  };
  const Case cases[] = {
      {"trickle", [](PluginChannel& p) { return !p.Name().has_value(); }},
      // chkSetting has no deadline, but the bytes that trickle in show no window: the user is
      // asked once the call limit has passed without one, and ends it.
      {"trickle-setting",
       [](PluginChannel& p) {
         int questions = 0;
         const bool ended = !p.Setting(0, [&] { return ++questions > 1; }).has_value();
         return ended && questions == 1;
       }},
      {"empty-chunks",
       [](PluginChannel& p) {
         return p.Check({"a", "b"}).empty();
       }},
      {"small-chunks",
       [](PluginChannel& p) {
         return p.Check({"a", "b", "c"}).size() < 3;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    LoadedPlugin loaded = hostile.Load(std::string("C:\\") + c.part + ".dll");
    ASSERT_EQ(loaded.Outcome, LoadOutcome::kLoaded);
    // A call that never ends would hold this test until CTest's own timeout: say so early.
    auto call = std::async(std::launch::async, [&] { return c.faults(*loaded.Channel); });
    if (call.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      std::fprintf(stderr, "%s: the call still runs after 20 s\n", c.part);
      std::fflush(stderr);
      ::TerminateProcess(::GetCurrentProcess(), 1);
    }
    EXPECT_TRUE(call.get());
    EXPECT_TRUE(loaded.Channel->Faulted());
  }

  LoadedPlugin loaded = hostile.Load("C:\\longname.dll");
  ASSERT_EQ(loaded.Outcome, LoadOutcome::kLoaded);
  EXPECT_EQ(loaded.Channel->Name(), std::string(255, 'n'));
  EXPECT_FALSE(loaded.Channel->Faulted());
}

}  // namespace
}  // namespace kvl
