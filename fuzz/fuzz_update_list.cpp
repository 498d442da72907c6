// Feeds arbitrary bytes to the update list's analysis as if the maker's site had sent them.
//
// Input: the list file itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "update/english_texts.h"
#include "update/update_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::update;
  static const UpdateTexts texts = EnglishTexts();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const UpdateList list = AnalyseList(bytes, texts);

  const std::size_t count = list.Softs.size();
  KVL_FUZZ_CHECK(list.Names.size() == count);
  KVL_FUZZ_CHECK(count <= static_cast<std::size_t>(kMaxEntries));
  // Per entry five lines, its description and an empty line; around the entries five more.
  KVL_FUZZ_CHECK(list.Lines.size() >= 5 + 6 * count);
  KVL_FUZZ_CHECK(list.Lines.size() <= 5 + (6 + kMaxDescLines) * count);
  KVL_FUZZ_CHECK(list.Lines[0].empty() && list.Lines[1] == texts.Available &&
                 list.Lines[2].empty());
  KVL_FUZZ_CHECK(list.Lines[list.Lines.size() - 2] == std::to_string(count) + " softwares total");
  KVL_FUZZ_CHECK(list.Lines.back() == texts.Finished);

  // Every listed entry has its name line, in order, and was released after the build.
  std::size_t at = 3;
  for (std::size_t i = 0; i < count; ++i) {
    while (at < list.Lines.size() && list.Lines[at] != "Software name: " + list.Names[i]) ++at;
    KVL_FUZZ_CHECK(at + 4 < list.Lines.size());
    const std::string& date = list.Lines[at + 2];
    KVL_FUZZ_CHECK(date.rfind("Release date: ", 0) == 0);
    KVL_FUZZ_CHECK(NewerThanBuild(std::string_view(date).substr(14)));
    ++at;
  }
  for (const std::string& line : list.Lines) KVL_FUZZ_CHECK(line.size() <= 254 + 16);
  for (const TUpSoft& soft : list.Softs) {
    KVL_FUZZ_CHECK(soft.ShowUrl.size() <= 254 && soft.DownUrl.size() <= 254);
  }
  return 0;
}
