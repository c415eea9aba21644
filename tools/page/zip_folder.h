#pragma once

#include <filesystem>

namespace qzgfx::buttons {

// Writes every regular file below folder into a new zip file, each under its
// path below folder ("sprites/QZSHAPES.json"), in name order, so that one
// download carries them all. False, with no zip file left, when a file cannot
// be read or the zip cannot be written.
bool zipFolder(const std::filesystem::path& folder, const std::filesystem::path& zipPath);

}  // namespace qzgfx::buttons
