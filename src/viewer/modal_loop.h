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

  // Polls until a key comes; nothing once the window is closed.
  std::optional<KeyPress> waitForKey() {
    return waitFlashing([] {});
  }

  // The same, running tick after every poll, key or no key: whatever
  // flashes steps one colour per poll, as fast as the loop runs.
  template <typename Tick>
  std::optional<KeyPress> waitFlashing(Tick tick) {
    for (;;) {
      const KeyPress key = windowClosed_ ? KeyPress::closeRequest() : platform_.pollKey();
      if (key.isCloseRequest()) {
        windowClosed_ = true;
        return std::nullopt;
      }
      tick();
      if (!key.empty()) return key;
    }
  }

  bool windowClosed() const { return windowClosed_; }

  // The console's bell: a key the line entry refuses, a file that cannot be written.
  void ringBell() { platform_.ringBell(); }

 private:
  Platform& platform_;
  bool windowClosed_ = false;
};

}  // namespace qzgfx
