#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qzgfx {

// qzgfx takes no arguments but --help (-h) and --version. Returns the status
// to end with when the viewer should not start: 0 after --help or --version,
// 2 after any other argument.
std::optional<int> readViewerArguments(const std::vector<std::string>& arguments, std::ostream& output,
                                       std::ostream& errors);

}  // namespace qzgfx
