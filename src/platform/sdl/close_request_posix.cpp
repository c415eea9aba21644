#include <signal.h>

#include <csignal>

#include "platform/sdl/private/close_request.h"

namespace qzgfx::sdl {
namespace {

extern "C" void passHangUpOn(int /*signal*/) { std::raise(SIGTERM); }

struct sigaction previous {};
bool installed = false;

}  // namespace

// A closed terminal is passed on as SIGTERM to SDL's own handler, which turns
// it into a close request. Left alone where it is ignored (nohup), as SDL
// leaves SIGTERM, or where SDL does not handle SIGTERM, which would then end
// the program at once.
CloseRequest::CloseRequest() {
  struct sigaction current {};
  struct sigaction terminate {};
  if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  if (sigaction(SIGTERM, nullptr, &terminate) != 0 || terminate.sa_handler == SIG_DFL ||
      terminate.sa_handler == SIG_IGN)
    return;
  struct sigaction passing {};
  passing.sa_handler = passHangUpOn;
  passing.sa_flags = SA_RESTART;
  sigemptyset(&passing.sa_mask);
  installed = sigaction(SIGHUP, &passing, &previous) == 0;
}

CloseRequest::~CloseRequest() {
  if (installed) sigaction(SIGHUP, &previous, nullptr);
  installed = false;
}

}  // namespace qzgfx::sdl
