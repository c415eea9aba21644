#include "platform/sdl/private/window_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/private/scaled_screen.h"

namespace qzgfx::sdl {
namespace {

struct FitCase {
  std::string name;
  PixelSize room;
  PixelShape shape;
  Scales expected;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class LargestScales : public ::testing::TestWithParam<FitCase> {};

TEST_P(LargestScales, AreTheLargestWholeOnesThatFit) {
  EXPECT_EQ(largestScales(GetParam().room, GetParam().shape), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, LargestScales,
    ::testing::Values(FitCase{"SquareOn800x600", {800, 600}, PixelShape::Square, {2, 2}},
                      FitCase{"SquareOn1920x1040", {1920, 1040}, PixelShape::Square, {5, 5}},
                      FitCase{"SquareExactly", {960, 600}, PixelShape::Square, {3, 3}},
                      FitCase{"SquareOnePixelShort", {959, 600}, PixelShape::Square, {2, 2}},
                      FitCase{"SquareTooSmall", {319, 600}, PixelShape::Square, {0, 0}},
                      FitCase{"SquareNoRoom", {-5, 0}, PixelShape::Square, {0, 0}},
                      // 5 across and 6 down is the monitor's shape exactly, and so are its multiples.
                      FitCase{"MonitorExactly", {1600, 1200}, PixelShape::Monitor, {5, 6}},
                      FitCase{"MonitorOn2560x1440", {2560, 1440}, PixelShape::Monitor, {5, 6}},
                      FitCase{"MonitorTwiceOver", {3300, 2500}, PixelShape::Monitor, {10, 12}},
                      // Where no multiple fits, the nearest shape that does.
                      FitCase{"MonitorOn1920x1040", {1920, 1040}, PixelShape::Monitor, {4, 5}},
                      FitCase{"MonitorOn1280x1024", {1280, 1024}, PixelShape::Monitor, {4, 5}},
                      // As near as square, and larger than the square 2x.
                      FitCase{"MonitorOn1366x740", {1366, 740}, PixelShape::Monitor, {3, 3}},
                      FitCase{"MonitorOn320x200", {320, 200}, PixelShape::Monitor, {1, 1}},
                      FitCase{"MonitorTooSmall", {320, 199}, PixelShape::Monitor, {0, 0}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(FirstWindowSize, IsTheLargestWholeScaleThatFitsTheUsableAreaFrameAndAllAndAtLeastOnce) {
  WindowOptions monitorShaped;
  monitorShaped.monitorShape = true;
  const PixelSize none{};
  EXPECT_EQ(firstWindowSize({}, {800, 600}, kUsualFrame), (PixelSize{640, 400})) << "960x600 would not fit 800x600";
  EXPECT_EQ(firstWindowSize({}, {1920, 1048}, kUsualFrame), (PixelSize{1600, 1000}));
  // 1280x800 fills the screen's width, and its frame would not fit.
  EXPECT_EQ(firstWindowSize({}, {1280, 1024}, kUsualFrame), (PixelSize{960, 600}));
  EXPECT_EQ(firstWindowSize({}, {1280, 1024}, none), (PixelSize{1280, 800}));
  EXPECT_EQ(firstWindowSize({}, {300, 150}, kUsualFrame), (PixelSize{320, 200}));
  EXPECT_EQ(firstWindowSize(monitorShaped, {1920, 1048}, kUsualFrame), (PixelSize{1280, 1000}));
  EXPECT_EQ(firstWindowSize(monitorShaped, {2560, 1400}, kUsualFrame), (PixelSize{1600, 1200}));
  // A scale asked for is taken as it is, even where it does not fit.
  EXPECT_EQ(firstWindowSize({.scale = 2}, {1920, 1040}, kUsualFrame), (PixelSize{640, 400}));
  EXPECT_EQ(firstWindowSize({.scale = 6}, {800, 600}, kUsualFrame), (PixelSize{1920, 1200}));
}

TEST(WindowPixels, SdlIsAskedOnlyForAsManyAsItCanHold) {
  // From 23171x23171 on, SDL's byte count of the window's pixels overflows.
  EXPECT_FALSE(surfaceFits({23171, 23171}));
  EXPECT_FALSE(surfaceFits({32767, 32767}));
  EXPECT_FALSE(surfaceFits({8193, 4096}));
  EXPECT_TRUE(surfaceFits({7680, 4320})) << "an 8K monitor full screen";
  EXPECT_TRUE(surfaceFits({kLargestScale * kScreenWidth, kLargestScale * kScreenHeight}));
  EXPECT_FALSE(surfaceFits({(kLargestScale + 1) * kScreenWidth, (kLargestScale + 1) * kScreenHeight}));
  // A long thin window still fits.
  EXPECT_TRUE(surfaceFits({32767, 400}));
}

TEST(WindowPixels, AnOversizedWindowShowsTheScreenInAMonitorsWorthAtItsTopLeft) {
  const PixelSize part = shownPartOfOversizedWindow({23171, 23171}, {1280, 1024});
  EXPECT_EQ(part, (PixelSize{1280, 1024}));
  const ScreenPlacement placement = placementIn(part, PixelShape::Square);
  EXPECT_EQ(placement.scales, (Scales{4, 4}));
  EXPECT_EQ(placement.left, 0);
  EXPECT_EQ(placement.top, 112);
  // Narrower than the monitor one way, the window keeps its own width.
  EXPECT_EQ(shownPartOfOversizedWindow({1000, 40000}, {1920, 1080}), (PixelSize{1000, 1080}));
  // Even a monitor too large to believe gives no more than SDL may be asked for.
  const PixelSize huge = shownPartOfOversizedWindow({30000, 30000}, {30000, 30000});
  EXPECT_TRUE(surfaceFits(huge));
  EXPECT_GE(huge.width, 7680);
}

TEST(ScreenPlacement, AMonitorsPixelIsPaintedFiveAcrossAndSixDown) {
  const ScreenPlacement placement = placementIn({1700, 1300}, PixelShape::Monitor);
  EXPECT_EQ(placement.scales, (Scales{5, 6}));
  EXPECT_EQ(placement.left, 50);
  EXPECT_EQ(placement.top, 50);
  const SDL_Rect rect = windowRect({10, 20, 3, 2}, placement);
  EXPECT_EQ(rect.x, 100);
  EXPECT_EQ(rect.y, 170);
  EXPECT_EQ(rect.w, 15);
  EXPECT_EQ(rect.h, 12);
}

}  // namespace
}  // namespace qzgfx::sdl
