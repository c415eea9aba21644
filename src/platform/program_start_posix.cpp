#include "platform/program_start.h"

namespace qzgfx {

// The arguments are the bytes given, UTF-8 in any locale worth the name, and
// the terminal shows the bytes written.

ProgramStart::ProgramStart(int argc, char** argv) : arguments_(argv + (argc > 0 ? 1 : 0), argv + argc) {}

ProgramStart::~ProgramStart() = default;

}  // namespace qzgfx
