// Rates any bytes as a password with Dict.dll's estimator. The first byte picks the settings
// (bits 0-2: which word lists are used, the rest: the minimum length); the remaining bytes are
// the password, of which the plug-in reads its first 255 characters.
// The rating must come back whole: a mark from 0 to 100, an explanation that fits the plug-in's
// buffer, and the parts of the cheapest split covering the password in order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_page.h"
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

  // The password as the estimator reads it: characters (a byte that is no UTF-8 is its
  // Windows-1252 character), at most kMaxPasswordLength of them.
  std::vector<std::string> characters;
  for (std::size_t pos = 0;
       pos < password.size() && characters.size() < kvl::dict::kMaxPasswordLength;) {
    std::string utf8;
    kvl::AppendUtf8(utf8, kvl::NextCharacter(password, pos));
    characters.push_back(utf8);
  }
  const auto estimate = kvl::dict::EstimateGuesses(password, lists, settings.Options(2026));
  std::size_t at = 0;
  for (const auto& part : estimate.parts) {
    KVL_FUZZ_CHECK(part.begin == at && part.end > part.begin && part.end <= characters.size());
    std::string text;
    for (std::size_t i = part.begin; i < part.end; ++i) text += characters[i];
    KVL_FUZZ_CHECK(text == part.text);
    at = part.end;
  }
  KVL_FUZZ_CHECK(at == characters.size());
  return 0;
}
