// Rates any bytes as a password with Dict.dll's estimator. The first byte picks the settings
// (bits 0-2: which word lists are used, the rest: the minimum length); the remaining bytes are
// the password, cut to a short text's 255 bytes as the plug-in does.
// The rating must come back whole: a mark from 0 to 100, an explanation that fits the plug-in's
// buffer, and the parts of the cheapest split covering the password in order.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "plugins/dict/estimator.h"
#include "plugins/dict/rating.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  kvl::dict::DictSettings settings;
  settings.UsePasswords = (data[0] & 1) != 0;
  settings.UseWords = (data[0] & 2) != 0;
  settings.UseNames = (data[0] & 4) != 0;
  settings.MinLength = data[0] >> 3;
  const std::string_view password(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto& lists = kvl::dict::WordLists::Builtin();

  const kvl::dict::Rating rating = kvl::dict::RatePassword(password, lists, settings, 2026);
  KVL_FUZZ_CHECK(rating.mark >= 0 && rating.mark <= 100);
  KVL_FUZZ_CHECK(rating.explanation.size() <= kvl::dict::kMaxExplanation);
  KVL_FUZZ_CHECK(!rating.explanation.empty());

  const std::string_view cut = password.substr(0, kvl::dict::kMaxPasswordLength);
  const auto estimate = kvl::dict::EstimateGuesses(password, lists, settings.Options(2026));
  std::size_t at = 0;
  for (const auto& part : estimate.parts) {
    KVL_FUZZ_CHECK(part.begin == at && part.end > part.begin);
    KVL_FUZZ_CHECK(cut.substr(part.begin, part.end - part.begin) == part.text);
    at = part.end;
  }
  KVL_FUZZ_CHECK(at == cut.size());
  return 0;
}
