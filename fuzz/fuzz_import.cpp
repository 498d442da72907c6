// Reads any bytes with the import readers: the first byte picks kvl's JSON, kvl's CSV, one of
// the peer exports, or detection by the start of the input (with or without --lossy); the rest
// is the input. A reader either gives items whose texts a document can hold, or no items and a
// message.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_page.h"
#include "core/dates.h"
#include "fuzz_support.h"
#include "kvl/exchange.h"
#include "kvl/peer_formats.h"

using kvl::cli::Source;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const double today = kvl::EncodeDate(2026, 6, 1);
  const int pick = data[0] % 9;
  const bool lossy = (data[0] & 0x80) != 0;
  auto source = static_cast<Source>(pick % 8);
  if (pick == 8 && !kvl::cli::DetectSource(text, source)) return 0;

  std::vector<kvl::TPassItem> items;
  std::vector<std::string> notes;
  std::string error;
  bool ok = false;
  switch (source) {
    case Source::kKvlJson: ok = kvl::cli::ReadJsonItems(text, today, items, error); break;
    case Source::kKvlCsv: ok = kvl::cli::ReadCsvItems(text, today, items, error); break;
    default:
      ok = kvl::cli::ReadPeerItems(source, text, {today, lossy, false, {}}, items, notes, error);
      break;
  }
  KVL_FUZZ_CHECK(ok == error.empty());
  KVL_FUZZ_CHECK(ok || items.empty());
  for (const kvl::TPassItem& item : items) {
    for (const std::string* t : {&item.Title, &item.User, &item.Password, &item.Comment}) {
      std::string_view encoding;
      KVL_FUZZ_CHECK(kvl::IsValidUtf8(*t));
      KVL_FUZZ_CHECK(kvl::cli::StoredLength(*t, encoding) <= kvl::kShortTextMax);
      KVL_FUZZ_CHECK(t->find('\0') == std::string::npos);
    }
  }
  return 0;
}
