#include "update/update_list.h"

#include <limits>

#include "skins/ini_text.h"

namespace kvl::update {
namespace {

// One value as GetPrivateProfileString gives it with a 255-byte buffer and the default "0".
class ProfileReader {
 public:
  explicit ProfileReader(std::string_view bytes) : ini_(bytes) {}
  std::string Read(std::string_view section, std::string_view key) const {
    return ini_.Value(section, key).value_or("0");
  }

 private:
  skins::IniText ini_;
};

}  // namespace

int ListNumber(std::string_view text, int limit) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int>::max()) return 0;
  }
  if (negative) return 0;  // no entries, no lines
  return value > limit ? limit : static_cast<int>(value);
}

bool NewerThanBuild(std::string_view date) {
  // std::string_view compares as unsigned bytes, then by length.
  return date > kBuildDate;
}

int ProgressPercent(std::uint64_t totalSize, std::uint64_t readed) {
  if (totalSize == 0 || readed > totalSize) return -1;
  // In whole numbers, so that a half rounds the same on every build.
  const std::uint64_t scaled = readed * 100;
  std::uint64_t percent = scaled / totalSize;
  const std::uint64_t twiceRest = scaled % totalSize * 2;
  if (twiceRest > totalSize || (twiceRest == totalSize && percent % 2 == 1)) ++percent;
  return static_cast<int>(percent);
}

bool IsWebAddress(std::string_view address) {
  const auto startsWith = [address](std::string_view prefix) {
    if (address.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = address[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  for (unsigned char c : address) {
    if (c <= ' ' || c == 0x7F || c == '"') return false;
  }
  return true;
}

std::string Fill(std::string_view format, std::string_view value) {
  std::size_t at = format.find("%s");
  if (const std::size_t d = format.find("%d"); d < at) at = d;
  if (at == std::string_view::npos) return std::string(format);
  std::string text(format.substr(0, at));
  text += value;
  text += format.substr(at + 2);
  return text;
}

UpdateList AnalyseList(std::string_view bytes, const UpdateTexts& texts) {
  const ProfileReader list(bytes);
  UpdateList result;
  const int total = ListNumber(list.Read("General", "Total"), kMaxEntries);
  result.Lines = {"", texts.Available, ""};
  for (int i = 1; i <= total; ++i) {
    const std::string section = list.Read("General", std::to_string(i));
    const std::string date = list.Read(section, "Date");
    if (!NewerThanBuild(date)) continue;
    const std::string name = list.Read(section, "Name");
    result.Softs.push_back({list.Read(section, "ShowUrl"), list.Read(section, "DownUrl")});
    result.Names.push_back(name);
    result.Lines.push_back(Fill(texts.Name, name));
    result.Lines.push_back(Fill(texts.Version, list.Read(section, "Version")));
    result.Lines.push_back(Fill(texts.Date, date));
    result.Lines.push_back(Fill(texts.Size, list.Read(section, "Size")));
    result.Lines.push_back(texts.Brief);
    const int descNum = ListNumber(list.Read(section, "DescNum"), kMaxDescLines);
    for (int d = 1; d <= descNum; ++d) {
      result.Lines.push_back(list.Read(section, "Desc" + std::to_string(d)));
    }
    result.Lines.push_back("");
  }
  result.Lines.push_back(Fill(texts.Total, std::to_string(result.Softs.size())));
  result.Lines.push_back(texts.Finished);
  return result;
}

}  // namespace kvl::update
