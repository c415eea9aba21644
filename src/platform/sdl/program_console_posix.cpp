#include <SDL.h>
#include <unistd.h>

#include "platform/sdl/program_console.h"

namespace qzgfx {

// A terminal is the program's own console; standard error that leads to a
// file, a pipe or nowhere (started from the desktop's menu) is no place a
// user reads, so a failure shows in a message box as well.

void useStartingConsole() {}

void showFailure(const std::string& text) {
  if (::isatty(STDERR_FILENO) != 0) return;
  std::string shown = text;
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "QZGFX", shown.c_str(), nullptr);
}

}  // namespace qzgfx
