#pragma once

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace qzgfx {

// qzgfx-sprites [--quiet] export [--game DIR] [--archive shapes|gumps|fonts|all] [--entries N-M] [OUT]
// qzgfx-sprites [--quiet] sheet [--game DIR] [--archive shapes|gumps|fonts] [--scale N] OUT.png
// qzgfx-sprites [--quiet] anim [--game DIR] [--archive A] [--entries N-M] [--fps F] [--scale N] OUT
// qzgfx-sprites [--quiet] import IN.json OUT.FLX
// Returns the exit status: 0, 1 after a failure, 2 for arguments it does not
// understand, 3 after an export that wrote everything but a frame that an
// import would not bring back exactly. Progress and failures go to errors, --help and --version to output.
int runSprites(const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output = std::cout);

}  // namespace qzgfx
