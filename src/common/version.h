#pragma once

#include <string_view>

namespace qzgfx {

// The programs' version, as the build gives it: the project's version in
// CMakeLists.txt.
inline constexpr std::string_view kVersion = QZGFX_VERSION;

// The viewer's name with its version, as its title lines and its help
// panel show them: "QZGFX 1.0".
inline constexpr std::string_view kViewerTitle = "QZGFX " QZGFX_VERSION;

}  // namespace qzgfx
