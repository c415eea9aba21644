#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/sdl_platform.h"
#include "support/game_folder.h"
#include "virtual_display.h"

namespace qzgfx::fixtures {
namespace {

// SDL wakes its wait for events with an event to its own window, which can
// reach the X server after the window was closed as the program ends.
TEST(RealWindowSystem, AnEventForAClosedWindowDoesNotEndTheProgram) {
  GameFolder work;
  const VirtualDisplay display(work.path(), false);
  if (!display.unavailable().empty()) GTEST_SKIP() << display.unavailable();
  EXPECT_EXIT(
      {
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        bool sent = false;
        {
          SdlPlatform platform;
          sent = sendToAClosedWindow(display);
        }
        // SDL puts back the X error handler it found when it ends.
        sent = sent && sendToAClosedWindow(display);
        // Without the sanitizers' leak check at exit, which cannot tell the
        // memory the X and D-Bus libraries keep from the program's own.
        std::_Exit(sent ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qzgfx::fixtures
