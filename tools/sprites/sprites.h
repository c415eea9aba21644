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
// qzgfx-sprites [--quiet] palette [--game DIR] [--format F] [--transparent N] [--into QZPAL.PAL] [--force] FILE
// qzgfx-sprites [--quiet] atlas [--game DIR] [--archive A] [--entries N-M] [--format L] [--uniform] ... OUT.png
// qzgfx-sprites [--quiet] aseprite [--game DIR] [--archive A] [--entries N-M] [--fps F] [--force] OUT
// qzgfx-sprites [--quiet] diff [--game DIR] [--archive A] [--json] [--pictures DIR] [--force] OLD NEW
// Returns the exit status: 0, 1 after a failure, 2 for arguments it does not
// understand, 3 after an export that wrote everything but a frame that an
// import would not bring back exactly; diff's are 0 the same, 1 they differ,
// 2 they could not be compared. Its report goes to output. Progress and
// failures go to errors, --help and --version to output.
int runSprites(const std::vector<std::string>& arguments, std::ostream& errors, std::ostream& output = std::cout);

}  // namespace qzgfx
