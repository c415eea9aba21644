/*
 * Builds SDL events by hand, queues them for the platform under test and reads back what its
 * window shows. A test typically pushes an event, polls, then checks the returned key or the
 * pixels of the window surface. The polling helpers go through pollWithoutWaiting, which queues a
 * filler event first so that the poll has something to return for. Window lookups and the events
 * that carry a window number rely on the platform's window being number 1.
 */
#include "sdl_test_support.h"

#include <algorithm>
#include <cstdlib>

namespace qzgfx {

void PrintTo(const KeyPress& key, std::ostream* out) {
  if (key.empty()) {
    *out << "no key";
  } else if (key.isCloseRequest()) {
    *out << "close request";
  } else if (key.isWheel()) {
    *out << (key == KeyPress::wheelUp() ? "wheel up" : "wheel down");
  } else {
    *out << (key.isExtended() ? "extended " : "character ") << static_cast<int>(key.code());
  }
}

namespace fixtures {
namespace {

constexpr int kPollLimit = 5000;

}  // namespace

// The final 1 replaces values already in the environment. A derived fixture can still choose
// another driver, provided it does so before SDL starts.
DummyDrivers::DummyDrivers() {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

SDL_Event keyDown(SDL_Keycode symbol, SDL_Scancode scancode, Uint16 modifiers, Uint8 repeat) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat;
  event.key.keysym.sym = symbol;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = modifiers;
  return event;
}

SDL_Event textInput(std::string_view utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // At most one byte less than the array is copied, so the zeroed event keeps its terminating
  // zero; longer text is cut off.
  std::copy_n(utf8.begin(), std::min(utf8.size(), sizeof event.text.text - 1), event.text.text);
  return event;
}

SDL_Event windowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(id);
  event.window.windowID = 1;
  return event;
}

SDL_Event wheelTurn(int notchesUp, Uint32 direction) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = 1;
  event.wheel.y = notchesUp;
  event.wheel.preciseY = static_cast<float>(notchesUp);
  event.wheel.direction = direction;
  return event;
}

void push(const SDL_Event& event) {
  SDL_Event copy = event;
  // A result of 1 means queued, 0 filtered out and a negative number an error. ASSERT_EQ leaves
  // only this function, so the calling test runs on after a failure.
  ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

KeyPress pollWithoutWaiting(SdlPlatform& platform) {
  SDL_Event nothing{};
  nothing.type = SDL_USEREVENT;
  push(nothing);
  return platform.pollKey();
}

std::vector<KeyPress> waitingKeys(SdlPlatform& platform) {
  std::vector<KeyPress> keys;
  // A close request also ends the loop; it is taken from the platform but not returned.
  for (KeyPress key = pollWithoutWaiting(platform); !key.empty() && !key.isCloseRequest();
       key = pollWithoutWaiting(platform))
    keys.push_back(key);
  return keys;
}

bool pollUntil(SdlPlatform& platform, const std::function<bool()>& condition) {
  for (int poll = 0; poll < kPollLimit; ++poll) {
    // Checking before polling means a condition that already holds costs no poll; the check after
    // the loop covers the last one.
    if (condition()) return true;
    pollWithoutWaiting(platform);
  }
  return condition();
}

SDL_Window* platformWindow() { return SDL_GetWindowFromID(1); }

bool windowShown() { return (SDL_GetWindowFlags(platformWindow()) & SDL_WINDOW_SHOWN) != 0; }

std::uint32_t windowPixel(int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(platformWindow());
  if (surface == nullptr || surface->format->BytesPerPixel != 4 || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
    return 0xDEADBEEF;  // no colour the tests draw
  // The pitch is a row's length in bytes and may exceed four times the width, so rows are stepped
  // in bytes before pixels are indexed.
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
  const std::uint32_t texel = reinterpret_cast<const std::uint32_t*>(row)[x];
  Uint8 red = 0;
  Uint8 green = 0;
  Uint8 blue = 0;
  SDL_GetRGB(texel, surface->format, &red, &green, &blue);
  return std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
}

}  // namespace fixtures
}  // namespace qzgfx
