#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace qzgfx {

void PrintTo(const KeyPress& key, std::ostream* out);

namespace fixtures {

// Chooses SDL's drivers that need neither a display nor a sound card. A base
// class, so that it runs before the platform member is made.
class DummyDrivers {
 public:
  DummyDrivers();
};

class SdlPlatformTest : public ::testing::Test, private DummyDrivers {
 protected:
  SdlPlatform platform;
};

SDL_Event keyDown(SDL_Keycode symbol, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE, Uint8 repeat = 0);
SDL_Event textInput(std::string_view utf8);
SDL_Event windowEvent(SDL_WindowEventID id);
// Notches of the mouse wheel, up (away from the user) when positive.
SDL_Event wheelTurn(int notchesUp, Uint32 direction = SDL_MOUSEWHEEL_NORMAL);
void push(const SDL_Event& event);
// A poll with nothing new waits for the next event; one that means nothing
// to the viewer lets it return at once, empty where no key waits.
KeyPress pollWithoutWaiting(SdlPlatform& platform);

// The keys that are waiting, up to the first empty poll.
std::vector<KeyPress> waitingKeys(SdlPlatform& platform);
// Polls until the condition holds, at most about five seconds' worth of
// polls, none of them waiting for an event.
bool pollUntil(SdlPlatform& platform, const std::function<bool()>& condition);

// The platform's one window; SDL numbers windows from 1 each time it starts.
SDL_Window* platformWindow();
bool windowShown();
// What the window shows at (x, y) in window pixels, as 0xRRGGBB.
std::uint32_t windowPixel(int x, int y);

}  // namespace fixtures
}  // namespace qzgfx
