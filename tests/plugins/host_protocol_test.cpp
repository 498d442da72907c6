// The helper's side of the pipe, driven natively with plug-in functions of the test's own: what
// Korvale reads back from a plug-in that writes too much, too little, or nothing.
#include "plugins/host_protocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kvl::plughost {
namespace {

std::int32_t nameSize = 0;
std::string nameText;
std::int32_t lastParent = 0;

void KVL_STDCALL TestName(char* buffer, std::int32_t* size) {
  std::memcpy(buffer, nameText.data(), std::min<std::size_t>(nameText.size(), 256));
  *size = nameSize;
}
std::int32_t KVL_STDCALL TestInit() {
  return 7;
}
std::int32_t KVL_STDCALL TestSetting(void* parent) {
  lastParent = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(parent));
  return 1;
}
// "r..." refuses; "n" rates without touching the mark; otherwise the length, and the password
// twice as the explanation.
std::int32_t KVL_STDCALL TestCheck(const char* password, char* details, std::int32_t* size,
                                   std::int32_t* points) {
  const std::string p = password;
  if (p[0] == 'r') return 3;
  if (p != "n") *points = static_cast<std::int32_t>(p.size());
  const std::string text = p + p;
  std::memcpy(details, text.data(), text.size());
  *size = static_cast<std::int32_t>(text.size());
  return 0;
}

const PluginExports kExports{TestName, TestInit, TestSetting, TestCheck};

std::vector<std::string> Ask(const std::string& request, LoadFunction load = {}) {
  std::vector<std::string> answers;
  if (!load) load = [](const std::string&) { return LoadStatus::kLoaded; };
  EXPECT_TRUE(Answer(request, kExports, load, [&](const std::string& a) { answers.push_back(a); }));
  return answers;
}

TEST(HostProtocolTest, NamesAreCutToWhatThePluginClaimedAndWrote) {
  struct Case {
    std::string written;
    std::int32_t size;
    std::string read;
  };
  const Case cases[] = {
      {"Dict", 4, "Dict"},
      {"Dictionary", 4, "Dict"},  // Korvale keeps the first size characters
      {"Dict", 10, "Dict"},       // none past the terminator
      {std::string(256, 'n'), 300, std::string(255, 'n')},  // never more than 255
      {"Dict", -5, ""},
  };
  for (const Case& c : cases) {
    nameText = c.written;
    nameSize = c.size;
    const auto answers = Ask(std::string(1, 'N'));
    ASSERT_EQ(answers.size(), 1u);
    Reader r(answers[0]);
    std::uint8_t op = 0;
    std::string name;
    ASSERT_TRUE(r.U8(op) && r.Text(name));
    EXPECT_EQ(name, c.read) << c.size;
  }
}

TEST(HostProtocolTest, InitSettingAndLoadAnswerWithTheirResults) {
  Writer setting(Op::kSetting);
  setting.U64(0x1234);
  Writer load(Op::kLoad);
  load.Text("C:\\p.dll");
  std::string loaded;
  const auto answers = Ask(load.Payload(), [&](const std::string& path) {
    loaded = path;
    return LoadStatus::kNotPlugin;
  });
  EXPECT_EQ(loaded, "C:\\p.dll");
  EXPECT_EQ(answers, (std::vector<std::string>{std::string("L\x02", 2)}));
  // A reader only views its payload: the answers are kept while it reads them.
  const std::string initAnswer = Ask("I")[0].substr(1);
  Reader init(initAnswer);
  std::int32_t value = 0;
  ASSERT_TRUE(init.I32(value));
  EXPECT_EQ(value, 7);
  const std::string settingAnswer = Ask(setting.Payload())[0].substr(1);
  Reader accepted(settingAnswer);
  ASSERT_TRUE(accepted.I32(value));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(lastParent, 0x1234);
}

TEST(HostProtocolTest, ACheckIsAnsweredInChunksThatAddUpToEveryPassword) {
  std::vector<std::string> passwords;
  for (std::size_t i = 0; i < 2 * kRatingsPerChunk + 3; ++i)
    passwords.push_back(std::string(i % 7 + 1, 'x'));
  passwords[1] = "refuse";
  passwords[2] = "n";
  passwords[3] = std::string(200, 'y');  // an explanation of 400 is cut to 255
  std::vector<Rating> ratings;
  const auto answers = Ask(CheckRequest(passwords));
  EXPECT_EQ(answers.size(), 3u);
  for (const std::string& a : answers) {
    auto chunk = ReadRatings(a);
    ASSERT_TRUE(chunk.has_value());
    ratings.insert(ratings.end(), chunk->begin(), chunk->end());
  }
  ASSERT_EQ(ratings.size(), passwords.size());
  EXPECT_EQ(ratings[0], (Rating{0, 1, "xx"}));
  EXPECT_EQ(ratings[1], (Rating{3, 0, ""}));    // nothing is read from a refusal
  EXPECT_EQ(ratings[2], (Rating{0, 1, "nn"}));  // the mark before stays
  EXPECT_EQ(ratings[3].Details, std::string(255, 'y'));
  EXPECT_EQ(Ask(CheckRequest({})).size(), 1u);
}

TEST(HostProtocolTest, MalformedAnswersAndRequestsAreRefused) {
  const std::string good = Ask(CheckRequest({"abc"}))[0];
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_FALSE(ReadRatings(good.substr(0, cut)).has_value()) << cut;
  }
  EXPECT_FALSE(ReadRatings(good + "x").has_value());
  std::string tooLong = good;
  tooLong[14] = 1;  // the explanation's length claims 256 more bytes
  EXPECT_FALSE(ReadRatings(tooLong).has_value());
  const auto ignore = [](const std::string&) {};
  const LoadFunction load = [](const std::string&) { return LoadStatus::kLoaded; };
  for (const std::string& request :
       {std::string(), std::string("Z"), std::string("S\x01"), std::string("C\x05\0\0\0", 5)}) {
    EXPECT_FALSE(Answer(request, kExports, load, ignore)) << request;
  }
  EXPECT_FALSE(Answer("N", PluginExports{}, load, ignore));
}

}  // namespace
}  // namespace kvl::plughost
