#include "skins/skin_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kvl::skins {
namespace {

// Each spelling read as a number, as a colour and as a rectangle.
struct Spelling {
  std::string text;
  int number;
  Rgb color;
  SkinRect rect;
};

const Spelling kSpellings[] = {
    {"", 0, {0, 0, 0}, {0, 0, 0, 0}},
    {"12", 12, {0, 0, 12}, {0, 0, 0, 12}},
    {"   12", 12, {0, 0, 12}, {0, 0, 0, 12}},
    {"\t7", 7, {0, 0, 7}, {0, 0, 0, 7}},
    {"+7", 7, {0, 0, 7}, {0, 0, 0, 7}},
    {"-5", -5, {0, 0, 251}, {0, 0, 0, -5}},
    {"- 5", 0, {0, 0, 0}, {0, 0, 0, 0}},
    {"12abc", 12, {0, 0, 12}, {0, 0, 0, 12}},
    {"abc", 0, {0, 0, 0}, {0, 0, 0, 0}},
    {"99999999999", INT_MAX, {0, 0, 255}, {0, 0, 0, INT_MAX}},
    {"-99999999999", INT_MIN, {0, 0, 0}, {0, 0, 0, INT_MIN}},
    {"10,20", 10, {10, 0, 20}, {10, 0, 0, 20}},
    {"300,0,0", 300, {44, 0, 0}, {300, 0, 0, 0}},
    {"128,0,128", 128, {128, 0, 128}, {128, 0, 0, 128}},
    {" 1, 2, 3", 1, {1, 2, 3}, {1, 2, 0, 3}},
    {"-1,256,511", -1, {255, 0, 255}, {-1, 256, 0, 511}},
    {"10,10,100", 10, {10, 10, 100}, {10, 10, 0, 100}},
    {"296,208,297,281", 296, {40, 208, 41}, {296, 208, 297, 281}},
    {"1,2,3,4,5", 1, {1, 2, 3}, {1, 2, 3, 4}},
    {",,,", 0, {0, 0, 0}, {0, 0, 0, 0}},
    {"x,5", 0, {0, 0, 5}, {0, 0, 0, 5}},
};

TEST(SkinValues, EverySpellingReadsAsNumberColourAndRectangle) {
  for (const Spelling& s : kSpellings) {
    SCOPED_TRACE("value \"" + s.text + "\"");
    EXPECT_EQ(ParseNumber(s.text), s.number);
    const Rgb color = ParseColor(s.text);
    EXPECT_EQ(color, s.color) << int(color.Red) << "," << int(color.Green) << ","
                              << int(color.Blue);
    const SkinRect rect = ParseRect(s.text);
    EXPECT_EQ(rect, s.rect) << rect.Left << "," << rect.Top << "," << rect.Width << ","
                            << rect.Height;
  }
}

}  // namespace
}  // namespace kvl::skins
