#pragma once

#include "platform/display.h"
#include "platform/keyboard.h"

namespace qzgfx {

// The machine as the viewer sees it: one screen to draw on, a keyboard to
// poll and a speaker. The drawing is the same for every back end; a back end
// decides only how the screen is shown, where keys come from and where tones go.
class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  Display& display() { return display_; }
  const Display& display() const { return display_; }

  // Returns at once: the next waiting key, or an empty KeyPress.
  virtual KeyPress pollKey() = 0;
  // Waits only while an earlier tone still sounds, then starts this one and
  // returns while it sounds.
  virtual void playTone(int frequencyHz, int durationTicks) = 0;
  virtual void ringBell() = 0;

 private:
  Display display_;
};

}  // namespace qzgfx
