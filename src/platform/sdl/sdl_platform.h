#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/platform.h"
#include "platform/sdl/window_options.h"

namespace qzgfx {

// Raised when no window can be opened (no display, or no video driver).
class WindowUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The machine for people: the screen in a window, keys from the keyboard,
// tones from the sound card. The window stays hidden until the screen first
// switches to graphics, and closes when it switches to text. A closed
// terminal (SIGHUP), as SIGTERM and SIGINT, asks it to close, and on Windows
// a closed console, Ctrl+C and Ctrl+Break.
class SdlPlatform : public Platform {
 public:
  explicit SdlPlatform(const WindowOptions& options = {});
  ~SdlPlatform() override;

  KeyPress pollKey() override;
  void playTone(int frequencyHz, int durationTicks) override;
  void ringBell() override;
  // The window shows the screen alone.
  void fileSaved(const std::filesystem::path&) override {}
  void archiveShown(std::string_view) override {}
  void frameShown(int, int) override {}

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qzgfx
