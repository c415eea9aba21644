#pragma once

#include <filesystem>
#include <string_view>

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

  // What the viewer tells the machine's surroundings, for a back end that
  // shows more than the screen: a file it has saved, by the name it was
  // written under (relative to the current folder, as typed), once the file
  // is complete; and the archive it now shows, by its name in the game's
  // folder ("QZSHAPES"), once it has opened it and found images in it; and
  // the frame it now shows of that archive, each time it has drawn one
  // (not those a batch run draws, which end with the frame shown before).
  virtual void fileSaved(const std::filesystem::path& path) = 0;
  virtual void archiveShown(std::string_view archiveName) = 0;
  virtual void frameShown(int entryIndex, int frameIndex) = 0;

 private:
  Display display_;
};

}  // namespace qzgfx
