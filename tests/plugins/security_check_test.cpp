// The security check: marks, ranks, pictures, the averaging and the report text, and a whole
// check run against scripted plug-ins.
#include "plugins/security_check.h"

#include <gtest/gtest.h>

#include "lifecycle/tree_rules.h"
#include "plugins/fake_plugins.h"

namespace kvl {
namespace {

// Marks round half to even: a tie goes to the even whole number (72.5 to 72, 73.5 to 74, -1.5 to
// -2). The rank follows the rounded mark: below 60 is dangerous, 60 to 79 normal, 80 and above
// safe.
TEST(SecurityCheckTest, MarksRoundHalvesToTheEvenNeighbourAndRank) {
  struct Case {
    double average;
    std::int64_t mark;
    Rank rank;
  };
  // 59.5 rounds to 60 and ranks normal, while 58.5 rounds to 58 and ranks dangerous.
  const Case cases[] = {
      {72.5, 72, Rank::kNormal},    {73.5, 74, Rank::kNormal},
      {60.5, 60, Rank::kNormal},    {79.5, 80, Rank::kSafe},
      {80.5, 80, Rank::kSafe},      {59.5, 60, Rank::kNormal},
      {58.5, 58, Rank::kDangerous}, {59.49, 59, Rank::kDangerous},
      {79.4, 79, Rank::kNormal},    {0.0, 0, Rank::kDangerous},
      {-0.5, 0, Rank::kDangerous},  {-1.5, -2, Rank::kDangerous},
      {100.0, 100, Rank::kSafe},    {1e9 + 0.5, 1000000000, Rank::kSafe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.average);
    EXPECT_EQ(SecurityMark(c.average), c.mark);
    EXPECT_EQ(RankOf(SecurityMark(c.average)), c.rank);
  }
}

TEST(SecurityCheckTest, PicturesFollowTheRankOnceChecked) {
  struct Case {
    std::int32_t count;
    double average;
    bool old;
    int picture;
  };
  // With no marks, the average is ignored: the picture is the plain one, or the old one when out
  // of date. Once rated, the rounded mark alone decides, so an out-of-date 79.5 still shows safe
  // and a dangerous mark shares the old-item picture.
  const Case cases[] = {
      {0, 0.0, false, kItemPicture},       {0, 95.0, true, kOldItemPicture},
      {1, 59.4, false, kOldItemPicture},   {2, 60.5, false, kNormalItemPicture},
      {1, 79.5, true, kSafeItemPicture},   {1, 80.0, false, kSafeItemPicture},
  };
  for (const Case& c : cases) {
    TSafeStatus status;
    status.MarkCount = c.count;
    status.AverageMark = c.average;
    status.OutOfDate = c.old;
    EXPECT_EQ(ItemPicture(status), c.picture) << c.count << " " << c.average;
  }
}

TEST(SecurityCheckTest, RatingsAverageAndCollectTheExplanations) {
  TSafeStatus status;
  AddRating(status, "Dict", 50, "short");
  // The 300-character explanation is kept only to its first 255 characters.
  AddRating(status, "Rules", 71, std::string(300, 'x'));
  EXPECT_EQ(status.MarkCount, 2);
  EXPECT_DOUBLE_EQ(status.AverageMark, 60.5);
  EXPECT_EQ(SecurityMark(status.AverageMark), 60);
  // Each rating appends its name and points, a newline, the explanation and two CRLF line ends.
  EXPECT_EQ(status.Details, "Dict: 50 points. Details:\nshort\r\n\r\nRules: 71 points. Details:\n" +
                                std::string(255, 'x') + "\r\n\r\n");
  // Negative points and an empty explanation still count: the average becomes 118 / 3, about
  // 39.33.
  AddRating(status, "Third", -3, "");
  EXPECT_DOUBLE_EQ(status.AverageMark, (50.0 + 71.0 - 3.0) / 3.0);
}

TEST(SecurityCheckTest, DetailsBreakAtEveryKindOfLineEnd) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A lone LF or CR and a CRLF each become one CRLF, while LF followed by CR counts as two line
  // ends.
  const Case cases[] = {
      {"a\nb", "a\r\nb"},       {"a\rb", "a\r\nb"},         {"a\r\nb", "a\r\nb"},
      {"a\n\rb", "a\r\n\r\nb"}, {"a\r\n\r\n", "a\r\n\r\n"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DetailsForDisplay(c.in), c.out) << c.in;
}

// Each test starts with items A, B and C holding pw-A, pw-B and pw-C, which the checks address as
// items 1, 2 and 3.
class CheckRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* title : {"A", "B", "C"}) {
      TPassItem item;
      item.Title = title;
      item.Password = std::string("pw-") + title;
      doc_.AddItem(item);
    }
  }
  // Plug-ins by path "0.dll", "1.dll", ... with the given scripts, loaded.
  void Load(std::vector<test::PluginScript> scripts) {
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      const std::string path = std::to_string(i) + ".dll";
      entries_.push_back(PluginEntry{path});
      loader_.plugins[path] = scripts[i];
    }
    // The table is built only after every entry and its script are in place.
    table_ = std::make_unique<PluginTable>(entries_, loader_);
    table_->LoadAll(ui_, 1);
  }
  static test::PluginScript Fixed(const std::string& name, std::int32_t points) {
    test::PluginScript s;
    s.name = name;
    s.rate = [name, points](const std::string& p) {
      // Picky refuses pw-B with 1 in the rating's first field. Every other call gives the fixed
      // points and names the plug-in and the password.
      if (p == "pw-B" && name == "Picky") return Rating{1, 99, "refused"};
      return Rating{0, points, name + " on " + p};
    };
    return s;
  }

  TPassList doc_;
  std::vector<PluginEntry> entries_;
  test::FakeLoader loader_;
  test::RecordingUi ui_;
  std::unique_ptr<PluginTable> table_;
};

TEST_F(CheckRunTest, EveryChosenPluginRatesEveryChosenItemInOrder) {
  Load({Fixed("Fifty", 50), Fixed("Picky", 71)});
  // Plug-ins are chosen as table index plus name and items by number. A's Details show Fifty rated
  // it before Picky.
  RunSecurityCheck(doc_, *table_, ui_, {{0, "Fifty"}, {1, "Picky"}}, {1, 2, 3});
  const TSafeStatus& a = *doc_.GetSafeStatus(1);
  EXPECT_EQ(a.MarkCount, 2);
  EXPECT_DOUBLE_EQ(a.AverageMark, 60.5);
  EXPECT_EQ(a.Details,
            "Fifty: 50 points. Details:\nFifty on pw-A\r\n\r\nPicky: 71 points. Details:\nPicky "
            "on pw-A\r\n\r\n");
  // Picky refuses B: only Fifty's mark counts.
  EXPECT_EQ(doc_.GetSafeStatus(2)->MarkCount, 1);
  EXPECT_DOUBLE_EQ(doc_.GetSafeStatus(2)->AverageMark, 50.0);
  // One call per plug-in for the whole check.
  EXPECT_EQ(std::count(loader_.log.begin(), loader_.log.end(), "Fifty:check(3)"), 1);
  EXPECT_EQ(std::count(loader_.log.begin(), loader_.log.end(), "Picky:check(3)"), 1);
}

TEST_F(CheckRunTest, ACheckResetsEveryItemAndRatesOnlyTheChosenOnes) {
  Load({Fixed("Fifty", 50)});
  RunSecurityCheck(doc_, *table_, ui_, {{0, "Fifty"}}, {1, 2, 3});
  // The second check rates only item 1 yet resets items 2 and 3 to an empty status. Item 1 holds
  // one mark, not two, so nothing from the first check survives.
  RunSecurityCheck(doc_, *table_, ui_, {{0, "Fifty"}}, {1});
  EXPECT_EQ(doc_.GetSafeStatus(1)->MarkCount, 1);
  EXPECT_EQ(*doc_.GetSafeStatus(2), TSafeStatus{});
  EXPECT_EQ(*doc_.GetSafeStatus(3), TSafeStatus{});
}

TEST_F(CheckRunTest, RowsCheckWithThePluginTheyShow) {
  test::PluginScript off = Fixed("Off", 10);
  // With inits set to {1}, Off loads but stays uninitialized, as the assert confirms.
  off.inits = {1};
  Load({off, Fixed("On", 90)});
  ASSERT_FALSE(table_->Initialized(0));
  // Only row 1 is chosen, so B is rated by On alone and Off's check is never called.
  RunSecurityCheck(doc_, *table_, ui_, {{1, "On"}}, {2});
  EXPECT_EQ(doc_.GetSafeStatus(2)->Details, "On: 90 points. Details:\nOn on pw-B\r\n\r\n");
  EXPECT_EQ(std::count(loader_.log.begin(), loader_.log.end(), "Off:check(1)"), 0);
}

TEST_F(CheckRunTest, APluginThatFaultsGivesWhatItRatedBeforeAndTheOthersGoOn) {
  test::PluginScript crash = Fixed("Crash", 20);
  // Crash faults in its check after one rating, so A keeps both marks, while B and C get only
  // Fine's. The UI's last event names the fault, and plug-in 0 is left uninitialized.
  crash.faultAt = "check";
  crash.ratingsBeforeFault = 1;
  Load({crash, Fixed("Fine", 80)});
  RunSecurityCheck(doc_, *table_, ui_, {{0, "Crash"}, {1, "Fine"}}, {1, 2, 3});
  EXPECT_EQ(doc_.GetSafeStatus(1)->MarkCount, 2);
  EXPECT_EQ(doc_.GetSafeStatus(2)->MarkCount, 1);
  EXPECT_EQ(doc_.GetSafeStatus(3)->MarkCount, 1);
  EXPECT_EQ(ui_.events.back(), "fault Crash");
  EXPECT_FALSE(table_->Initialized(0));
}

}  // namespace
}  // namespace kvl
