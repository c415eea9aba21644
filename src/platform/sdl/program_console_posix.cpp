#include "platform/sdl/program_console.h"

namespace qzgfx {

// A terminal, a file or a pipe: standard error is where a user or a script
// looks for the message.

void useStartingConsole() {}

void showFailure(const std::string& /*text*/) {}

}  // namespace qzgfx
