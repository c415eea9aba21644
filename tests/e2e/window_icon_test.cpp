/*
 * Makes a demo folder, starts the real viewer on a virtual X display and compares the icon its
 * window carries with the installed PNG, pixel by pixel. Without a usable display the test is
 * skipped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image/png_files.h"
#include "support/child_process.h"
#include "support/game_folder.h"
#include "virtual_display.h"

namespace qzgfx {
namespace {

using namespace std::chrono_literals;
using fixtures::ChildProcess;
using fixtures::Command;
using fixtures::GameFolder;
using fixtures::readText;
using fixtures::VirtualDisplay;

// The icon a task bar shows for the window is the one the package installs.
TEST(WindowIcon, IsTheInstalledIconOfItsSize) {
  GameFolder work;
  VirtualDisplay display(work.path(), false);
  if (!display.unavailable().empty()) GTEST_SKIP() << display.unavailable();
  const std::filesystem::path demo = work.path() / "demo";
  ASSERT_EQ(ChildProcess(Command{QZGFX_MKDEMO_BINARY, {demo.string()}}).exitStatus(10s), 0);
  const std::string file = readText(QZGFX_WINDOW_ICON_PNG);
  std::string problem;
  const auto installed = readPng({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, problem);
  // An indexed image is refused because the comparison below reads four bytes, RGBA, for each
  // pixel.
  ASSERT_TRUE(installed && !installed->indexed) << problem;

  const std::filesystem::path errors = work.path() / "stderr.txt";
  ChildProcess viewer(
      Command{QZGFX_BINARY,
              {},
              demo,
              display.environment(
                  {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}}),
              {{2, errors}}});
  const auto window = fixtures::shownWindowOf(display, viewer.pid(), 10s);
  ASSERT_TRUE(window) << "no window shown; " << readText(errors);

  const std::vector<std::uint32_t> icon = fixtures::windowIcon(display, *window);
  ASSERT_GE(icon.size(), 2U) << "the window has no icon";
  ASSERT_EQ(icon[0], static_cast<std::uint32_t>(installed->width));
  ASSERT_EQ(icon[1], static_cast<std::uint32_t>(installed->height));
  // Four PNG bytes stand against one icon number, so a 2x2 image has 16 bytes and needs 2 + 4 = 6
  // numbers. This also keeps the loop's reads inside the PNG's pixels.
  ASSERT_EQ(icon.size(), 2 + installed->pixels.size() / 4);
  int unlike = 0;
  for (std::size_t i = 0; i + 2 < icon.size(); ++i) {
    const std::uint8_t* rgba = &installed->pixels[4 * i];
    // Alpha moves from last to first: bytes 10 20 30 FF (hex) become 0xFF102030. Widening before
    // the shift matters, as an alpha of 0x80 or more would not fit a signed int.
    const std::uint32_t wanted =
        std::uint32_t{rgba[3]} << 24 | std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
    if (icon[2 + i] != wanted) ++unlike;
  }
  EXPECT_EQ(unlike, 0) << "of " << icon.size() - 2 << " icon pixels";
}

}  // namespace
}  // namespace qzgfx
