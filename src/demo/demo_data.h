#pragma once

#include <filesystem>
#include <ostream>

namespace qzgfx {

// Writes DIR/STATIC/QZPAL.PAL and the three archives of the demo game
// folder, all drawn by our own code. Reports a failure on errors.
bool writeDemoGameFolder(const std::filesystem::path& folder, std::ostream& errors);

}  // namespace qzgfx
