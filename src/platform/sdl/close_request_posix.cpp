#include <signal.h>

#include <csignal>

#include "platform/sdl/private/close_request.h"

namespace qzgfx::sdl {
namespace {

volatile std::sig_atomic_t hangUpSeen = 0;

extern "C" void noteHangUp(int /*signal*/) { hangUpSeen = 1; }

struct sigaction previous {};
bool installed = false;

}  // namespace

// Left alone where SIGHUP is ignored (nohup), as SDL leaves those.
CloseRequest::CloseRequest() {
  hangUpSeen = 0;
  struct sigaction current {};
  if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction noting {};
  noting.sa_handler = noteHangUp;
  noting.sa_flags = SA_RESTART;
  sigemptyset(&noting.sa_mask);
  installed = sigaction(SIGHUP, &noting, &previous) == 0;
}

CloseRequest::~CloseRequest() {
  if (installed) sigaction(SIGHUP, &previous, nullptr);
  installed = false;
}

bool CloseRequest::made() const { return hangUpSeen != 0; }

}  // namespace qzgfx::sdl
