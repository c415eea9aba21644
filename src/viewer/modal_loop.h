#pragma once

#include <optional>

#include "platform/platform.h"

namespace qzgfx {

// The keyboard as the viewer's loops wait on it: the key loop, the panels,
// the prompt and the save-area editor. It owns the close request: once the
// user has closed the window, every wait returns nothing at once, so that
// each loop leaves through its own way out and the key loop ends the program.
class ModalLoop {
 public:
  explicit ModalLoop(Platform& platform) : platform_(platform) {}

  // Polls until a key comes; nothing once the window is closed. A panel, the
  // prompt and the editor pass over the mouse wheel.
  std::optional<KeyPress> waitForKey() {
    return wait(WheelTurns::PassedOver, [] {});
  }

  // The same, running tick after every poll, key or no key: whatever
  // flashes steps one colour per poll, as fast as the loop runs.
  template <typename Tick>
  std::optional<KeyPress> waitFlashing(Tick tick) {
    return wait(WheelTurns::PassedOver, tick);
  }

  // The key loop's wait, which also takes the mouse wheel.
  std::optional<KeyPress> waitForKeyOrWheel() {
    return wait(WheelTurns::Taken, [] {});
  }

  bool windowClosed() const { return windowClosed_; }

  // The console's bell: a key the line entry refuses, a file that cannot be written.
  void ringBell() { platform_.ringBell(); }

 private:
  enum class WheelTurns { Taken = 0, PassedOver = 1 };

  template <typename Tick>
  std::optional<KeyPress> wait(WheelTurns wheel, Tick tick) {
    for (;;) {
      KeyPress key = windowClosed_ ? KeyPress::closeRequest() : platform_.pollKey();
      if (key.isCloseRequest()) {
        windowClosed_ = true;
        return std::nullopt;
      }
      if (key.isWheel() && wheel == WheelTurns::PassedOver) key = {};
      tick();
      if (!key.empty()) return key;
    }
  }

  Platform& platform_;
  bool windowClosed_ = false;
};

}  // namespace qzgfx
