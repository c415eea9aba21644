#pragma once

#include <chrono>
#include <ostream>
#include <string_view>

namespace qzgfx::sprites {

// Tells on standard error how far a long run has got, as entries done of
// entries in all, no more often than every interval; says nothing when quiet.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  Progress(std::ostream& errors, bool quiet, Clock::duration interval = std::chrono::seconds(1));

  void start(int entriesInAll);
  void entryDone();
  // A line for the end of a run, such as what was written where.
  void report(std::string_view line);

 private:
  std::ostream& errors_;
  bool quiet_;
  Clock::duration interval_;
  Clock::time_point lastShown_;
  int entriesInAll_ = 0;
  int entriesDone_ = 0;
};

}  // namespace qzgfx::sprites
