#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/sdl/private/close_request.h"
#include "platform/sdl/private/sdl_keys.h"
#include "platform/sdl/private/sdl_screen.h"
#include "platform/sdl/private/sdl_speaker.h"
#include "platform/sdl/private/window_system.h"
#include "platform/speaker.h"

namespace qzgfx {
namespace {

using Clock = sdl::SdlScreen::Clock;

// While the screen changes from one poll to the next (a flashing outline,
// one colour a poll), a poll that finds no key waits for the monitor's next
// refresh, so that the eye can follow the colours. While nothing changes and
// nothing has come since the last poll, it waits for the next event of the
// window system or a signal, so that an idle viewer costs no processor time
// at all. A key ends either wait at once.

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
  explicit State(const WindowOptions& options) : screen(std::in_place, options) {}

  SdlSession session;
  sdl::CloseRequest closeRequest;
  std::optional<sdl::SdlScreen> screen;
  sdl::SdlSpeaker speaker;
  std::deque<KeyPress> keys;
  bool closed = false;
  std::uint64_t revisionAtLastPoll = 0;

  // Asks the window system once, then takes what has queued: each
  // SDL_PollEvent would ask it again, which costs an idle viewer its CPU.
  // Returns whether anything had come.
  bool handlePendingEvents() {
    SDL_PumpEvents();
    return takeQueuedEvents();
  }

  // Returns at the deadline, or as soon as a key comes or the viewer is
  // asked to close; other events (the mouse moving) do not end the wait.
  void waitForKeysUntil(Clock::time_point deadline) {
    for (;;) {
      const auto left = deadline - Clock::now();
      if (!keys.empty() || closed || left <= Clock::duration::zero()) return;
      const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(leftMs)) != 0) {
        handle(event);
        takeQueuedEvents();
      }
    }
  }

  // Returns once the window system or a signal has something to say: a key,
  // a close request, or anything that may ask for the window to be drawn
  // again, which the next poll does.
  void waitForEvent() {
    if (!keys.empty() || closed) return;
    SDL_Event event;
    if (SDL_WaitEvent(&event) != 0) {
      handle(event);
      takeQueuedEvents();
    }
  }

  bool takeQueuedEvents() {
    bool taken = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      handle(event);
      taken = true;
    }
    return taken;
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
      case SDL_MOUSEWHEEL:
        if (!closed) {
          for (const KeyPress key : sdl::keysFromWheel(event.wheel)) keys.push_back(key);
        }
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

SdlPlatform::SdlPlatform(const WindowOptions& options) : state_(std::make_unique<State>(options)) {
  SDL_StartTextInput();
}

SdlPlatform::~SdlPlatform() = default;

KeyPress SdlPlatform::pollKey() {
  State& state = *state_;
  const bool eventsCame = state.handlePendingEvents();
  if (state.screen) state.screen->follow(display());
  const std::uint64_t revision = display().pixelRevision() + display().paletteRevision();
  const bool changing = revision != state.revisionAtLastPoll;
  state.revisionAtLastPoll = revision;
  if (state.screen && (changing || state.screen->behind(display()))) {
    state.waitForKeysUntil(state.screen->nextRefresh());
  } else if (!eventsCame) {
    state.waitForEvent();
  }
  return state.nextKey();
}

void SdlPlatform::playTone(int frequencyHz, int durationTicks) {
  state_->speaker.play(frequencyHz, durationTicks / kClockTicksPerSecond);
}

void SdlPlatform::ringBell() { state_->speaker.play(kBellHz, kBellSeconds); }

}  // namespace qzgfx
