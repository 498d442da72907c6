// kvl check: every item's password rated by the estimator of the shipped security plug-in, with
// the plug-in's default settings, and ranked as the program's security check ranks it.
#include <array>

#include "core/burn.h"
#include "core/dates.h"
#include "kvl/command_context.h"
#include "kvl/encoding.h"
#include "kvl/exchange.h"
#include "kvl/json.h"
#include "plugins/dict/rating.h"
#include "plugins/security_check.h"

namespace kvl::cli {
namespace {

constexpr std::array<const char*, 3> kRankNames = {"dangerous", "normal", "safe"};

// The explanation on one line: it quotes parts of the password, which may hold line breaks.
std::string OneLine(const std::string& bytes) {
  std::string utf8 = BytesToUtf8(bytes);
  for (char& c : utf8) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return utf8;
}

}  // namespace

int Check(Context& c) {
  TPassList list;
  if (const int rc = Open(c, list); rc != 0) return rc;
  const dict::DictSettings settings;
  const int year = DecodeDate(Today()).Year;
  const bool json = c.inv.format == Format::kJson;
  std::array<int, 3> counts = {0, 0, 0};
  std::string& out = c.out;
  if (json) out += "{\n \"items\": [";
  bool first = true;
  for (int i : ShownOrder(list)) {
    const TPassItem& item = *list.GetItem(i);
    dict::Rating rating =
        dict::RatePassword(item.Password, dict::WordLists::Builtin(), settings, year);
    const auto rank = static_cast<std::size_t>(RankOf(rating.mark));
    ++counts[rank];
    std::string reasons = OneLine(rating.explanation);
    if (json) {
      out += first ? "\n  {\n   \"title\": " : ",\n  {\n   \"title\": ";
      AppendJsonString(out, BytesToUtf8(item.Title));
      out += ",\n   \"rank\": \"" + std::string(kRankNames[rank]) +
             "\",\n   \"mark\": " + std::to_string(rating.mark) + ",\n   \"reasons\": ";
      AppendJsonString(out, reasons);
      out += "\n  }";
    } else {
      out += BytesToUtf8(item.Title) + ": " + kRankNames[rank] + ", mark " +
             std::to_string(rating.mark) + ". " + reasons + "\n";
    }
    first = false;
    Burn(rating.explanation);
    Burn(reasons);
  }
  if (json) {
    out += first ? "],\n" : "\n ],\n";
    for (std::size_t r = 0; r < 3; ++r) {
      out += " \"" + std::string(kRankNames[r]) + "\": " + std::to_string(counts[r]) +
             (r < 2 ? ",\n" : "\n}\n");
    }
  } else {
    out += std::to_string(counts[0]) + " dangerous, " + std::to_string(counts[1]) + " normal, " +
           std::to_string(counts[2]) + " safe\n";
  }
  return 0;
}

}  // namespace kvl::cli
