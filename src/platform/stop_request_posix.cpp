/*
 * Keeps the first stop signal in one atomic, written by the handler and polled by the running
 * program. watchStopRequests has to come first, since it installs that handler. Once the run has
 * wound up, endAsStopped raises the same signal again, this time with its default action.
 */
#include <signal.h>

#include <array>
#include <atomic>

#include "platform/stop_request.h"

namespace qzgfx {
namespace {

struct StopSignal {
  int number;
  const char* name;
};
constexpr std::array<StopSignal, 3> kStopSignals{{{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}};

std::atomic<int> signalCame{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

extern "C" void noteStopRequest(int signal) {
  int none = 0;
  // The exchange succeeds only while the value is 0, so a SIGINT that follows a SIGTERM changes
  // nothing.
  signalCame.compare_exchange_strong(none, signal);
}

}  // namespace

void watchStopRequests() {
  for (const StopSignal& stop : kStopSignals) {
    struct sigaction current {};
    if (sigaction(stop.number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction noting {};
    noting.sa_handler = noteStopRequest;
    // Reads and writes under way go on; the run looks at the request between its steps.
    noting.sa_flags = SA_RESTART;
    sigemptyset(&noting.sa_mask);
    sigaction(stop.number, &noting, nullptr);
  }
}

bool stopRequested() { return signalCame.load(std::memory_order_relaxed) != 0; }

std::optional<std::string> stopRequest() {
  const int signal = signalCame.load();
  for (const StopSignal& stop : kStopSignals) {
    if (stop.number == signal) return std::string(stop.name);
  }
  return std::nullopt;
}

void endAsStopped() {
  const int signal = signalCame.load();
  if (signal == 0) return;
  struct sigaction ending {};
  ending.sa_handler = SIG_DFL;
  sigemptyset(&ending.sa_mask);
  // The default action has to be back before raise, or noteStopRequest would just run again; a
  // blocked signal would stay pending, hence the unblocking.
  sigaction(signal, &ending, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

}  // namespace qzgfx
