/*
 * Finds out at start-up whether standard error leads anywhere, and later shows a failure in a
 * message box only if it does not. useStartingConsole comes first, since the flag starts out
 * false.
 */
#include <SDL.h>
#include <windows.h>

#include <cstdio>

#include "platform/sdl/program_console.h"

namespace qzgfx {
namespace {

bool errorsAreRead = false;

bool leadsSomewhere(DWORD stream) {
  const HANDLE handle = ::GetStdHandle(stream);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void useStartingConsole() {
  const bool output = leadsSomewhere(STD_OUTPUT_HANDLE);
  const bool errors = leadsSomewhere(STD_ERROR_HANDLE);
  bool attached = false;
  if ((!output || !errors) && ::AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
    attached = true;
    if (!output) static_cast<void>(std::freopen("CONOUT$", "w", stdout));
    if (!errors) static_cast<void>(std::freopen("CONOUT$", "w", stderr));
  }
  // A file or pipe counts as read too, so redirected errors bring up no message box.
  errorsAreRead = errors || attached;
}

void showFailure(const std::string& text) {
  if (!errorsAreRead) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "QZGFX", text.c_str(), nullptr);
}

}  // namespace qzgfx
