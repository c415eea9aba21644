#pragma once

namespace qzgfx::sdl {

// While it lives, the system's own ways of asking the viewer to end, other
// than its window's close button, ask it to close as SDL's close request
// does, which wakes a wait for events: a closed terminal (SIGHUP) where SDL
// takes SIGTERM and SIGINT, and on Windows a closed console window, Ctrl+C
// and Ctrl+Break, and the end of the user's session. What runs (a batch of
// saves) finishes first, and the program ends as when the window is closed.
class CloseRequest {
 public:
  CloseRequest();
  CloseRequest(const CloseRequest&) = delete;
  CloseRequest& operator=(const CloseRequest&) = delete;
  ~CloseRequest();
};

}  // namespace qzgfx::sdl
