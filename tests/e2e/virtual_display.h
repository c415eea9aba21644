#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"

namespace qzgfx::fixtures {

inline constexpr int kDisplayWidth = 1280;
inline constexpr int kDisplayHeight = 1024;

// An X server of the test's own (Xvfb), with a window manager if asked for;
// a bare X server has none. Windows are found, typed into, captured and
// closed with the tools a user's desktop would use: xdotool, ImageMagick's
// import and the window manager's close request.
class VirtualDisplay {
 public:
  // Starts the server on a display number nobody uses; keeps its files in folder.
  VirtualDisplay(const std::filesystem::path& folder, bool withWindowManager);
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay();

  // Why the display cannot be used; empty when it can.
  const std::string& unavailable() const { return unavailable_; }
  const std::string& name() const { return name_; }
  bool hasWindowManager() const { return windowManager_ != nullptr; }
  // The environment for a program on this display, besides the changes given.
  Environment environment(Environment changes = {}) const;

 private:
  void startServer();
  void startWindowManager();

  std::filesystem::path folder_;
  std::string name_;  // ":N"
  std::string unavailable_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> windowManager_;
};

using WindowId = unsigned long;

// What a window shows, as 0xRRGGBB a pixel, row by row from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// The first shown window of the process, once it is shown.
std::optional<WindowId> shownWindowOf(const VirtualDisplay& display, int pid, std::chrono::milliseconds limit);
bool focus(const VirtualDisplay& display, WindowId window);
// Presses keys with xdotool: its arguments, as "key Escape" or "type ]".
bool runXdotool(const VirtualDisplay& display, const std::vector<std::string>& arguments);
std::optional<Picture> capture(const VirtualDisplay& display, WindowId window, const std::filesystem::path& file);
// What the whole screen shows, windows and all.
std::optional<Picture> captureScreen(const VirtualDisplay& display, const std::filesystem::path& file);

// Where a window's pixels are on the screen, and how many there are.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

std::optional<WindowGeometry> geometryOf(const VirtualDisplay& display, WindowId window);
// The window's icon (_NET_WM_ICON): its width, its height, then one
// 0xAARRGGBB pixel a number, row by row from the top; empty without one.
std::vector<std::uint32_t> windowIcon(const VirtualDisplay& display, WindowId window);
// The user closing the window: through the window manager where there is
// one, else with the request a window manager sends (WM_DELETE_WINDOW).
// False when the window does not take that request.
bool askToClose(const VirtualDisplay& display, WindowId window);

// Sends an event to a window that has just been destroyed, over another
// connection than the one that destroyed it, and waits for the server's
// answer (an error). False when the display could not be reached.
bool sendToAClosedWindow(const VirtualDisplay& display);

}  // namespace qzgfx::fixtures
