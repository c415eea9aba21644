#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qzgfx::web {

// The name under which the page offers a file that the viewer saved at path
// (as typed, relative to the folder it runs in, or absolute): its path below
// that folder, with "/" between folders ("STATIC/SHOT.BMP"). A file saved
// outside the folder is not the game's to offer, and has none.
std::optional<std::string> savedFileName(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace qzgfx::web
