#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qzgfx {

// Finds a game file named as the game names it ("STATIC\QZPAL.PAL") below
// the game's folder, the current folder unless another is given: "\"
// separates folders, the name is tried exactly first, and where that does not
// exist each part of the path is matched without regard to letter case, since
// game folders copied from a CD are often lower case. Names are never
// patterns. Only a regular file is found.
std::optional<std::filesystem::path> findGameFile(std::string_view gameName,
                                                  const std::filesystem::path& gameFolder = {});

}  // namespace qzgfx
