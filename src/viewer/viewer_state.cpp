#include "viewer/viewer_state.h"

namespace qzgfx {

std::string archivePath(const ViewerState& state) { return "STATIC\\" + state.archiveName + ".FLX"; }

}  // namespace qzgfx
