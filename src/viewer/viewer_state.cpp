/*
 * Begins a batch run at tag 0 and overwrites every field, so nothing of a previous run remains.
 */
#include "viewer/viewer_state.h"

#include <utility>

namespace qzgfx {

void BatchRun::start(std::string baseName, int tagTotal, std::int16_t loadedEntry, const BmpHeader& header) {
  running_ = true;
  baseName_ = std::move(baseName);
  tagTotal_ = tagTotal;
  tagNumber_ = 0;
  loadedEntry_ = loadedEntry;
  header_ = header;
}

}  // namespace qzgfx
