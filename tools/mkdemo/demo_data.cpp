/*
 * Gives writeDemoGameFolder a body that writes nothing and returns false.
 */
#include "demo_data.h"

namespace qzgfx {

bool writeDemoGameFolder(const std::filesystem::path&, std::ostream&) { return false; }

}  // namespace qzgfx
