#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/web/rgba_screen.h"

namespace qzgfx::web {

// The machine in a web page: the screen on its canvas, keys from its
// keydown events, tones through Web Audio, and the files the viewer saves
// in the folder it runs in handed to the page as downloads.
class WebPlatform : public Platform {
 public:
  explicit WebPlatform(std::filesystem::path workingFolder);

  // Returns a waiting key at once. With none waiting, the page gets its
  // thread back: after a change of the screen (a flashing outline) the
  // screen is shown and the poll returns empty on the next frame, so that
  // the flashing steps once a frame; otherwise the poll waits for a key, and
  // an idle viewer costs nothing.
  KeyPress pollKey() override;
  // Starts the tone after the one before has ended, and returns at once.
  void playTone(int frequencyHz, int durationTicks) override;
  void ringBell() override;
  // A file saved below the working folder is handed to the page at once.
  void fileSaved(const std::filesystem::path& path) override;
  // The page learns of the archive and the frame with the first screen that shows them.
  void archiveShown(std::string_view archiveName) override;
  void frameShown(int entryIndex, int frameIndex) override;

 private:
  std::optional<KeyPress> nextQueuedKey();

  std::filesystem::path workingFolder_;
  std::optional<std::string> archiveToShow_;
  std::string archiveShown_;
  std::optional<std::pair<int, int>> frameToShow_;
  RgbaScreen screen_;
};

}  // namespace qzgfx::web
