// The maker's list of available software (update.ini) and what the update check makes of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kvl::update {

// Korvale's build date: entries released later than this are offered.
inline constexpr std::string_view kBuildDate = "20030801";

// The largest list accepted from the network; a longer answer is refused unread.
inline constexpr std::uint64_t kMaxListSize = 1024 * 1024;

// Bounds on the counts a list states, so that a list of a few bytes cannot make the check run
// for hours or fill the memory with lines ("Total=2000000000" with a "[0]" section would list
// every missing entry).
inline constexpr int kMaxEntries = 1000;
inline constexpr int kMaxDescLines = 100;

// The texts the check writes, from the program's string table; the formats carry one %s or %d.
struct UpdateTexts {
  std::string Check, CheckHint, Abort, AbortHint;
  std::string Reading, ReadingFormat, Done, Aborted, Failed;
  std::string Analysing, Available, Name, Version, Date, Size, Brief, Total, Finished;
};

// One offered entry: its detail page and its download address.
struct TUpSoft {
  std::string ShowUrl;
  std::string DownUrl;
  bool operator==(const TUpSoft&) const = default;
};

struct UpdateList {
  std::vector<TUpSoft> Softs;
  std::vector<std::string> Names;  // lstSofts, indexed like Softs
  std::vector<std::string> Lines;  // the result lines after "Analysing informations..."
};

// A list's values as the Windows profile functions give them with a 255-byte buffer and the
// default "0", by the rules skins::IniText follows (names without regard to case, the first
// section and the first key of a name counting, blanks and matching quotes dropped). The list is
// indexed once: a lookup is then one search, where scanning every section for each of the
// check's hundred lookups an entry let a 1 MiB list of many sections hold the window for minutes.
class ListIndex {
 public:
  explicit ListIndex(std::string_view bytes);
  ListIndex(const ListIndex&) = delete;  // the views would point into the other's text
  ListIndex& operator=(const ListIndex&) = delete;
  std::string Read(std::string_view section, std::string_view key) const;

 private:
  std::string text_;                                       // the values are views into it
  std::unordered_map<std::string, std::size_t> sections_;  // lower-case name -> keys_ index
  std::vector<std::unordered_map<std::string, std::string_view>> keys_;
};

// Reads a list as the Windows profile functions would with a 255-byte buffer and the default
// "0": the entries dated after kBuildDate, with the lines that describe them, up to the total
// line and "Finished". A Total or DescNum that is not a decimal number counts as 0.
UpdateList AnalyseList(std::string_view bytes, const UpdateTexts& texts);

// A count as the list states it: optional sign and decimal digits, else (or when out of range) 0;
// at most limit.
int ListNumber(std::string_view text, int limit);

// The release date test: plain byte-by-byte text order, a longer text with the same beginning
// being the greater.
bool NewerThanBuild(std::string_view date);

// The progress shown, Readed / TotalSize in whole percent rounded to the nearest (half to even);
// negative when the size is not known (or already passed, which no percentage can show).
int ProgressPercent(std::uint64_t totalSize, std::uint64_t readed);

// True for an address the shell may open from the list: "http://" or "https://" (any case)
// followed by something, and no blank, control character or double quote anywhere, which could
// end the address on the browser's command line.
bool IsWebAddress(std::string_view address);

// format with its first %s or %d replaced by value.
std::string Fill(std::string_view format, std::string_view value);

}  // namespace kvl::update
