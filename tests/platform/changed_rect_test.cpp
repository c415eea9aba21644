/*
 * Checks the smallest rectangle that holds every pixel in which two screens differ. Each case
 * lists the points to change; the test alters them in a copy of a patterned screen and compares
 * the result for the two.
 */
#include "platform/changed_rect.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qzgfx {
namespace {

struct Point {
  int x = 0;
  int y = 0;
};

// expected is empty when no pixel differs, as there is no rectangle of size zero to give.
struct ChangeCase {
  std::string name;
  std::vector<Point> changed;
  std::optional<ScreenRect> expected;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

// A screen that is no one colour, so that a change shows wherever it is.
std::array<std::uint8_t, kScreenPixels> patterned() {
  std::array<std::uint8_t, kScreenPixels> screen{};
  for (int index = 0; index < kScreenPixels; ++index) screen[index] = static_cast<std::uint8_t>(index * 7);
  return screen;
}

class ChangedRect : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedRect, HoldsEveryChangedPixelAndNoMore) {
  const auto before = patterned();
  auto after = before;
  // Adding one always alters the pixel, since 255 wraps to 0.
  for (const Point point : GetParam().changed) ++after[point.y * kScreenWidth + point.x];
  EXPECT_EQ(changedRect(before, after), GetParam().expected);
}

// A rectangle is given as left, top, width and height, with both end pixels counted: columns 10 to
// 300 are 291 wide and rows 50 to 60 are 11 high.
std::vector<ChangeCase> changeCases() {
  std::vector<Point> crosshair;
  for (int y = 1; y <= 181; ++y) crosshair.push_back({100, y});
  for (int x = 1; x <= 318; ++x) {
    // The vertical arm already holds (100, 50), so the crossing is listed once.
    if (x != 100) crosshair.push_back({x, 50});
  }
  return {
      {"NothingChanged", {}, std::nullopt},
      {"TopLeftPixel", {{0, 0}}, ScreenRect{0, 0, 1, 1}},
      {"BottomRightPixel", {{319, 199}}, ScreenRect{319, 199, 1, 1}},
      {"OppositeCorners", {{0, 199}, {319, 0}}, kWholeScreen},
      {"LeftmostInALowerRowRightmostInAnUpperOne", {{300, 50}, {10, 60}}, ScreenRect{10, 50, 291, 11}},
      {"RightmostInALowerRowLeftmostInAnUpperOne", {{10, 50}, {300, 60}}, ScreenRect{10, 50, 291, 11}},
      {"AlikeRowsBetweenTwoChanges", {{5, 20}, {5, 180}}, ScreenRect{5, 20, 1, 161}},
      {"AWholeRow", {{0, 7}, {160, 7}, {319, 7}}, ScreenRect{0, 7, 320, 1}},
      {"ACrosshairAcrossTheView", crosshair, ScreenRect{1, 1, 318, 181}},
  };
}

INSTANTIATE_TEST_SUITE_P(Screens, ChangedRect, ::testing::ValuesIn(changeCases()),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qzgfx
