#include <SDL.h>
#include <windows.h>

#include "platform/sdl/private/close_request.h"

namespace qzgfx::sdl {
namespace {

// Set once the viewer has ended. Windows ends the program as soon as the
// handler of a closed console or of the session's end returns (and after
// some seconds whatever it does), so the handler waits for the viewer first.
HANDLE ended = nullptr;

// Called on a thread of the system's own; SDL takes events from any thread.
BOOL WINAPI passConsoleEventOn(DWORD event) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  const bool endsProgram = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (endsProgram && ended != nullptr) ::WaitForSingleObject(ended, INFINITE);
  return TRUE;
}

}  // namespace

CloseRequest::CloseRequest() {
  if (ended == nullptr) ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ended != nullptr) ::ResetEvent(ended);
  ::SetConsoleCtrlHandler(passConsoleEventOn, TRUE);
}

CloseRequest::~CloseRequest() {
  ::SetConsoleCtrlHandler(passConsoleEventOn, FALSE);
  if (ended != nullptr) ::SetEvent(ended);
}

}  // namespace qzgfx::sdl
