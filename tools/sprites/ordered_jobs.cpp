/*
 * Tells how many cores work can be spread over, at least one.
 */
#include "ordered_jobs.h"

namespace qzgfx {

int machineCores() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;
#else
  // hardware_concurrency may return 0 where the number is not known.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

}  // namespace qzgfx
