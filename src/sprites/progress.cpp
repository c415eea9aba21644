/*
 * Counts finished entries and writes lines to the error stream, with start setting the total and
 * the clock that entryDone relies on. Quiet stops the lines but not the counting.
 */
#include "sprites/progress.h"

namespace qzgfx::sprites {

Progress::Progress(std::ostream& errors, bool quiet, Clock::duration interval)
    : errors_(errors), quiet_(quiet), interval_(interval) {}

void Progress::start(int entriesInAll) {
  entriesInAll_ = entriesInAll;
  entriesDone_ = 0;
  // Counting the interval from here means that a run shorter than it shows no count at all.
  lastShown_ = Clock::now();
}

void Progress::entryDone() {
  ++entriesDone_;
  const Clock::time_point now = Clock::now();
  if (quiet_ || now - lastShown_ < interval_) return;
  lastShown_ = now;
  errors_ << "qzgfx-sprites: " << entriesDone_ << " of " << entriesInAll_ << " entries\n";
}

void Progress::report(std::string_view line) {
  if (!quiet_) errors_ << "qzgfx-sprites: " << line << '\n';
}

}  // namespace qzgfx::sprites
