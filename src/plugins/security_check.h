// The security check: every chosen item's password goes to every chosen plug-in; each item
// keeps the average of the marks it received and the plug-ins' explanations, from which its
// security mark, its rank and its picture in the item tree follow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pass_list.h"
#include "plugins/plugin_table.h"

namespace kvl {

// The average rounded to the nearest whole mark, halves to the even neighbour (72.5 -> 72,
// 73.5 -> 74), whatever the floating-point rounding mode.
std::int64_t SecurityMark(double average);

enum class Rank { kDangerous, kNormal, kSafe };
// Below 60 dangerous, from 80 safe, normal between.
Rank RankOf(std::int64_t mark);

// One rating added to an item's status: the running average, the count, and the plug-in's
// explanation under its name.
void AddRating(TSafeStatus& status, const std::string& pluginName, std::int32_t points,
               const std::string& details);

// A plug-in the check uses: its place in the plug-in table and the name its row shows.
struct CheckPlugin {
  int Index = 0;
  std::string Name;
};

// Empties the status of every item of the document, then rates the items at positions (in
// document order) with each plug-in in turn. A plug-in that refuses a password gives that item
// nothing; one that faults is reported and gives nothing more.
void RunSecurityCheck(TPassList& document, PluginTable& table, PluginUi& ui,
                      const std::vector<CheckPlugin>& plugins, const std::vector<int>& positions);

// The details text with every line break (CR, LF or CR LF) made CR LF, as an edit box shows it.
std::string DetailsForDisplay(const std::string& details);

}  // namespace kvl
