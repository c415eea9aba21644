#include <windows.h>

#include <atomic>

#include "platform/sdl/private/close_request.h"

namespace qzgfx::sdl {
namespace {

std::atomic<bool> requested{false};
// Set once the viewer has ended. Windows ends the program as soon as the
// handler of a closed console or session returns (and after some seconds
// whatever it does), so the handler waits for the viewer to end first.
HANDLE ended = nullptr;

BOOL WINAPI noteConsoleEvent(DWORD event) {
  requested = true;
  const bool endsProgram = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (endsProgram && ended != nullptr) ::WaitForSingleObject(ended, INFINITE);
  return TRUE;
}

}  // namespace

CloseRequest::CloseRequest() {
  requested = false;
  ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(noteConsoleEvent, TRUE);
}

CloseRequest::~CloseRequest() {
  ::SetConsoleCtrlHandler(noteConsoleEvent, FALSE);
  if (ended != nullptr) ::SetEvent(ended);
}

bool CloseRequest::made() const { return requested; }

}  // namespace qzgfx::sdl
