#include <windows.h>

#include <array>
#include <atomic>

#include "platform/stop_request.h"

// On Windows a console asks a program to stop by an event on a thread of
// its own: Ctrl+C, Ctrl+Break, or the console being closed, after which the
// system ends the program a few seconds later whatever it does.
namespace qzgfx {
namespace {

struct StopEvent {
  DWORD number;
  const char* name;
};
constexpr std::array<StopEvent, 3> kStopEvents{
    {{CTRL_C_EVENT, "Ctrl+C"}, {CTRL_BREAK_EVENT, "Ctrl+Break"}, {CTRL_CLOSE_EVENT, "the console's closing"}}};
// What a program stopped by Ctrl+C ends with.
constexpr UINT kStoppedStatus = 0xC000013A;

std::atomic<int> eventCame{-1};

BOOL WINAPI noteStopRequest(DWORD event) {
  for (const StopEvent& stop : kStopEvents) {
    if (stop.number != event) continue;
    int none = -1;
    eventCame.compare_exchange_strong(none, static_cast<int>(event));
    // The system ends the program once this returns from the console's closing:
    // the run is given the time the system leaves it to take back what it wrote.
    if (event == CTRL_CLOSE_EVENT) ::Sleep(INFINITE);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void watchStopRequests() { ::SetConsoleCtrlHandler(noteStopRequest, TRUE); }

bool stopRequested() { return eventCame.load(std::memory_order_relaxed) >= 0; }

std::optional<std::string> stopRequest() {
  const int event = eventCame.load();
  for (const StopEvent& stop : kStopEvents) {
    if (static_cast<int>(stop.number) == event) return std::string(stop.name);
  }
  return std::nullopt;
}

void endAsStopped() {
  if (stopRequested()) ::ExitProcess(kStoppedStatus);
}

}  // namespace qzgfx
