#include <chrono>

#include "sdl_test_support.h"

namespace qzgfx {
namespace {

using fixtures::platformWindow;
using fixtures::pollUntil;
using fixtures::pollWithoutWaiting;
using fixtures::windowPixel;
using fixtures::windowShown;

constexpr int kOrange = 5;
constexpr int kGreen = 6;
// The two entries' 6-bit components widened to 8 bits.
constexpr std::uint32_t kOrangeSeen = 0xFF8204;  // 63, 32, 1
constexpr std::uint32_t kGreenSeen = 0x04FB00;   // 1, 62, 0
constexpr std::uint32_t kBlack = 0x000000;

class SdlScreenTest : public fixtures::SdlPlatformTest {
 protected:
  void showTestScreen() {
    Display& display = platform.display();
    display.enterGraphicsMode();
    Palette palette{};
    setEntry(palette, kOrange, 63, 32, 1);
    setEntry(palette, kGreen, 1, 62, 0);
    display.setPalette(palette);
    display.plotPixel(0, 0, kOrange);
    display.plotPixel(1, 0, kGreen);
    display.plotPixel(319, 199, kOrange);
  }

  static void setEntry(Palette& palette, int entry, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    palette[3 * entry] = red;
    palette[3 * entry + 1] = green;
    palette[3 * entry + 2] = blue;
  }

  // Whether the 3x3 square of window pixels with its top-left corner at (x, y) is all one colour.
  static bool squareIs(int x, int y, std::uint32_t colour) {
    for (int dy = 0; dy < 3; ++dy) {
      for (int dx = 0; dx < 3; ++dx) {
        if (windowPixel(x + dx, y + dy) != colour) return false;
      }
    }
    return true;
  }
};

TEST_F(SdlScreenTest, TheWindowIsShownOnlyWhileTheScreenIsInGraphicsMode) {
  ASSERT_NE(platformWindow(), nullptr);
  EXPECT_FALSE(windowShown());
  pollWithoutWaiting(platform);
  EXPECT_FALSE(windowShown()) << "the start-up screen belongs to the terminal";

  platform.display().enterGraphicsMode();
  pollWithoutWaiting(platform);
  EXPECT_TRUE(windowShown());

  platform.display().leaveToTextMode();
  pollWithoutWaiting(platform);
  EXPECT_FALSE(windowShown());
}

TEST_F(SdlScreenTest, EachScreenPixelIsAThreeByThreeSquareInItsWidenedColour) {
  showTestScreen();
  pollWithoutWaiting(platform);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(platformWindow(), &width, &height);
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 600);
  EXPECT_TRUE(squareIs(0, 0, kOrangeSeen));
  EXPECT_TRUE(squareIs(3, 0, kGreenSeen)) << "neighbours stay sharp, with no blending";
  EXPECT_TRUE(squareIs(6, 0, kBlack));
  EXPECT_TRUE(squareIs(0, 3, kBlack));
  EXPECT_TRUE(squareIs(957, 597, kOrangeSeen));
}

TEST_F(SdlScreenTest, PixelChangesAndPaletteChangesEachReachTheWindow) {
  showTestScreen();
  pollWithoutWaiting(platform);
  ASSERT_EQ(windowPixel(0, 0), kOrangeSeen);

  platform.display().plotPixel(0, 0, kGreen);
  EXPECT_TRUE(pollUntil(platform, [] { return windowPixel(0, 0) == kGreenSeen; }));

  Palette palette = platform.display().palette();
  setEntry(palette, kGreen, 0, 0, 63);
  platform.display().setPalette(palette);
  EXPECT_TRUE(pollUntil(platform, [] { return windowPixel(0, 0) == 0x0000FF; }));
  EXPECT_EQ(windowPixel(3, 0), 0x0000FF);
}

TEST_F(SdlScreenTest, AResizedWindowShowsTheScreenAtTheLargestWholeScaleCentredOnBlack) {
  showTestScreen();
  pollWithoutWaiting(platform);
  // 1000x700 holds the screen three times over (3.125 and 3.5): a border of
  // 20 pixels left and right, 50 above and below.
  SDL_SetWindowSize(platformWindow(), 1000, 700);
  ASSERT_TRUE(pollUntil(platform, [] { return squareIs(20, 50, kOrangeSeen); }));
  EXPECT_TRUE(squareIs(23, 50, kGreenSeen));
  EXPECT_EQ(windowPixel(19, 50), kBlack);
  EXPECT_EQ(windowPixel(20, 49), kBlack);
  EXPECT_TRUE(squareIs(977, 647, kOrangeSeen));
  EXPECT_EQ(windowPixel(980, 649), kBlack);
  EXPECT_EQ(windowPixel(979, 650), kBlack);
}

// Only what changed since the window was last painted is painted again, so a
// change made between two presents must not be lost; in a resized window it
// lands inside the borders.
TEST_F(SdlScreenTest, EveryChangeSinceTheLastPresentReachesItsPlaceInAResizedWindow) {
  showTestScreen();
  SDL_SetWindowSize(platformWindow(), 1000, 700);
  ASSERT_TRUE(pollUntil(platform, [] { return squareIs(20, 50, kOrangeSeen); }));

  platform.display().plotPixel(100, 100, kGreen);
  pollWithoutWaiting(platform);  // too soon after the last present to show anything
  platform.display().plotPixel(200, 150, kOrange);
  ASSERT_TRUE(pollUntil(platform, [] { return squareIs(620, 500, kOrangeSeen); }));
  EXPECT_TRUE(squareIs(320, 350, kGreenSeen));
  EXPECT_TRUE(squareIs(317, 350, kBlack));
  EXPECT_TRUE(squareIs(323, 353, kBlack));
  EXPECT_TRUE(squareIs(20, 50, kOrangeSeen));
}

TEST_F(SdlScreenTest, AnExposedWindowIsPaintedAgainBordersAndAll) {
  showTestScreen();
  SDL_SetWindowSize(platformWindow(), 1000, 700);
  ASSERT_TRUE(pollUntil(platform, [] { return squareIs(20, 50, kOrangeSeen); }));
  // What the window system lost when the window was covered.
  SDL_Surface* surface = SDL_GetWindowSurface(platformWindow());
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));

  fixtures::push(fixtures::windowEvent(SDL_WINDOWEVENT_EXPOSED));
  ASSERT_TRUE(pollUntil(platform, [] { return squareIs(20, 50, kOrangeSeen); }));
  EXPECT_TRUE(squareIs(23, 50, kGreenSeen));
  EXPECT_TRUE(squareIs(26, 50, kBlack));
  EXPECT_EQ(windowPixel(0, 0), kBlack);
  EXPECT_EQ(windowPixel(19, 50), kBlack);
  EXPECT_EQ(windowPixel(999, 699), kBlack);
}

// A flashing outline steps one colour a poll; in the window a poll that
// finds no key waits for the monitor's next refresh (60 a second when it
// does not say), so that the eye can follow it.
TEST_F(SdlScreenTest, AScreenThatChangesEveryPollChangesOnceARefresh) {
  showTestScreen();
  pollWithoutWaiting(platform);
  constexpr int kSteps = 31;
  const auto start = std::chrono::steady_clock::now();
  for (int step = 0; step < kSteps; ++step) {
    platform.display().plotPixel(0, 0, step % 2 == 0 ? kGreen : kOrange);
    EXPECT_TRUE(platform.pollKey().empty());
  }
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  EXPECT_GE(taken.count(), (kSteps - 1) / 60.0);
  // The last step is what the window shows.
  EXPECT_TRUE(pollUntil(platform, [] { return squareIs(0, 0, kGreenSeen); }));

  // Keys do not wait for the refresh: the same changes with a key waiting
  // at each poll take a fraction of the half second of refreshes, whatever
  // else the machine is doing (the polls' own work is the same in both).
  for (int key = 0; key < kSteps; ++key) fixtures::push(fixtures::keyDown(SDLK_RIGHT, SDL_SCANCODE_RIGHT));
  const auto keysStart = std::chrono::steady_clock::now();
  for (int step = 0; step < kSteps; ++step) {
    platform.display().plotPixel(0, 0, step % 2 == 0 ? kOrange : kGreen);
    EXPECT_EQ(platform.pollKey(), keys::right);
  }
  const std::chrono::duration<double> keysTaken = std::chrono::steady_clock::now() - keysStart;
  EXPECT_LT(keysTaken.count(), taken.count() / 2);
}

}  // namespace
}  // namespace qzgfx
