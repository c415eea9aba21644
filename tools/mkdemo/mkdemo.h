#pragma once

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace qzgfx {

// qzgfx-mkdemo DIR: writes the demo game folder into DIR. Returns the exit
// status: 0, 1 when it cannot be written, 2 for arguments it does not
// understand. Failures go to errors, --help and --version to output.
int runMkdemo(const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output = std::cout);

}  // namespace qzgfx
