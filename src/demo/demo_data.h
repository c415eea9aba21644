#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

namespace qzgfx {

// Writes DIR/STATIC/QZPAL.PAL and the three archives of the demo game
// folder, all drawn by our own code. Reports a failure on errors.
bool writeDemoGameFolder(const std::filesystem::path& folder, std::ostream& errors);

// A file of the game (the palette or an archive, in any letter case) that
// the folder already holds, which writing the demo there would replace.
std::optional<std::filesystem::path> heldGameFile(const std::filesystem::path& folder);

}  // namespace qzgfx
