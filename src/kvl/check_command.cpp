// kvl check and kvl estimate: passwords rated by the estimator of the shipped security plug-in,
// with the plug-in's default settings, and ranked as the program's security check ranks them.
// Both rate through Rate, so a password gets the same rating from either.
#include <array>

#include "core/burn.h"
#include "core/dates.h"
#include "kvl/command_context.h"
#include "kvl/exchange.h"
#include "kvl/json.h"
#include "kvl/progress.h"
#include "plugins/dict/rating.h"
#include "plugins/security_check.h"

namespace kvl::cli {
namespace {

constexpr std::array<const char*, 3> kRankNames = {"dangerous", "normal", "safe"};

// One password's rating as kvl prints it; the reasons quote parts of the password.
struct Rated {
  std::size_t rank = 0;
  int mark = 0;
  std::string reasons;  // on one line, UTF-8
  ~Rated() { Burn(reasons); }
};

Rated Rate(std::string_view password, int year) {
  const dict::DictSettings settings;
  // The estimator rates UTF-8, as plug-ins are given it.
  dict::Rating rating = dict::RatePassword(password, dict::WordLists::Builtin(), settings, year);
  Rated rated;
  rated.rank = static_cast<std::size_t>(RankOf(rating.mark));
  rated.mark = rating.mark;
  // The explanation quotes the password, which may hold line breaks.
  rated.reasons = rating.explanation;
  for (char& c : rated.reasons) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  Burn(rating.explanation);
  return rated;
}

// "normal, mark 79. reasons"
void AppendText(std::string& out, const Rated& rated) {
  out += std::string(kRankNames[rated.rank]) + ", mark " + std::to_string(rated.mark) + ". " +
         rated.reasons + "\n";
}

// The members "rank", "mark" and "reasons", each on its own line after indent.
void AppendJsonMembers(std::string& out, const Rated& rated, const std::string& indent) {
  out += indent + "\"rank\": \"" + kRankNames[rated.rank] + "\",\n" + indent +
         "\"mark\": " + std::to_string(rated.mark) + ",\n" + indent + "\"reasons\": ";
  AppendJsonString(out, rated.reasons);
  out += "\n";
}

}  // namespace

int Check(Context& c) {
  TPassList list;
  if (const int rc = Open(c, list); rc != 0) return rc;
  const int year = DecodeDate(Today()).Year;
  const bool json = c.inv.format == Format::kJson;
  std::array<int, 3> counts = {0, 0, 0};
  std::string& out = c.out;
  if (json) out += "{\n \"items\": [";
  const std::vector<int> order = ShownOrder(list);
  Progress progress(c.host, "checked", order.size());
  for (std::size_t n = 0; n < order.size(); ++n) {
    progress.Update(n);
    const TPassItem& item = *list.GetItem(order[n]);
    const Rated rated = Rate(item.Password, year);
    ++counts[rated.rank];
    if (json) {
      out += n == 0 ? "\n  {\n   \"title\": " : ",\n  {\n   \"title\": ";
      AppendJsonString(out, item.Title);
      out += ",\n";
      AppendJsonMembers(out, rated, "   ");
      out += "  }";
    } else {
      out += item.Title + ": ";
      AppendText(out, rated);
    }
  }
  progress.Finish();
  if (json) {
    out += order.empty() ? "],\n" : "\n ],\n";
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

int Estimate(Context& c) {
  SecretText typed;
  if (!ReadPassword(c, "Password to rate: ", typed.text)) {
    return c.Fail(kExitData, "no password given");
  }
  // A line of input is UTF-8, as an item's password is: check rates that item the same.
  const Rated rated = Rate(typed.text, DecodeDate(Today()).Year);
  if (c.inv.format == Format::kJson) {
    c.out += "{\n";
    AppendJsonMembers(c.out, rated, " ");
    c.out += "}\n";
  } else {
    AppendText(c.out, rated);
  }
  return 0;
}

}  // namespace kvl::cli
