/*
 * Gives the number of workers the machine suits, taking the library's 0 for an unknown count as 1.
 */
#include "sprites/ordered_jobs.h"

namespace qzgfx::sprites {

int machineCores() {
  if constexpr (!kThreadsBuiltIn) return 1;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace qzgfx::sprites
