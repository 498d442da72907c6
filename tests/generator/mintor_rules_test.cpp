/*
 * Tests the rules of the generator window. `BoundedNumber` holds a minimum, maximum and position
 * and refuses changes that would break min ≤ position ≤ max. The rule functions react to a change
 * in one box by moving the limits of related boxes, and `OptionsFromBoxes` turns the boxes back
 * into `GeneratorSettings` for `GeneratePassword`. `Panel` stands in for the window: its boxes
 * start from the `k...Start` constants, then stored settings are restored and the length mode
 * applied. `CallerArgument`'s parsing of a single numeric argument is tested last.
 */
#include "generator/mintor_rules.h"

#include <gtest/gtest.h>

#include "support/fake_services.h"

namespace kvl::generator {
namespace {

// Each case starts from 0..8 at position 5. A position outside the limits is dropped, leaving 5. A
// maximum below the position pulls the position down to it (4). A limit that would cross the other
// limit is dropped, while a maximum equal to the minimum is kept and pulls the position to 0.
TEST(BoundedNumber, TakesOnlyValuesThatKeepItsLimitsInOrder) {
  struct Case {
    const char* name;
    void (*change)(BoundedNumber&);
    BoxStart expected;
  };
  const Case cases[] = {
      {"position inside", [](BoundedNumber& b) { b.SetPosition(3); }, {0, 8, 3}},
      {"position above Max", [](BoundedNumber& b) { b.SetPosition(9); }, {0, 8, 5}},
      {"position below Min", [](BoundedNumber& b) { b.SetPosition(-1); }, {0, 8, 5}},
      {"Max below Position pulls it", [](BoundedNumber& b) { b.SetMax(4); }, {0, 4, 4}},
      {"Max below Min is ignored", [](BoundedNumber& b) { b.SetMax(-1); }, {0, 8, 5}},
      {"Max equal to Min", [](BoundedNumber& b) { b.SetMax(0); }, {0, 0, 0}},
      {"Min above Position pulls it", [](BoundedNumber& b) { b.SetMin(7); }, {7, 8, 7}},
      {"Min above Max is ignored", [](BoundedNumber& b) { b.SetMin(9); }, {0, 8, 5}},
  };
  for (const Case& c : cases) {
    // A new box per case, so no change carries over to the next case.
    BoundedNumber box(0, 8, 5);
    c.change(box);
    EXPECT_EQ(box.Min(), c.expected.min) << c.name;
    EXPECT_EQ(box.Max(), c.expected.max) << c.name;
    EXPECT_EQ(box.Position(), c.expected.position) << c.name;
  }
}

// The window's boxes as it builds them.
struct Panel {
  static BoundedNumber Make(BoxStart s) { return BoundedNumber(s.min, s.max, s.position); }
  // Every class gets the same starting limits for its minimum and its maximum.
  std::array<BoundedNumber, kClassCount> classMin{Make(kClassMinStart), Make(kClassMinStart),
                                                  Make(kClassMinStart), Make(kClassMinStart)};
  std::array<BoundedNumber, kClassCount> classMax{Make(kClassMaxStart), Make(kClassMaxStart),
                                                  Make(kClassMaxStart), Make(kClassMaxStart)};
  BoundedNumber length = Make(kLengthStart);
  BoundedNumber rangeMin = Make(kRangeMinStart);
  BoundedNumber rangeMax = Make(kRangeMaxStart);

  // The `MintorBoxes` holds pointers into this `Panel`, so it is valid only while the panel lives,
  // and rule calls change the panel's own boxes.
  MintorBoxes Boxes() {
    return {{&classMin[0], &classMin[1], &classMin[2], &classMin[3]},
            {&classMax[0], &classMax[1], &classMax[2], &classMax[3]},
            &length,
            &rangeMin,
            &rangeMax};
  }
  // As the window is created and shown with the stored options.
  explicit Panel(const GeneratorSettings& stored) {
    // Stored values that do not fit the start limits fall back to the start positions, as the next
    // tests show.
    RestoreBoxes(Boxes(), stored);
    LengthModeChosen(Boxes(), stored.fixedLength);
  }
};

// The defaults store a small-class maximum of 10, but the class-maximum start limit is 8, so 8 is
// shown and the password is 8 long.
TEST(MintorWindowRules, FirstStartShowsEightSmallLettersAtMost) {
  Panel panel(GeneratorSettings{});
  const GeneratorSettings shown =
      OptionsFromBoxes(panel.Boxes(), {true, false, false, false}, true);
  EXPECT_EQ(shown.classes[kSmall].min, 0);
  EXPECT_EQ(shown.classes[kSmall].max, 8);  // the stored 10 does not fit the start limit 8
  EXPECT_EQ(shown.length, 8);
  EXPECT_EQ(shown.lengthMin, 6);
  EXPECT_EQ(shown.lengthMax, 10);
  test::SeededRandom random;
  std::string password;
  ASSERT_EQ(GeneratePassword(shown, random, password), GenerateResult::kDone);
  EXPECT_EQ(password.size(), 8u);
}

TEST(MintorWindowRules, StoredValuesOutsideTheLimitsOfTheMomentFallBack) {
  struct Case {
    const char* name;
    GeneratorSettings stored;
    std::int32_t smallMax, lengthMin, lengthMax, length;
  };
  // Builds default settings altered by one lambda; the lambdas use the comma operator to change
  // several fields.
  auto with = [](auto change) {
    GeneratorSettings s;
    change(s);
    return s;
  };
  // In range mode a class maximum may reach `LengthMax`: 15 fits under 20 and is kept, while 25
  // falls back to 8.
  const Case cases[] = {
      {"fixed mode: class max above 8", with([](auto& s) { s.classes[0].max = 9; }), 8, 6, 10, 8},
      {"range mode: class max up to LengthMax",
       with([](auto& s) { s.fixedLength = false, s.lengthMax = 20, s.classes[0].max = 15; }), 15, 6,
       20, 8},
      {"range mode: class max above LengthMax",
       with([](auto& s) { s.fixedLength = false, s.lengthMax = 20, s.classes[0].max = 25; }), 8, 6,
       20, 8},
      {"LengthMin above 10", with([](auto& s) { s.lengthMin = 11; }), 8, 6, 10, 8},
      {"LengthMax below 6", with([](auto& s) { s.lengthMax = 5; }), 8, 6, 10, 8},
      {"Length 0", with([](auto& s) { s.length = 0; }), 8, 6, 10, 8},
      {"Length above 32767", with([](auto& s) { s.length = 40000; }), 8, 6, 10, 8},
  };
  for (const Case& c : cases) {
    Panel panel(c.stored);
    EXPECT_EQ(panel.classMax[kSmall].Position(), c.smallMax) << c.name;
    EXPECT_EQ(panel.rangeMin.Position(), c.lengthMin) << c.name;
    EXPECT_EQ(panel.rangeMax.Position(), c.lengthMax) << c.name;
    EXPECT_EQ(panel.length.Position(), c.length) << c.name;
  }
}

TEST(MintorWindowRules, LimitsFollowTheUsersMoves) {
  Panel panel(GeneratorSettings{});
  const MintorBoxes boxes = panel.Boxes();

  // A shorter fixed length pulls every class maximum above it down.
  panel.classMin[kNumber].SetPosition(2);
  ClassMinChanged(boxes, kNumber);
  panel.length.SetPosition(5);
  // Length 5 pulls every class maximum from 8 down to 5.
  LengthChanged(boxes);
  for (const BoundedNumber& max : panel.classMax) EXPECT_EQ(max.Position(), 5);
  EXPECT_EQ(panel.classMax[kNumber].Min(), 2);

  // A class's minimum and maximum follow each other.
  panel.classMax[kSmall].SetPosition(3);
  // A class maximum of 3 becomes the upper limit of that class's minimum.
  ClassMaxChanged(boxes, kSmall);
  EXPECT_EQ(panel.classMin[kSmall].Max(), 3);

  // The range's upper bound limits its lower bound and the class maximums.
  LengthModeChosen(boxes, false);
  panel.rangeMax.SetPosition(7);
  // Range maximum 7 becomes the upper limit of the range minimum and of every class maximum.
  RangeMaxChanged(boxes);
  EXPECT_EQ(panel.rangeMin.Max(), 7);
  for (const BoundedNumber& max : panel.classMax) EXPECT_EQ(max.Max(), 7);
  panel.rangeMin.SetPosition(7);
  // Range minimum 7 becomes the lower limit of the range maximum.
  RangeMinChanged(boxes);
  EXPECT_EQ(panel.rangeMax.Min(), 7);
}

// The limits let a class minimum pass its maximum when the length is below 8 and that maximum
// was not touched; such options are refused, not run.
TEST(MintorWindowRules, AMinimumAboveItsMaximumIsRefused) {
  Panel panel(GeneratorSettings{});
  const MintorBoxes boxes = panel.Boxes();
  panel.length.SetPosition(5);
  // The length pulls the small maximum down to 5, but the small minimum's own limit stays at 8, so
  // 7 is accepted.
  LengthChanged(boxes);
  panel.classMin[kSmall].SetPosition(7);
  ClassMinChanged(boxes, kSmall);
  const GeneratorSettings shown = OptionsFromBoxes(boxes, {true, false, false, false}, true);
  EXPECT_EQ(shown.classes[kSmall].min, 7);
  EXPECT_EQ(shown.classes[kSmall].max, 5);
  test::SeededRandom random;
  std::string password;
  // Minimum 7 above maximum 5 comes out as `kImpossible` instead of a password.
  EXPECT_EQ(GeneratePassword(shown, random, password), GenerateResult::kImpossible);
}

// Only one argument made entirely of decimal digits that fits in 64 bits gives its value. No
// argument, two arguments, an empty string, a sign, a space, hex or overflow all give 0, the same
// as "0".
TEST(CallerArgument, IsOneWholeDecimalNumber) {
  struct Case {
    std::vector<std::string> args;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {{"132456"}, 132456},
      {{"0"}, 0},
      {{}, 0},
      {{"12", "34"}, 0},
      {{""}, 0},
      {{"12a"}, 0},
      {{" 12"}, 0},
      {{"-12"}, 0},
      {{"0x1F"}, 0},
      {{"99999999999999999999999"}, 0},
      {{"18446744073709551615"}, 18446744073709551615u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallerArgument(c.args), c.expected) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

}  // namespace
}  // namespace kvl::generator
