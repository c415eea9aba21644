#pragma once

#include <optional>
#include <string>

namespace qzgfx {

// The signals that ask a command-line tool to stop: SIGTERM, SIGINT and
// SIGHUP (a closed terminal). Once watched, each is noted instead of ending
// the program at once, so that a run can stop between two of its steps and
// leave its outputs as it found them; one that was ignored when the program
// started (nohup) stays ignored.
void watchStopRequests();

// Whether a signal asked to stop; cheap enough to ask between any two steps.
bool stopRequested();

// The name of the signal that asked to stop ("SIGTERM"), once one came.
std::optional<std::string> stopRequest();

// Ends the program as the signal that asked it to stop ends it, for
// whoever started it to see; returns only where none came.
void endAsStopped();

}  // namespace qzgfx
