#include "update/update_list.h"

#include <algorithm>
#include <limits>

#include "skins/skin_values.h"

namespace kvl::update {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

ListIndex::ListIndex(std::string_view bytes) : text_(bytes) {
  std::string_view rest = text_;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // UTF-8 mark of editors
  // Keys before the first section, and those of a later section of a name already seen, count
  // nowhere.
  constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);
  std::size_t current = kNowhere;
  // Room for every section a list of this size can open, so that the index is never rebuilt.
  const auto opened = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '['));
  sections_.reserve(opened);
  keys_.reserve(opened);
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of("\r\n");
    const std::string_view line = Trim(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);

    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.rfind(']');
      if (close == std::string_view::npos) continue;
      const auto [section, added] =
          sections_.try_emplace(Lower(Trim(line.substr(1, close - 1))), keys_.size());
      if (added) keys_.emplace_back();
      current = added ? section->second : kNowhere;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (current == kNowhere || equals == std::string_view::npos) continue;
    keys_[current].try_emplace(Lower(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1)));
  }
}

std::string ListIndex::Read(std::string_view section, std::string_view key) const {
  const auto keys = sections_.find(Lower(section));
  if (keys == sections_.end()) return "0";
  const auto value = keys_[keys->second].find(Lower(key));
  if (value == keys_[keys->second].end()) return "0";
  return std::string(Unquote(value->second).substr(0, skins::kMaxValueLength));
}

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
  const ListIndex list(bytes);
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
