#pragma once

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace qzgfx {

// qzgfx-replay [--palette FILE] [--shapes FILE] [--gumps FILE] [--fonts FILE]
//              [--screen FILE] [--screen-palette FILE] [--text FILE] [--tones FILE] [KEY ...]
// Runs the viewer in the current folder on the headless platform with the
// keys given, then writes what was asked for. Returns the viewer's exit
// status (0 when the keys ran out), or 2 for arguments it does not understand
// or a file it cannot write. --help and --version write to output and return 0.
int runReplay(const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output = std::cout);

}  // namespace qzgfx
