#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>

#include "platform/platform.h"

namespace qzgfx {

// Raised when no window can be opened (no display, or no video driver).
class WindowUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The machine for people: the screen in a window, keys from the keyboard,
// tones from the sound card. The window stays hidden until the screen first
// switches to graphics, and closes when it switches to text.
class SdlPlatform : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;

  KeyPress pollKey() override;
  void playTone(int frequencyHz, int durationTicks) override;
  void ringBell() override;

  // Closes the window and writes the text screen's rows, up to the last one
  // that holds anything, to out: the exits' messages belong in the terminal.
  void finish(std::ostream& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qzgfx
