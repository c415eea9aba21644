#include "viewer/viewer_state.h"

namespace qzgfx {

std::string archivePath(std::string_view archiveName) { return "STATIC\\" + std::string(archiveName) + ".FLX"; }

std::string archivePath(const ViewerState& state) { return archivePath(state.archiveName); }

}  // namespace qzgfx
