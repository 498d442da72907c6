// Korvale.chm as built: every page is inside the compiled file, every topic the program opens
// exists, and the pages' links between each other lead somewhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace kvl {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a compiled help file's directory: its header (ITSF) points to the directory
// (ITSP), whose listing chunks (PMGL) hold one entry per stored file. nullopt when the file is
// not laid out so.
class ChmDirectory {
 public:
  static std::optional<std::set<std::string>> Names(const std::string& data) {
    ChmDirectory d(data);
    std::set<std::string> names;
    if (!d.Has(0, "ITSF")) return std::nullopt;
    const std::uint64_t dir = d.U64(0x48);
    if (!d.Has(dir, "ITSP")) return std::nullopt;
    const std::uint32_t headerSize = d.U32(dir + 0x08);
    const std::uint32_t chunkSize = d.U32(dir + 0x10);
    const std::uint32_t chunks = d.U32(dir + 0x2C);
    if (chunkSize < 0x14 || chunks == 0) return std::nullopt;
    for (std::uint32_t i = 0; i < chunks; ++i) {
      const std::uint64_t chunk = dir + headerSize + std::uint64_t{i} * chunkSize;
      if (!d.Has(chunk, "PMGL")) continue;  // index chunks (PMGI) repeat names
      const std::uint32_t freeSpace = d.U32(chunk + 4);
      if (freeSpace > chunkSize - 0x14) return std::nullopt;
      std::uint64_t at = chunk + 0x14;
      const std::uint64_t end = chunk + chunkSize - freeSpace;
      while (at < end && d.ok_) {
        const std::uint64_t length = d.EncInt(at);
        if (!d.Fits(at, length)) return std::nullopt;
        names.insert(data.substr(at, length));
        at += length;
        for (int field = 0; field < 3; ++field) d.EncInt(at);  // section, offset, length
      }
    }
    if (!d.ok_) return std::nullopt;
    return names;
  }

 private:
  explicit ChmDirectory(const std::string& data) : data_(data) {}

  bool Fits(std::uint64_t at, std::uint64_t size) const {
    return at <= data_.size() && size <= data_.size() - at;
  }
  bool Has(std::uint64_t at, const char (&tag)[5]) const {
    return Fits(at, 4) && data_.compare(at, 4, tag) == 0;
  }
  std::uint64_t Number(std::uint64_t at, int bytes) {
    if (!Fits(at, bytes)) {
      ok_ = false;
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(data_[at + i]);
    return v;
  }
  std::uint32_t U32(std::uint64_t at) { return static_cast<std::uint32_t>(Number(at, 4)); }
  std::uint64_t U64(std::uint64_t at) { return Number(at, 8); }
  // Seven bits a byte, most significant first; a set top bit means more follow.
  std::uint64_t EncInt(std::uint64_t& at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
      if (!Fits(at, 1)) break;
      const auto byte = static_cast<unsigned char>(data_[at++]);
      v = v << 7 | (byte & 0x7F);
      if ((byte & 0x80) == 0) return v;
    }
    ok_ = false;
    return 0;
  }

  const std::string& data_;
  bool ok_ = true;
};

const fs::path kPages = fs::path(KVL_SOURCE_DIR) / "src" / "help";

std::set<std::string> CompiledNames() {
  const auto names = ChmDirectory::Names(ReadAll(KVL_HELP_FILE));
  EXPECT_TRUE(names.has_value()) << KVL_HELP_FILE << " is not a readable compiled help file";
  return names.value_or(std::set<std::string>{});
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m)
    found.push_back((*m)[1]);
  return found;
}

TEST(HelpFile, HoldsEveryPageAndTheContents) {
  const std::set<std::string> names = CompiledNames();
  for (const char* page : {"intro.htm", "new.htm", "pcheck.htm", "fill.htm", "option.htm",
                           "update.htm", "korvale.css", "Korvale.hhc"}) {
    EXPECT_TRUE(names.count(std::string("/") + page)) << page;
  }
  // A page written but not compiled in would be missing from the viewer.
  for (const auto& entry : fs::directory_iterator(kPages)) {
    if (entry.path().extension() == ".htm") {
      EXPECT_TRUE(names.count("/" + entry.path().filename().string())) << entry.path();
    }
  }
}

TEST(HelpFile, EveryTopicTheProgramOpensIsInside) {
  const std::set<std::string> names = CompiledNames();
  const std::regex call(R"re(ShowHelpTopic\(\s*"([^"]+)"\s*\))re");
  std::set<std::string> topics;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KVL_SOURCE_DIR) / "src")) {
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    for (const std::string& topic : Matches(ReadAll(entry.path()), call)) {
      topics.insert(topic);
      EXPECT_TRUE(names.count("/" + topic)) << topic << " opened by " << entry.path();
    }
  }
  // The search itself must see the calls that exist today.
  EXPECT_TRUE(topics.count("intro.htm") && topics.count("new.htm") && topics.count("pcheck.htm"));
}

TEST(HelpFile, LinksBetweenPagesLeadToAPageAndPlace) {
  const std::set<std::string> names = CompiledNames();
  const std::regex href(R"re(href="([^"]*)")re", std::regex::icase);
  for (const auto& entry : fs::directory_iterator(kPages)) {
    if (entry.path().extension() != ".htm") continue;
    for (const std::string& link : Matches(ReadAll(entry.path()), href)) {
      if (link.find(':') != std::string::npos) continue;  // a web or mail address
      const auto hash = link.find('#');
      const std::string page = hash == 0 ? entry.path().filename().string() : link.substr(0, hash);
      EXPECT_TRUE(names.count("/" + page)) << link << " in " << entry.path().filename();
      if (hash == std::string::npos) continue;
      const std::string anchor = "<a name=\"" + link.substr(hash + 1) + "\">";
      EXPECT_NE(ReadAll(kPages / page).find(anchor), std::string::npos)
          << link << " in " << entry.path().filename();
    }
  }
}

}  // namespace
}  // namespace kvl
