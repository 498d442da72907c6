/*
 * Carries out a security check and turns its results into what is shown. RunSecurityCheck clears
 * every item's status, collects the chosen items' passwords cut to plug-in size, has the table
 * check them with each plug-in in turn, and folds each accepted rating into its item through
 * AddRating. The password copies go to Burn at the end. SecurityMark and RankOf turn an item's
 * average into its mark and rank, and DetailsForDisplay normalises line breaks for the report.
 */
#include "plugins/security_check.h"

#include <cmath>

#include "core/burn.h"
#include "core/pass_list.h"

namespace kvl {

std::int64_t SecurityMark(double average) {
  const double whole = std::floor(average);
  const double fraction = average - whole;
  auto mark = static_cast<std::int64_t>(whole);
  // Rounds half to even by hand: 72.5 has whole 72 (even) and stays 72, 73.5 has whole 73 (odd)
  // and becomes 74, and 72.6 becomes 73.
  if (fraction > 0.5 || (fraction == 0.5 && mark % 2 != 0)) ++mark;
  return mark;
}

Rank RankOf(std::int64_t mark) {
  if (mark < 60) return Rank::kDangerous;
  if (mark >= 80) return Rank::kSafe;
  return Rank::kNormal;
}

void AddRating(TSafeStatus& status, const std::string& pluginName, std::int32_t points,
               const std::string& details) {
  const double count = status.MarkCount;
  // Running mean: a fresh status has count 0, so its first rating becomes the average; with two
  // marks averaging 70, a new 85 gives (2 * 70 + 85) / 3 = 75.
  status.AverageMark = (count * status.AverageMark + points) / (count + 1);
  ++status.MarkCount;
  status.Details += pluginName + ": " + std::to_string(points) + " points. Details:\n" +
                    ShortText(details, kPluginTextMax) + "\r\n\r\n";
}

void RunSecurityCheck(TPassList& document, PluginTable& table, PluginUi& ui,
                      const std::vector<CheckPlugin>& plugins, const std::vector<int>& positions) {
  // A new check forgets the last one's results; the out-of-date mark is the document's, not the
  // check's, and stays.
  for (int k = 1; k <= document.ItemCount(); ++k) {
    TSafeStatus& status = *document.GetSafeStatus(k);
    // OutOfDate is saved across the reset, because the reset empties every other field.
    const bool outOfDate = status.OutOfDate;
    status = TSafeStatus{};
    status.OutOfDate = outOfDate;
  }
  std::vector<std::string> passwords;
  passwords.reserve(positions.size());
  // Plug-ins are promised at most 255 bytes: a longer password (a classic document's, in UTF-8)
  // is cut between characters.
  for (int k : positions) {
    const std::string_view password = document.GetItem(k)->Password;
    passwords.emplace_back(password.substr(0, ShortTextSize(password)));
  }
  for (const CheckPlugin& plugin : plugins) {
    // After a fault the plug-in returns fewer ratings than passwords; rating j still belongs to
    // positions[j], since ratings come back in password order.
    const std::vector<Rating> ratings = table.Check(ui, plugin.Index, passwords);
    for (std::size_t j = 0; j < ratings.size(); ++j) {
      // A nonzero Result means the plug-in refused that password, so that item gets no mark from
      // it.
      if (ratings[j].Result != 0) continue;
      AddRating(*document.GetSafeStatus(positions[j]), plugin.Name, ratings[j].Points,
                ratings[j].Details);
    }
  }
  for (std::string& password : passwords) Burn(password);
}

std::string DetailsForDisplay(const std::string& details) {
  std::string text;
  text.reserve(details.size() + details.size() / 8);
  for (std::size_t i = 0; i < details.size(); ++i) {
    const char c = details[i];
    if (c == '\r' || c == '\n') {
      text += "\r\n";
      // CR LF counts as one break, so the LF after a CR is skipped: "a\r\nb\nc\rd" becomes a, b, c
      // and d joined by CR LF.
      if (c == '\r' && i + 1 < details.size() && details[i + 1] == '\n') ++i;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace kvl
