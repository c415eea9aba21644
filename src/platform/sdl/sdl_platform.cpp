#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/sdl/private/sdl_keys.h"
#include "platform/sdl/private/sdl_screen.h"
#include "platform/sdl/private/sdl_speaker.h"
#include "platform/sdl/private/window_system.h"
#include "platform/speaker.h"

namespace qzgfx {
namespace {

// While the screen changes from one poll to the next (a flashing outline),
// a poll waits for events at most about a millisecond, so the flashing steps
// about a thousand times a second; while nothing changes it may wait longer,
// so an idle viewer costs almost no processor time. A key ends either wait.
constexpr Uint32 kAnimatingWaitMs = 1;
constexpr Uint32 kIdleWaitMs = 10;

// SDL from start to end: video is needed, so failing to start it means no
// window. The window's pixels go to the window system as they are, only the
// part that changed; SDL would otherwise draw the whole window through OpenGL
// on each change, which costs a desktop without a graphics card (a virtual
// one, a remote one) a good part of the processor while the screen flashes.
class SdlSession {
 public:
  SdlSession() {
    sdl::forgiveEventsToClosedWindows();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw WindowUnavailable(SDL_GetError());
  }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  ~SdlSession() { SDL_Quit(); }
};

}  // namespace

// Members in the order they start; they end in reverse, SDL itself last.
struct SdlPlatform::State {
  SdlSession session;
  std::optional<sdl::SdlScreen> screen{std::in_place};
  sdl::SdlSpeaker speaker;
  std::deque<KeyPress> keys;
  bool closed = false;
  std::uint64_t revisionAtLastPoll = 0;

  // Asks the window system once, then takes what has queued: each
  // SDL_PollEvent would ask it again, which costs an idle viewer its CPU.
  void handlePendingEvents() {
    SDL_PumpEvents();
    takeQueuedEvents();
  }

  void takeQueuedEvents() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(event);
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed = true;
        break;
      case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
      case SDL_KEYDOWN:
        handleKeyDown(event.key);
        break;
      case SDL_TEXTINPUT:
        if (!closed) {
          for (const KeyPress key : sdl::keysFromText(event.text.text)) keys.push_back(key);
        }
        break;
      default:
        break;
    }
  }

  void handleWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        closed = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (screen) screen->repaint();
        break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        if (screen) screen->readRefreshRate();
        break;
      default:
        break;
    }
  }

  void handleKeyDown(const SDL_KeyboardEvent& event) {
    if (sdl::isFullscreenToggle(event.keysym)) {
      // A held Alt+Enter would flip the window back and forth.
      if (event.repeat == 0 && screen) screen->toggleFullscreen();
      return;
    }
    if (closed) return;
    if (const auto key = sdl::keyFromKeyDown(event.keysym)) keys.push_back(*key);
  }

  // Keys typed before the window was closed still come first, in order.
  KeyPress nextKey() {
    if (!keys.empty()) {
      const KeyPress key = keys.front();
      keys.pop_front();
      return key;
    }
    return closed ? KeyPress::closeRequest() : KeyPress{};
  }
};

SdlPlatform::SdlPlatform() : state_(std::make_unique<State>()) { SDL_StartTextInput(); }

SdlPlatform::~SdlPlatform() = default;

KeyPress SdlPlatform::pollKey() {
  State& state = *state_;
  state.handlePendingEvents();
  if (state.screen) state.screen->follow(display());
  const std::uint64_t revision = display().pixelRevision() + display().paletteRevision();
  const Uint32 waitMs = revision != state.revisionAtLastPoll ? kAnimatingWaitMs : kIdleWaitMs;
  state.revisionAtLastPoll = revision;
  SDL_Event event;
  if (state.keys.empty() && !state.closed && SDL_WaitEventTimeout(&event, waitMs) != 0) {
    state.handle(event);
    state.takeQueuedEvents();
  }
  return state.nextKey();
}

void SdlPlatform::playTone(int frequencyHz, int durationTicks) {
  state_->speaker.play(frequencyHz, durationTicks / kClockTicksPerSecond);
}

void SdlPlatform::ringBell() { state_->speaker.play(kBellHz, kBellSeconds); }

}  // namespace qzgfx
