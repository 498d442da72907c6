#include "plugins/dict/estimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "plugins/dict/rating.h"
#include "settings/memory_key_store.h"

namespace kvl::dict {
namespace {

constexpr int kYear = 2026;

const WordLists& Lists() {
  return WordLists::Builtin();
}

DictSettings NoMinimum() {
  DictSettings s;
  s.MinLength = 0;
  return s;
}

Rating Rate(const std::string& password, const DictSettings& settings = NoMinimum()) {
  return RatePassword(password, Lists(), settings, kYear);
}

std::vector<PatternKind> KindsOf(const std::string& password) {
  std::vector<PatternKind> kinds;
  for (const Match& m : EstimateGuesses(password, Lists(), {}).parts) kinds.push_back(m.kind);
  return kinds;
}

TEST(DictWordLists, BuiltInListsHoldTheirSourcesWithRanks) {
  EXPECT_GT(Lists().Size(ListKind::Passwords), 3000u);
  EXPECT_GT(Lists().Size(ListKind::Words), 50000u);
  EXPECT_GT(Lists().Size(ListKind::Names), 5000u);
  // The password list is ranked by how often each was seen: "123456" leads it.
  EXPECT_EQ(Lists().Rank(ListKind::Passwords, "123456"), 1u);
  EXPECT_LT(*Lists().Rank(ListKind::Passwords, "password"), 10u);
  EXPECT_TRUE(Lists().Rank(ListKind::Words, "staple"));
  EXPECT_LT(*Lists().Rank(ListKind::Names, "james"), *Lists().Rank(ListKind::Names, "ezekiel"));
  EXPECT_FALSE(Lists().Rank(ListKind::Words, "Staple")) << "lists hold lower case only";
  EXPECT_FALSE(Lists().Rank(ListKind::Passwords, "k#8tq!vr2m@zx5lp"));
}

TEST(DictWordLists, FrontCodedEntriesUnpackAndCutDataStopsCleanly) {
  // "car" rank 3, "cart" (shares 3) rank 200, "dog" rank 1.
  const unsigned char bytes[] = {0,    'c',  'a', 'r', 0,   3,   3, 't', 0,
                                 0xC8, 0x01, 0,   'd', 'o', 'g', 0, 1};
  const unsigned char flat[] = {0, 'o', 'n', 'e', 0, 2, 'l', 'y', 0};
  for (std::size_t cut : {sizeof bytes, std::size_t{10}}) {
    const PackedList packed[kListCount] = {
        {bytes, cut, true, 0}, {flat, sizeof flat, false, 77}, {bytes, 0, true, 0}};
    const WordLists lists(packed);
    EXPECT_EQ(lists.Rank(ListKind::Passwords, "car"), 3u);
    EXPECT_EQ(lists.Rank(ListKind::Passwords, "cart"),
              cut == sizeof bytes ? std::optional(200u) : std::nullopt);
    EXPECT_EQ(lists.Rank(ListKind::Passwords, "dog"),
              cut == sizeof bytes ? std::optional(1u) : std::nullopt);
    EXPECT_EQ(lists.Rank(ListKind::Words, "only"), 77u);
    EXPECT_EQ(lists.Size(ListKind::Names), 0u);
  }
}

TEST(DictWordLists, SpansTellHowFarAndWhereEntriesEnd) {
  // "car" rank 1, "cart" rank 2, "dog" rank 3: the estimator walks a password's bytes through
  // spans and looks up only the lengths where an entry ends.
  const unsigned char bytes[] = {0, 'c', 'a', 'r', 0, 1, 3, 't', 0, 2, 0, 'd', 'o', 'g', 0, 3};
  const PackedList packed[kListCount] = {
      {bytes, sizeof bytes, true, 0}, {bytes, 0, true, 0}, {bytes, 0, true, 0}};
  const WordLists lists(packed);
  for (const auto direction : {WordLists::Direction::Forward, WordLists::Direction::Backward}) {
    const std::string text = direction == WordLists::Direction::Forward ? "carts" : "trace";
    WordLists::Span span = lists.Everything(direction);
    std::string ends;
    for (std::size_t depth = 0; depth < text.size() && !span.Empty(); ++depth) {
      span = lists.Narrow(direction, span, depth, text[depth]);
      ends += lists.EndsAt(direction, span, depth + 1) ? 'E' : span.Empty() ? '-' : '.';
    }
    EXPECT_EQ(ends, direction == WordLists::Direction::Forward ? "..EE-" : "...E-") << text;
  }
}

TEST(DictRating, MarksFollowThePowerOfTenOfTheGuesses) {
  const std::pair<double, int> cases[] = {{-1, 0},      {0, 0},     {5.99, 59},   {6.0, 59},
                                          {6.0001, 60}, {7.95, 79}, {8.0, 79},    {8.01, 80},
                                          {9.5, 94},    {10.0, 99}, {10.01, 100}, {40, 100}};
  for (auto [log10Guesses, mark] : cases)
    EXPECT_EQ(MarkForGuesses(log10Guesses), mark) << log10Guesses;
}

// Each row: a password, the words its explanation must contain, and the range of its mark.
struct Explained {
  std::string password;
  std::vector<std::string> says;
  int lowest, highest;
};

void ExpectExplained(const Explained& c) {
  const Rating r = Rate(c.password);
  for (const std::string& part : c.says) {
    EXPECT_NE(r.explanation.find(part), std::string::npos) << c.password << ": " << r.explanation;
  }
  EXPECT_GE(r.mark, c.lowest) << c.password << ": " << r.explanation;
  EXPECT_LE(r.mark, c.highest) << c.password << ": " << r.explanation;
}

TEST(DictRating, RecognisedPatternsAreExplained) {
  const Explained cases[] = {
      {"dragon", {"the common password \"dragon\""}, 0, 30},
      {"dr4g0n", {"the common password \"dragon\" with two letters changed to digits"}, 0, 40},
      {"Dragon", {"\"dragon\" with a capital first letter"}, 0, 30},
      {"DRAGON", {"\"dragon\" in capitals"}, 0, 30},
      {"enihsnus", {"\"sunshine\" written backwards"}, 0, 40},
      {"p@$$word", {"\"password\" with three letters changed to symbols"}, 0, 40},
      {"P4$$word",
       {"\"password\"",
        "capital first letter and with three letters changed to digits and symbols"},
       0,
       50},
      {"staple", {"the English word \"staple\""}, 0, 50},
      {"ezekiel", {"the name \"ezekiel\""}, 0, 50},
      {"qwertyuiop", {"the keyboard walk \"qwertyuiop\""}, 0, 40},
      {"zxcvfdsa", {"the keyboard walk \"zxcvfdsa\""}, 0, 59},
      {"3698741", {"the keyboard walk \"3698741\""}, 0, 59},
      {"abcdefgh", {"the sequence \"abcdefgh\""}, 0, 30},
      {"97531", {"the sequence \"97531\""}, 0, 30},
      {"xyzxyzxyzxyz", {"\"xyz\" repeated four times"}, 0, 40},
      {"12.05.1987", {"the date \"12.05.1987\""}, 0, 59},
      {"19870512", {"the date \"19870512\""}, 0, 59},
      {"staple1999", {"\"staple\"", "the year 1999"}, 0, 69},
      {"k#8Tq!vR2m@Zx5Lp", {"No common word or pattern found", "Hard to guess."}, 80, 100},
      {"correcthorsebatterystaple", {"\"correct\"", "\"battery\"", "\"staple\""}, 80, 100},
  };
  for (const Explained& c : cases) ExpectExplained(c);
}

TEST(DictRating, WalksInBlocksAndEndingsAfterCommonWordsAreWeak) {
  const Explained cases[] = {
      // Blocks down the columns, along the rows, by turns and back and forth, from the left edge.
      {"qweasdzxc", {"the keyboard walk \"qweasdzxc\""}, 0, 45},
      {"qazwsxedc", {"the keyboard walk \"qazwsxedc\""}, 0, 45},
      {"1q2w3e4r5t", {"the keyboard walk \"1q2w3e4r5t\""}, 0, 45},
      {"zaq12wsx", {"the keyboard walk \"zaq12wsx\""}, 0, 45},
      {"1qazxsw2", {"the keyboard walk \"1qazxsw2\""}, 0, 45},
      {"xsw2zaq1", {"the keyboard walk \"xsw2zaq1\""}, 0, 45},
      {"!QAZ@WSX", {"the keyboard walk \"!QAZ@WSX\""}, 0, 45},
      {"qwe123", {"the keyboard walk \"qwe123\""}, 0, 45},
      {"147258369", {"the keyboard walk \"147258369\""}, 0, 45},
      // The same from any other column.
      {"wsxedcrfv", {"the keyboard walk \"wsxedcrfv\""}, 0, 50},
      {"rfvtgbyhn", {"the keyboard walk \"rfvtgbyhn\""}, 0, 50},
      {"3edc4rfv5tgb", {"the keyboard walk \"3edc4rfv5tgb\""}, 0, 50},
      {"5tgb6yhn7ujm", {"the keyboard walk \"5tgb6yhn7ujm\""}, 0, 50},
      {"4r5t6y7u8i", {"the keyboard walk \"4r5t6y7u8i\""}, 0, 50},
      // Letters in order that are neighbouring keys are a walk, not a sequence.
      {"edc", {"the keyboard walk \"edc\""}, 0, 30},
      // French keyboards, with their accented keys.
      {"azerty", {"the keyboard walk \"azerty\""}, 0, 35},
      {"wxcvbn", {"the keyboard walk \"wxcvbn\""}, 0, 35},
      {"aqwzsxedc", {"the keyboard walk \"aqwzsxedc\""}, 0, 45},
      {"&\xC3\xA9\"'(-\xC3\xA8_\xC3\xA7\xC3\xA0)",
       {"the keyboard walk \"&\xC3\xA9\"'(-\xC3\xA8_\xC3\xA7\xC3\xA0)\""},
       0,
       40},
      {"&aqw\xC3\xA9zsx\"edc", {"the keyboard walk \"&aqw\xC3\xA9zsx\"edc\""}, 0, 45},
      // Digits and symbols after a common password or a name: one part, a few more guesses.
      {"password123", {"the common password \"password\" with \"123\" appended"}, 0, 25},
      {"qwerty123", {"the common password \"qwerty\" with \"123\" appended"}, 0, 25},
      {"dragon!", {"the common password \"dragon\" with \"!\" appended"}, 0, 30},
      {"qwerty!@#",
       {"the common password \"qwerty\" with the keyboard walk \"!@#\" appended"},
       0,
       45},
      {"Anna1987!@#", {"\"anna\"", "with \"1987\" and the keyboard walk \"!@#\" appended"}, 0, 69},
      {"Anna1987!",
       {"the name \"anna\" with a capital first letter and with \"1987!\" appended"},
       0,
       59},
      {"michael1990", {"the name \"michael\" with \"1990\" appended"}, 0, 59},
  };
  for (const Explained& c : cases) ExpectExplained(c);
  // Blocks from another column than the left edge cost the choice of the column as well: a
  // little dearer than the same blocks from the edge, never as dear as the blocks one by one.
  const int edge = Rate("qazwsxedc").mark, middle = Rate("wsxedcrfv").mark;
  EXPECT_GT(middle, edge);
  EXPECT_LE(middle, edge + 12);
}

// A letter of any script is one character, rated as an ASCII letter of its case would be (a
// letter without case as a capital): each row's password gets its twin's mark.
TEST(DictRating, LettersOfEveryScriptAreCharactersLikeAsciiLetters) {
  const struct {
    std::string password;
    std::string twin;
    std::string says;
  } cases[] = {
      {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", "pxrlwo",  // пароль
       "No common word or pattern found"},
      {"\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
       "2024",
       "Pxrlwo2024",  // Пароль2024
       "six other characters, the year 2024"},
      {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
       "1987!",
       "pxrlwo1987!", "six other characters, the year 1987, one other character"},
      {"\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6", "bcdefg",  // бвгдеж
       "the sequence \"\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6\""},
      {"\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\x95\xD0\x96", "BCDEFG",  // БВГДЕЖ
       "the sequence \"\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\x95\xD0\x96\""},
      {"\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6", "bcdef", "the sequence"},  // βγδεζ
      {"\xD7\x91\xD7\x92\xD7\x93\xD7\x94\xD7\x95", "BCDEF", "the sequence"},  // בגדהו
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "xqj", "No common word"},      // 日本語
      {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "xqjz", "No common word"},         // سلام
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC", "xqxqxq",
       "\"\xE6\x97\xA5\xE6\x9C\xAC\" repeated three times"},
      // An emoji past U+FFFF is one character too, neither letter nor one of the usual symbols.
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "%%%%",
       "\"\xF0\x9F\x98\x80\" repeated four times"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82\xF0\x9F\x98\x83", "~[;,",
       "No common word"},
  };
  for (const auto& c : cases) {
    const Rating r = Rate(c.password);
    EXPECT_EQ(r.mark, Rate(c.twin).mark) << c.password << ": " << r.explanation;
    EXPECT_NE(r.explanation.find(c.says), std::string::npos) << c.password << ": " << r.explanation;
  }

  // The minimum length counts characters: six Cyrillic letters are twelve bytes.
  DictSettings s;
  const std::string cyrillic = cases[0].password;
  for (int minimum : {6, 7}) {
    s.MinLength = minimum;
    EXPECT_EQ(Rate(cyrillic, s).explanation.rfind("Shorter than", 0) == 0, minimum == 7) << minimum;
  }
  // A quoted part is cut after so many characters, never inside one.
  std::string alphabet;  // а to щ, twice
  for (char32_t c = U'\u0430'; c <= U'\u0449'; ++c) AppendUtf8(alphabet, c);
  EXPECT_NE(Rate(alphabet + alphabet)
                .explanation.find("\"" + alphabet.substr(0, 21 * 2) + "...\" repeated two times"),
            std::string::npos)
      << Rate(alphabet + alphabet).explanation;
}

TEST(DictRating, AdviceFollowsTheRank) {
  EXPECT_NE(Rate("dragon").explanation.find("Use a longer password"), std::string::npos);
  const Rating fair = Rate("xq7mp2kz");  // eight random characters: 10^8 guesses, mark 79
  EXPECT_EQ(fair.mark, 79);
  EXPECT_NE(fair.explanation.find("A few more random characters would make it safe."),
            std::string::npos);
  EXPECT_NE(Rate("k#8Tq!vR2m@Zx5Lp").explanation.find("Hard to guess."), std::string::npos);
}

TEST(DictRating, ShortPasswordsAreDangerousWhateverTheirGuesses) {
  DictSettings s;
  s.MinLength = 12;
  const Rating r = Rate("k#8Tq!vR2m@", s);
  EXPECT_EQ(r.mark, 59);
  EXPECT_EQ(r.explanation.rfind("Shorter than 12 characters. ", 0), 0u) << r.explanation;
  EXPECT_GE(Rate("k#8Tq!vR2m@Zx", s).mark, 80);
  const Rating empty = Rate("");
  EXPECT_EQ(empty.mark, 0);
  EXPECT_NE(empty.explanation.find("empty"), std::string::npos);
}

TEST(DictRating, WordListsLeftOutAreNotLookedIn) {
  DictSettings s = NoMinimum();
  s.UsePasswords = false;
  s.UseWords = false;
  const Rating r = Rate("dragon", s);
  EXPECT_EQ(r.explanation.find("\"dragon\""), std::string::npos) << r.explanation;
  EXPECT_GT(r.mark, Rate("dragon").mark);
  s.UseNames = false;
  EXPECT_EQ(Rate("jennifer", s).explanation.find("the name"), std::string::npos);
}

TEST(DictEstimator, TheCheapestSplitCoversThePasswordInOrder) {
  const struct {
    std::string password;
    std::vector<PatternKind> kinds;
  } cases[] = {
      {"staple1987", {PatternKind::Dictionary, PatternKind::Year}},
      {"qwerty!!!", {PatternKind::Dictionary, PatternKind::Repeat}},
      {"abcd12/05/1999", {PatternKind::Sequence, PatternKind::Date}},
      {"zq!", {PatternKind::Bruteforce}},
  };
  for (const auto& c : cases) EXPECT_EQ(KindsOf(c.password), c.kinds) << c.password;

  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string password(random() % 40, ' ');
    for (char& ch : password) ch = "aZ9!qwe1987dragon./"[random() % 19];
    const Estimate e = EstimateGuesses(password, Lists(), {});
    std::size_t at = 0;
    for (const Match& m : e.parts) {
      EXPECT_EQ(m.begin, at) << password;
      EXPECT_GT(m.end, m.begin) << password;
      at = m.end;
    }
    EXPECT_EQ(at, password.size()) << password;
    // Never more than guessing every character: a known part only lowers the count.
    EXPECT_LE(e.log10Guesses, std::max<double>(static_cast<double>(password.size()), 1.0) + 1e-9)
        << password;
  }
}

TEST(DictEstimator, TheLongestPasswordsOfManyMatchesAreRated) {
  // The shapes that give the cheapest-split search the most matches to weigh, at the longest
  // length. How long they take is measured by kvl_rules_bench (Korvale gives a plug-in 5 s for a
  // batch of 256): the search was once cubic in the length and took over 15 s for this batch.
  std::mt19937 random(11);
  const auto repeated = [](const std::string& part) {
    std::string password;
    while (password.size() < kMaxPasswordLength) password += part;
    return password.substr(0, kMaxPasswordLength);
  };
  const auto randomOf = [&random](const std::string& alphabet) {
    std::string password(kMaxPasswordLength, ' ');
    for (char& c : password) c = alphabet[random() % alphabet.size()];
    return password;
  };
  std::vector<std::string> batch;
  const std::string walks[] = {"as", "sd", "df", "qw", "we", "12", "23", "zx"};
  while (batch.size() < 256) {
    batch.push_back(repeated(walks[batch.size() % std::size(walks)]));
    batch.push_back(randomOf("0123456789"));
    batch.push_back(std::string(kMaxPasswordLength, static_cast<char>('a' + batch.size() % 26)));
    batch.push_back(randomOf("aeilost4310$5@!|7"));
  }
  for (const std::string& password : batch) {
    const Rating rating = Rate(password);
    EXPECT_GE(rating.mark, 0) << password;
    EXPECT_LE(rating.mark, 100) << password;
    EXPECT_FALSE(rating.explanation.empty()) << password;
  }
}

TEST(DictRating, ExplanationsFitTheBufferWhateverThePassword) {
  const std::string busy = "dragon1987qwertyabcdef!!!!" + std::string(10, 'x') + "12/05/1999";
  std::string mixed;
  for (const char* part :
       {"Sunshine", "2001",   "!",    "zxcvbn",  "#",      "dragon", "12.05.1999",
        "%",        "abcdef", "^",    "Michael", "&",      "qazwsx", "*",
        "monkey",   "(",      "1987", ")",       "asdfgh", "-",      "Password",
        "=",        "98765",  "+",    "jessica"}) {
    mixed += part;
  }
  // Bytes of no UTF-8 character (read as Windows-1252), and texts whose quotes take two and four
  // bytes a character.
  std::string high(255, '\xE9');
  std::string cyrillic, emoji;
  while (cyrillic.size() < kMaxPasswordLength) cyrillic += "\xD0\xB4\xD1\x8F\xD1\x87\xD0\xB0 1987 ";
  while (emoji.size() < kMaxPasswordLength)
    emoji +=
        "\xF0\x9F\x98\x80"
        "dragon!";
  for (const std::string& p :
       {busy + busy + busy, mixed, high, std::string(1, '\0') + "dragon", cyrillic, emoji}) {
    const Rating r = Rate(p);
    EXPECT_LE(r.explanation.size(), kMaxExplanation) << p;
    EXPECT_TRUE(IsValidUtf8(r.explanation)) << p;
    EXPECT_GE(r.mark, 0);
    EXPECT_LE(r.mark, 100);
  }
  EXPECT_NE(Rate(mixed).explanation.find(", and more."), std::string::npos)
      << Rate(mixed).explanation;
}

TEST(DictSettingsStore, SavedSettingsComeBackAndBadValuesFallBack) {
  MemoryKeyStore store;
  EXPECT_EQ(LoadDictSettings(store), DictSettings{});
  DictSettings chosen;
  chosen.MinLength = 12;
  chosen.UseWords = false;
  ASSERT_TRUE(SaveDictSettings(store, chosen));
  EXPECT_EQ(LoadDictSettings(store), chosen);

  auto key = store.OpenKey(kSettingsKey, true);
  key->WriteNumber("MinLength", 500);
  key->WriteText("UseNames", "no");  // wrong type: the default stays
  const DictSettings loaded = LoadDictSettings(store);
  EXPECT_EQ(loaded.MinLength, kMinLengthHighest);
  EXPECT_TRUE(loaded.UseNames);
  key->WriteNumber("MinLength", -3);
  EXPECT_EQ(LoadDictSettings(store).MinLength, 0);

  store.lockedKeys.push_back(kSettingsKey);
  EXPECT_FALSE(SaveDictSettings(store, chosen));
}

}  // namespace
}  // namespace kvl::dict
